// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: draws the quiet bell at one size of the icon theme as a PNG, by the same rule the
// program draws it at sizes nobody drew by hand.
#include "app/icons.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_png SIZE OUT.png\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    const QImage image = bellImage(BellPicture::Quiet, size);
    if (image.isNull()) {
        std::fprintf(stderr, "icon_png: no bell at %s px\n", argv[1]);
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "icon_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
