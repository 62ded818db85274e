// The program's name, exit statuses and reports of failed input and output.
#pragma once

#include <string_view>

#include "cli/output.h"

namespace valutrix::cli {

inline constexpr std::string_view kProgram = "valutrix-convert";

inline constexpr int kExitConverted = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Reports a failed read or write of `what` ("standard input", a file name);
// returns kExitFailed, or 0 when `error` is 0. Control bytes of `what` are
// written visibly (table::VisibleText).
int IoError(std::string_view what, int error, Output& err);

}  // namespace valutrix::cli
