// Packaging tool, used at build time only: writes one of the program's XPM icon pictures as a PNG
// for the desktop's icon theme. It reads the picture with the same Qt reader the window uses at run
// time, so the desktop shows exactly the icon the caption bar shows, and the XPM stays the one
// source of the pictures.
//
// Usage: xpm2png <picture.xpm> <icon.png> <size>
// Fails unless the picture is <size> x <size>, so that no picture lands in the wrong size folder.

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: xpm2png <picture.xpm> <icon.png> <size>\n");
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const int size = std::atoi(argv[3]);

    QImage picture;
    if (!picture.load(input, "XPM")) {
        std::fprintf(stderr, "xpm2png: %s is not a readable XPM picture\n", argv[1]);
        return 1;
    }
    if (picture.width() != size || picture.height() != size) {
        std::fprintf(stderr, "xpm2png: %s is %dx%d, expected %dx%d\n", argv[1], picture.width(),
                     picture.height(), size, size);
        return 1;
    }
    // The transparent colour ("None") must stay transparent on the desktop's backgrounds.
    if (!picture.convertToFormat(QImage::Format_ARGB32).save(output, "PNG")) {
        std::fprintf(stderr, "xpm2png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
