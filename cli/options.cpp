/*
 * Reads the command line in one pass from the first argument. Options run until the first argument
 * that does not begin with '--', or until '--'; each is looked up in kDefinitions and gets its
 * value after '=' or from the next argument. Each option's branch checks its value and its
 * conflicts with earlier options, and returns the first problem as a message. After the loop the
 * direction and currencies are settled into the request, then the mode and the options that depend
 * on it; then the operands are taken and the table options are checked against --csv.
 */
#include "cli/options.h"

#include <string_view>

namespace valutrix::cli {

namespace {

// An option needs both an entry here and a branch in ParseOptions: an entry with no branch reaches
// the final 'unknown option'. An empty argument marks an option that takes no value.
constexpr OptionDefinition kDefinitions[] = {
    {"--to-euro", ""},
    {"--to-lire", ""},
    {"--from", "CODE"},
    {"--to", "CODE"},
    {"--legal", ""},
    {"--audit", ""},
    {"--rounding", "RULE"},
    {"--decimals", "N"},
    {"--euro-decimals", "N"},
    {"--list-currencies", ""},
    {"--output", "FILE"},
    {"--csv", ""},
    {"--column", "COLUMN"},
    {"--name", "TEXT"},
    {"--replace", ""},
    {"--delimiter", "C"},
    {"--no-header", ""},
    {"--help", ""},
    {"--version", ""},
};

const OptionDefinition* FindOption(std::string_view name) {
    for (const OptionDefinition& d : kDefinitions)
        if (d.name == name) return &d;
    return nullptr;
}

// The currency of a --from or --to value, or what is wrong with it.
std::string ReadCurrency(
    std::string_view option, std::string_view code, const Currency*& currency) {
    currency = FindCurrency(code);
    if (currency) return {};
    return "unknown currency '" + std::string(code) + "' for " + std::string(option) +
           "; the currencies are " + CurrencyCodes();
}

// A number of decimals from `low` to `high`, or what is wrong with it.
std::string ReadDecimals(
    std::string_view option, std::string_view text, int low, int high, int& n) {
    // Only a single digit is accepted, so '03' and '10' fail whatever the range. With low 3 and
    // high 9, '2' fails and '7' sets n to 7; on failure n is left unchanged.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9' && text[0] - '0' >= low &&
        text[0] - '0' <= high) {
        n = text[0] - '0';
        return {};
    }
    return std::string(option) + " takes a number from " + std::to_string(low) + " to " +
           std::to_string(high) + ", not '" + std::string(text) + "'";
}

}  // namespace

std::span<const OptionDefinition> OptionDefinitions() { return kDefinitions; }

