// Writes the application icon as PNG files of the icon theme's layout, for installation:
// OUT/hicolor/NxN/apps/kelto.png for each size the desktop asks for.
#include "app/icons.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelto_app_icon OUT_DIR\n");
        return 2;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
        if (!QDir().mkpath(folder) || !kelto::application_icon_image(size).save(folder + QStringLiteral("/kelto.png"))) {
            std::fprintf(stderr, "kelto_app_icon: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
