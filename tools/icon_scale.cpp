// Build-time tool: writes the program's 32 x 32 icon as a PNG of another size
// for the icon theme.
//   valutrix-icon-scale INPUT SIZE OUTPUT.png
// The icon is pixel art, so a size that is a whole multiple of the drawing
// repeats each pixel (nearest neighbour) and the squares stay sharp; a smaller
// size averages the pixels it covers, which for half the size is an exact
// 2 x 2 mean.
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: valutrix-icon-scale INPUT SIZE OUTPUT.png\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull() || source.width() != source.height()) {
        std::fprintf(stderr, "valutrix-icon-scale: %s: not a square image\n", argv[1]);
        return 1;
    }
    const int size = std::atoi(argv[2]);
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "valutrix-icon-scale: %s: not a size from 1 to 1024\n", argv[2]);
        return 2;
    }
    const Qt::TransformationMode mode =
        size % source.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    const QImage scaled = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(size, size, Qt::IgnoreAspectRatio, mode)
                              .convertToFormat(QImage::Format_ARGB32);
    if (!scaled.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "valutrix-icon-scale: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
