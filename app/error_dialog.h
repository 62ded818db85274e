// The boxes in which the program reports errors.
#pragma once

#include <QString>
#include <string>

namespace valutrix {

// Shows `message` (UTF-8) with MessageWithFullStop applied in a stop box with one OK
// button and `caption` as its title, and returns when the user has dismissed
// it. The text is shown literally, never as markup. While the box is open no
// other window of the program reacts; afterwards the window that was active
// is active again, with the focus where it was.
void ShowErrorDialog(const QString& caption, const std::string& message);

// The box for an error object outside the Exception family: the same box
// with the caption "Application Error" and `text` as it is.
void ShowFallbackBox(const QString& text);

}  // namespace valutrix