std::string ParseOptions(int argc, const char* const* argv, Options& options) {
    using valutrix::Direction;
    using valutrix::Mode;
    ConversionRequest& request = options.request;
    bool directionGiven = false;
    Direction direction = Direction::ToEuro;
    std::string_view directionName;
    const Currency* from = nullptr;
    const Currency* to = nullptr;
    bool modeGiven = false;
    std::string_view legalOnly;  // the first option for legal results given
    bool euroDecimalsGiven = false;
    bool nameGiven = false;
    std::vector<std::string_view> tableOnly;
    int first = 1;  // the first operand
    for (; first < argc; ++first) {
        std::string_view arg = argv[first];
        // '-1000', '-' and '5' all end the options here, so a negative amount needs no '--' before
        // it.
        if (arg.size() < 2 || arg.substr(0, 2) != "--") break;  // an amount, "-1000" too
        if (arg == "--") {
            ++first;
            break;
        }
        // --option VALUE or --option=VALUE.
        std::string_view value;
        bool hasValue = false;
        // The split is at the first '=': '--from=ITL' gives '--from' and 'ITL', '--name=a=b' gives
        // the value 'a=b', and '--from=' gives an empty value.
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const OptionDefinition* definition = FindOption(arg);
        const bool takesValue = definition && !definition->argument.empty();
        // An unknown option written with '=' also fails here, since takesValue is false without a
        // definition, and its message shows the whole argument. Only an unknown option without '='
        // reaches the next line.
        if (hasValue && !takesValue) return "unknown option '" + std::string(argv[first]) + "'";
        if (!definition) return "unknown option '" + std::string(arg) + "'";
        if (takesValue && !hasValue) {
            if (first + 1 == argc) return "option '" + std::string(arg) + "' needs a value";
            // The next argument is taken whatever it looks like: '--output --csv' writes to a file
            // named '--csv'.
            value = argv[++first];
        }
        if (arg == "--legal" || arg == "--audit") {
            const Mode asked = arg == "--legal" ? Mode::Legal : Mode::Audit;
            // Giving the same mode twice is accepted; only the other mode conflicts. The direction
            // below follows the same rule.
            if (modeGiven && request.mode != asked) return "--legal and --audit exclude each other";
            request.mode = asked;
            modeGiven = true;
        } else if (arg == "--to-euro" || arg == "--to-lire") {
            const Direction asked = arg == "--to-euro" ? Direction::ToEuro : Direction::ToLire;
            if (directionGiven && direction != asked)
                return "--to-euro and --to-lire exclude each other";
            direction = asked;
            directionName = arg;
            directionGiven = true;
        } else if (arg == "--from" || arg == "--to") {
            // ReadCurrency writes into from or to through the reference, so a repeated --from
            // replaces the earlier one.
            if (std::string problem = ReadCurrency(arg, value, arg == "--from" ? from : to);
                !problem.empty())
                return problem;
        } else if (arg == "--rounding") {
            if (value == "half-up" || value == "up") {
                request.rounding = value == "up" ? Rounding::Up : Rounding::HalfUp;
            } else {
                return "--rounding takes 'half-up' or 'up', not '" + std::string(value) + "'";
            }
            // legalOnly keeps the first of --rounding and --decimals, to be named if the request
            // is still legacy after the loop.
            if (legalOnly.empty()) legalOnly = arg;
        } else if (arg == "--decimals") {
            if (std::string problem = ReadDecimals(arg, value, 0, kMaxDecimals, request.decimals);
                !problem.empty())
                return problem;
            if (legalOnly.empty()) legalOnly = arg;
        } else if (arg == "--euro-decimals") {
            if (std::string problem = ReadDecimals(
                    arg, value, kMinEuroDecimals, kMaxEuroDecimals, request.euroDecimals);
                !problem.empty())
                return problem;
            euroDecimalsGiven = true;
        } else if (arg == "--help" || arg == "--version" || arg == "--list-currencies") {
            options.action = arg == "--help"      ? Options::Action::Help
                             : arg == "--version" ? Options::Action::Version
                                                  : Options::Action::ListCurrencies;
            // These return at once: later arguments are not read and none of the checks after the
            // loop run, so '--help --bogus' shows the help. An error in an earlier argument has
            // already been returned by this point.
            return {};
        } else if (arg == "--csv") {
            options.csv = true;
        } else if (arg == "--column") {
            if (value.empty()) return "--column needs a header text or a column number";
            // Repeated --column options add columns in their order, while a repeated --name,
            // --delimiter or --output keeps the last value.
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
                // The cast through unsigned char keeps the byte in 0 to 255, never the -1 that
                // means 'by the decimal mark'.
                options.delimiter = static_cast<unsigned char>(value[0]);
            } else {
                return "--delimiter takes one byte (not a quote or a line end) or 'tab', not '" +
                       std::string(value) + "'";
            }
            tableOnly.push_back(arg);
        } else if (arg == "--output") {
            if (value.empty()) return "--output needs a file name";
            options.output = value == "-" ? std::string() : std::string(value);  // standard output
        } else {
            return "unknown option '" + std::string(arg) + "'";
        }
    }
    // The checks after the loop run in this order, so each message assumes that the ones before it
    // passed.
    if (!directionGiven && !from && !to) return "say which way: --to-euro or --to-lire";
    if (directionGiven && (from || to))
        return std::string(directionName) + " excludes --from and --to (it is --from " +
               (direction == Direction::ToEuro ? "ITL --to EUR)" : "EUR --to ITL)");
    if (directionGiven) {
        from = direction == Direction::ToEuro ? &kLira : &kEuro;
        to = direction == Direction::ToEuro ? &kEuro : &kLira;
    }
    // An omitted side is the euro, so '--from ITL' alone converts from lire to the euro.
    request.from = from ? from : &kEuro;
    request.to = to ? to : &kEuro;
    if (request.from == request.to)
        return "--from and --to are the same currency, " + std::string(request.from->code) +
               " (either one left out is EUR)";
    // Without --legal or --audit, any pair other than lire and euro becomes legal. The audit check
    // below therefore fails only when --audit was given for such a pair.
    if (!modeGiven && !request.IsLireEuro()) request.mode = Mode::Legal;
    if (request.mode == Mode::Audit && !request.IsLireEuro())
        return "--audit compares with the legacy result, which exists only between lire (ITL) "
               "and euro (EUR)";
    // After the defaulting above, only a lire–euro request can still be legacy here.
    if (request.mode == Mode::Legacy && !legalOnly.empty())
        return std::string(legalOnly) + " is for the legal result: add --legal";
    if (euroDecimalsGiven && !request.Triangulates())
        return "--euro-decimals is for a conversion between two national currencies, through "
               "the euro";
    // Operands are taken before the table checks: amounts in the line mode, files in the table
    // mode.
    for (int i = first; i < argc; ++i) options.operands.emplace_back(argv[i]);
    if (!options.csv) {
        // The line mode rejects any table option and names the first one given.
        if (!tableOnly.empty()) return std::string(tableOnly.front()) + " needs --csv";
        return {};
    }
    if (options.columns.empty()) return "say which column: --column NAME or --column N";
    if (nameGiven && options.columns.size() != 1) return "--name is for a single --column";
    if (nameGiven && options.replace) return "--name and --replace exclude each other";
    if (nameGiven && options.noHeader) return "--name and --no-header exclude each other";
    if (options.replace && request.mode == Mode::Audit)
        return "--audit writes three columns: it excludes --replace";
    return {};
}

}  // namespace valutrix::cli
