// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A window's placement without the alarm window around it: the size it is given back and the
// position the settings file is to hold.
#include "app/window_placement.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

// A window with one child 110 x 70 from its corner, which hands its events to the placement as
// the alarm window does.
class PlacedWindow final : public QWidget {
public:
    explicit PlacedWindow(bool compositorPlacesWindow)
        : placement(*this, compositorPlacesWindow)
    {
        (new QWidget(this))->setGeometry(10, 20, 100, 50);
    }
    WindowPlacement placement;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        placement.resized();
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        placement.shown(*event);
    }
};

} // namespace

using Change = std::function<void(QWidget&)>;
Q_DECLARE_METATYPE(Change)

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void otherSizesAreGivenBackToTheContent_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("dragged") << Change([](QWidget& w) { w.resize(600, 500); });
        QTest::newRow("maximised") << Change([](QWidget& w) { w.showMaximized(); });
        QTest::newRow("full screen") << Change([](QWidget& w) { w.showFullScreen(); });
    }
    void otherSizesAreGivenBackToTheContent()
    {
        QFETCH(Change, change);
        PlacedWindow window(false);
        window.placement.applySizingRule();
        window.show();
        QCOMPARE(window.size(), QSize(110, 70));
        change(window);
        QTRY_COMPARE(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen),
            Qt::WindowStates());
        QTRY_COMPARE(window.size(), QSize(110, 70));
    }

    // Where the compositor places the window, its own position is not the user's choice: the
    // settings file gets back the position it gave.
    void savedPositionIsTheWindowsOwnUnlessTheCompositorPlacesIt_data()
    {
        QTest::addColumn<bool>("compositor");
        QTest::addColumn<QPoint>("saved");
        QTest::newRow("window system") << false << QPoint(200, 150);
        QTest::newRow("compositor") << true << QPoint(40, 50);
    }
    void savedPositionIsTheWindowsOwnUnlessTheCompositorPlacesIt()
    {
        QFETCH(bool, compositor);
        QFETCH(QPoint, saved);
        PlacedWindow window(compositor);
        window.placement.placeAt(QPoint(40, 50));
        window.placement.rememberLoaded();
        window.show();
        QCOMPARE(window.placement.savedPosition(), QPoint(40, 50));
        window.move(200, 150);
        QCOMPARE(window.placement.position(), QPoint(200, 150));
        QCOMPARE(window.placement.savedPosition(), saved);
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
