#include "cli/options.h"

#include <string_view>

namespace valutrix::cli {

std::string ParseOptions(int argc, const char* const* argv, Options& options) {
    using valutrix::Direction;
    using valutrix::Mode;
    bool directionGiven = false;
    bool modeGiven = false;
    bool nameGiven = false;
    std::vector<std::string_view> tableOnly;
    int first = 1;  // the first operand
    for (; first < argc; ++first) {
        std::string_view arg = argv[first];
        if (arg.size() < 2 || arg.substr(0, 2) != "--") break;  // an amount, "-1000" too
        if (arg == "--") {
            ++first;
            break;
        }
        // --option VALUE or --option=VALUE.
        std::string_view value;
        bool hasValue = false;
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const bool takesValue =
            arg == "--column" || arg == "--name" || arg == "--delimiter" || arg == "--output";
        if (hasValue && !takesValue) return "unknown option '" + std::string(argv[first]) + "'";
        if (takesValue && !hasValue) {
            if (first + 1 == argc) return "option '" + std::string(arg) + "' needs a value";
            value = argv[++first];
        }
        if (arg == "--legal" || arg == "--audit") {
            const Mode asked = arg == "--legal" ? Mode::Legal : Mode::Audit;
            if (modeGiven && options.mode != asked) return "--legal and --audit exclude each other";
            options.mode = asked;
            modeGiven = true;
        } else if (arg == "--to-euro" || arg == "--to-lire") {
            const Direction asked = arg == "--to-euro" ? Direction::ToEuro : Direction::ToLire;
            if (directionGiven && options.direction != asked)
                return "--to-euro and --to-lire exclude each other";
            options.direction = asked;
            directionGiven = true;
        } else if (arg == "--help" || arg == "--version") {
            options.action = arg == "--help" ? Options::Action::Help : Options::Action::Version;
            return {};
        } else if (arg == "--csv") {
            options.csv = true;
        } else if (arg == "--column") {
            if (value.empty()) return "--column needs a header text or a column number";
            options.columns.emplace_back(value);
            tableOnly.push_back(arg);
        } else if (arg == "--name") {
            options.name = value;
            nameGiven = true;
            tableOnly.push_back(arg);
        } else if (arg == "--replace") {
            options.replace = true;
            tableOnly.push_back(arg);
        } else if (arg == "--no-header") {
            options.noHeader = true;
            tableOnly.push_back(arg);
        } else if (arg == "--delimiter") {
            if (value == "tab") {
                options.delimiter = '\t';
            } else if (value.size() == 1 && value[0] != '"' && value[0] != '\r' &&
                       value[0] != '\n') {
                options.delimiter = static_cast<unsigned char>(value[0]);
            } else {
                return "--delimiter takes one byte (not a quote or a line end) or 'tab', not '" +
                       std::string(value) + "'";
            }
            tableOnly.push_back(arg);
        } else if (arg == "--output") {
            if (value.empty()) return "--output needs a file name";
            options.output = value;
        } else {
            return "unknown option '" + std::string(arg) + "'";
        }
    }
    if (!directionGiven) return "say which way: --to-euro or --to-lire";
    for (int i = first; i < argc; ++i) options.operands.emplace_back(argv[i]);
    if (!options.csv) {
        if (!tableOnly.empty()) return std::string(tableOnly.front()) + " needs --csv";
        return {};
    }
    if (options.columns.empty()) return "say which column: --column NAME or --column N";
    if (nameGiven && options.columns.size() != 1) return "--name is for a single --column";
    if (nameGiven && options.replace) return "--name and --replace exclude each other";
    if (nameGiven && options.noHeader) return "--name and --no-header exclude each other";
    if (options.replace && options.mode == Mode::Audit)
        return "--audit writes three columns: it excludes --replace";
    return {};
}

}  // namespace valutrix::cli
