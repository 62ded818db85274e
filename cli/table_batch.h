// The table mode: the amount columns of CSV or TSV files converted through
// the table layer, the files read one after the other, each with its header.
#pragma once

#include "cli/options.h"
#include "cli/output.h"
#include "core/locale_number.h"

namespace valutrix::cli {

// Converts the files of `options` (none or "-": standard input) to `out`.
// Returns the exit status: kExitUsage for a column that is not there (after
// its message), kExitFailed when a cell, a record or a read failed. Sets
// `inputFailed` when a file could not be read to its end.
int ConvertTables(const Options& options, char mark, const NumberConventions& conventions,
    Output& out, Output& err, bool& inputFailed);

}  // namespace valutrix::cli
