// The application title: the caption of the error dialog.
#pragma once

#include <QString>

namespace valutrix {

// Derives the title from the path of the running executable: the file name
// after the last '/', cut at its first full stop (with several full stops,
// everything from the first goes), every character after the first in lower
// case, the first one as it is; at most 255 characters.
//   "/usr/bin/valutrix" -> "valutrix"    "/opt/CALC.EXE" -> "Calc"
//   "my.tool.exe" -> "my"                "/x/.hidden" -> ""
QString ApplicationTitleFromPath(const QString& executablePath);

}  // namespace valutrix
