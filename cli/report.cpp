/*
 * Writes one flushed standard-error line with the program name, the visibly escaped subject and
 * the errno's strerror text, returning kExitFailed.
 */
#include "cli/report.h"

#include <cstring>

#include "table/cell_text.h"

namespace valutrix::cli {

int IoError(std::string_view what, int error, Output& err) {
    if (error == 0) return 0;
    err.Append(kProgram);
    err.Append(": ");
    err.Append(table::VisibleText(what));
    err.Append(": ");
    err.Append(std::strerror(error));
    err.Append('\n');
    err.Flush();
    return kExitFailed;
}

}  // namespace valutrix::cli
