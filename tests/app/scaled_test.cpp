// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's position on a scaled screen (run with QT_SCALE_FACTOR=1.5, as a 144-dpi screen
// scales): the settings file holds screen pixels, Qt places the window in scaled ones.
#include "fakes.h"

#include <QScreen>
#include <QTest>

class ScaledTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5); }

    void positionIsReadAndWrittenInScreenPixels_data()
    {
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("even") << QPoint(300, 200) << QPoint(200, 133);
        QTest::newRow("odd") << QPoint(301, 7) << QPoint(201, 5);
        QTest::newRow("negative") << QPoint(-30, -3) << QPoint(-20, -2);
    }
    void positionIsReadAndWrittenInScreenPixels()
    {
        QFETCH(QPoint, saved);
        QFETCH(QPoint, placed);
        FormRig rig;
        rig.alarms("");
        rig.ini("[Settings]\r\nFormTop=" + std::to_string(saved.y())
            + "\r\nFormLeft=" + std::to_string(saved.x()) + "\r\n");
        TForm1& form = rig.start();
        QCOMPARE(form.pos(), placed);
        // Not moved: the position read is the position kept, to the pixel.
        QCOMPARE(QPoint(form.Left(), form.Top()), saved);
        form.close();
        QVERIFY(readBytes(rig.path("vexo-alarm.INI"))
                    .find("FormTop=" + std::to_string(saved.y())
                        + "\r\nFormLeft=" + std::to_string(saved.x()) + "\r\n")
            != std::string::npos);
    }

    void aMovedWindowIsSavedInScreenPixels()
    {
        FormRig rig;
        rig.alarms("");
        TForm1& form = rig.start();
        form.show();
        form.move(200, 134);
        QCOMPARE(QPoint(form.Left(), form.Top()), QPoint(300, 201));
        form.close();
        QVERIFY(readBytes(rig.path("vexo-alarm.INI")).find("FormTop=201\r\nFormLeft=300\r\n")
            != std::string::npos);
    }
};

QTEST_MAIN(ScaledTest)
#include "scaled_test.moc"
