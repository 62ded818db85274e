// The command line of valutrix-convert.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/request.h"

namespace valutrix::cli {

struct Options {
    enum class Action { Convert, Help, Version, ListCurrencies };
    Action action = Action::Convert;
    // Source, target, mode, rounding and decimals, as checked by CheckRequest.
    ConversionRequest request;
    bool csv = false;  // the table mode
    std::vector<std::string> columns;
    std::string name;
    bool replace = false;
    bool noHeader = false;
    int delimiter = -1;  // a byte, or -1: by the decimal mark
    std::string output;  // empty: standard output
    // Amounts (line mode) or files (table mode).
    std::vector<std::string> operands;
};

// Every option the parser takes, once: its name, whether it takes a value,
// and the help's argument name for it. The help and the manual page list
// the same names (a test compares the three).
struct OptionDefinition {
    std::string_view name;      // "--from"
    std::string_view argument;  // "CODE", or empty: no value
};
std::span<const OptionDefinition> OptionDefinitions();

// Reads the arguments after the program name. Returns an empty text, or what
// is wrong with them (the usage error's first line).
std::string ParseOptions(int argc, const char* const* argv, Options& options);

}  // namespace valutrix::cli
