#include "app/title.h"

namespace valutrix {

namespace {
constexpr qsizetype kMaxTitleLength = 255;
}  // namespace

QString ApplicationTitleFromPath(const QString& executablePath)
{
    QString name = executablePath.mid(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > kMaxTitleLength)
        name.truncate(name.at(kMaxTitleLength - 1).isHighSurrogate() ? kMaxTitleLength - 1
                                                                      : kMaxTitleLength);
    // The first character may be a surrogate pair; it keeps its case whole.
    const qsizetype first =
        name.size() >= 2 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate() ? 2 : 1;
    if (name.size() <= first)
        return name;
    return name.left(first) + name.mid(first).toLower();
}

}  // namespace valutrix
