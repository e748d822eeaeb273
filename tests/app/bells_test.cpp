// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/icons.h"

#include <QPainter>
#include <QSet>
#include <QTest>

namespace {

QSet<QRgb> coloursOf(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

QImage at(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The notification-area bells at each size a panel asks for: the art's own colours only, its
// pixels whole squares, and the 48 px picture halving into the 24 px one pixel for pixel.
class BellsTest : public QObject {
    Q_OBJECT
private slots:
    void everySizeIsTheArt()
    {
        for (const QIcon& icon : { quietBellIcon(), ringingBellIcon() }) {
            const QImage art = at(icon, 16);
            QCOMPARE(art.size(), QSize(16, 16));
            const QSet<QRgb> palette = coloursOf(art);
            QCOMPARE(palette.size(), 4); // transparent, black, the fill, the shading
            for (const TrayBellSize& each : kTrayBellSizes) {
                const QImage image = at(icon, each.size);
                QCOMPARE(image.size(), QSize(each.size, each.size));
                QVERIFY(palette.contains(coloursOf(image)));
                // The art's pixel (x, y) fills its square in the middle.
                const int margin = (each.size - 16 * each.factor) / 2;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        QCOMPARE(image.pixel(margin + x * each.factor + each.factor - 1,
                                     margin + y * each.factor + each.factor - 1),
                            art.pixel(x, y));
            }
        }
    }

    void fortyEightHalvesIntoTwentyFour()
    {
        const QIcon icon = ringingBellIcon();
        const QImage halved
            = at(icon, 48).scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(halved, at(icon, 24));
    }
};

QTEST_MAIN(BellsTest)
#include "bells_test.moc"
