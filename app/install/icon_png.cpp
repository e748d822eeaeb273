// Build tool: draws one of the hand-drawn bells as a PNG for the icon theme, each pixel of the
// picture a square of factor × factor pixels, so that the pixel art stays crisp at every size.
// Usage: icon_png <picture.xpm> <factor> <out.png>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_png <picture.xpm> <factor> <out.png>\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]), "XPM");
    const int factor = std::atoi(argv[2]);
    if (picture.isNull() || factor < 1) {
        std::fprintf(stderr, "icon_png: cannot read %s, or factor %s is no whole number >= 1\n",
            argv[1], argv[2]);
        return 1;
    }
    // Nearest neighbour at a whole factor: no pixel is blended with its neighbour.
    const QImage scaled
        = picture.convertToFormat(QImage::Format_ARGB32)
              .scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "icon_png: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
