// valutrix-convert's line mode for Node, over the same core compiled to
// WebAssembly: the batch converter's own line splitter and line batch
// (cli/line_batch.cpp), reading standard input and writing standard output
// and standard error through Node (emscripten's NODERAWFS). Only the number
// conventions come differently: as arguments, as the batch converter takes
// them from its locale (valutrix-convert-node.sh reads them), since Node's
// C library has no locales.
//
//   valutrix-convert-lines.js --to-euro|--to-lire DECIMAL_POINT THOUSANDS_SEPARATOR GROUPS_OF_THREE
#include <unistd.h>

#include <string_view>

#include "cli/line_batch.h"
#include "cli/output.h"
#include "cli/report.h"
#include "core/extended.h"
#include "core/locale_number.h"
#include "core/request.h"
#include "web/interface.h"

int main(int argc, char** argv) {
    namespace cli = valutrix::cli;
    const std::string_view direction = argc > 1 ? argv[1] : "";
    if (argc != 5 || (direction != "--to-euro" && direction != "--to-lire")) {
        cli::WriteNow(STDERR_FILENO,
            "usage: valutrix-convert-lines.js --to-euro|--to-lire POINT SEPARATOR GROUPS\n");
        return cli::kExitUsage;
    }
    const std::string_view point = argv[2];
    const std::string_view separator = argv[3];
    std::string given(point);
    given += separator;
    const valutrix::NumberConventions conventions = valutrix::web::ConventionsAt(
        given, point.size(), separator.size(), std::string_view(argv[4]) == "1");

    valutrix::InitFloatingPoint();
    valutrix::AmountConverter amounts(
        direction == "--to-euro" ? valutrix::Direction::ToEuro : valutrix::Direction::ToLire,
        valutrix::Mode::Legacy, valutrix::DecimalMarkOf(conventions), conventions);
    cli::Output out(STDOUT_FILENO);
    cli::Output err(STDERR_FILENO);
    cli::LineBatch batch(amounts, out, err);
    const int readError = cli::ConvertLines(batch, STDIN_FILENO, out);
    if (!readError && !out.Error()) batch.Finish();
    batch.Flush();
    if (cli::IoError("standard input", readError, err) ||
        cli::IoError("standard output", out.Error(), err))
        return cli::kExitFailed;
    return batch.AnyFailed() ? cli::kExitFailed : cli::kExitConverted;
}
