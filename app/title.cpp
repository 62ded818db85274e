#include "app/title.h"

#include <QFileInfo>

namespace valutrix {

namespace {
constexpr qsizetype kMaxTitleLength = 255;
}  // namespace

QString ApplicationTitleFromPath(const QString& executablePath) {
    // The file name up to its first full stop.
    QString name = QFileInfo(executablePath).baseName();
    if (name.size() > kMaxTitleLength)
        name.truncate(
            name.at(kMaxTitleLength - 1).isHighSurrogate() ? kMaxTitleLength - 1 : kMaxTitleLength);
    // The first character may be a surrogate pair; it keeps its case whole.
    const qsizetype first =
        name.size() >= 2 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate() ? 2 : 1;
    if (name.size() <= first) return name;
    return name.left(first) + name.mid(first).toLower();
}

}  // namespace valutrix
