// The command line of valutrix-convert.
#pragma once

#include <string>
#include <vector>

#include "core/request.h"

namespace valutrix::cli {

struct Options {
    enum class Action { Convert, Help, Version };
    Action action = Action::Convert;
    Direction direction = Direction::ToEuro;
    Mode mode = Mode::Legacy;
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

// Reads the arguments after the program name. Returns an empty text, or what
// is wrong with them (the usage error's first line).
std::string ParseOptions(int argc, const char* const* argv, Options& options);

}  // namespace valutrix::cli
