// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A host's activations of the bell, in time order, and what the window is asked to do: the clicks
// and restores a mouse gives on an XEmbed tray.
#include "app/tray_clicks.h"

#include <QTest>

#include <vector>

using namespace std::chrono_literals;

namespace {

// One activation with its moment. The moments are plain numbers handed to activate(), so no row
// waits in real time.
struct Step {
    TrayActivation kind;
    int atMs;
};

constexpr auto P = TrayActivation::Primary;
constexpr auto S = TrayActivation::Secondary;
constexpr auto C = TrayActivation::Context;
constexpr auto Click = TrayAction::Click;
constexpr auto Restore = TrayAction::Restore;

} // namespace

// Failures print what was asked for, in order.
char* toString(const std::vector<TrayAction>& actions)
{
    // Gives "{ click restore click }" for three actions and "{ }" for none. The text is returned
    // through qstrdup because QTest frees what toString returns with delete[].
    QByteArray text = "{";
    for (const TrayAction action : actions)
        text += action == Click ? " click" : " restore";
    return qstrdup(text + " }");
}

// QTest stores a row's cells as meta types, so both vector types must be declared before addColumn
// and QFETCH use them.
Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(std::vector<TrayAction>)

class TrayClicksTest : public QObject {
    Q_OBJECT
private slots:
    void activationsGiveClicksAndRestores_data()
    {
        QTest::addColumn<bool>("gnome");
        QTest::addColumn<std::vector<Step>>("steps");
        QTest::addColumn<std::vector<TrayAction>>("want");
        // The double-click interval is 400 ms.
        QTest::newRow("one click")
            << false << std::vector<Step> { { P, 0 } } << std::vector<TrayAction> { Click };
        // The interval includes its end: a second click at 400 ms still pairs, while the next
        // row's 401 ms does not. The pair adds the restore before the second click's own action.
        QTest::newRow("two clicks within the interval: click, restore, click")
            << false << std::vector<Step> { { P, 0 }, { P, 400 } }
            << std::vector<TrayAction> { Click, Restore, Click };
        QTest::newRow("two clicks apart") << false << std::vector<Step> { { P, 0 }, { P, 401 } }
                                          << std::vector<TrayAction> { Click, Click };
        // The click at 200 ms is only 100 ms after the one before it, but that one already
        // completed a pair and cannot start another.
        QTest::newRow("three clicks: one pair, then a single")
            << false << std::vector<Step> { { P, 0 }, { P, 100 }, { P, 200 } }
            << std::vector<TrayAction> { Click, Restore, Click, Click };
        // Unlike a left click, a single right or middle click asks for nothing; only the pair
        // gives an action.
        QTest::newRow("right double click restores")
            << false << std::vector<Step> { { C, 0 }, { C, 100 } }
            << std::vector<TrayAction> { Restore };
        QTest::newRow("middle double click restores")
            << false << std::vector<Step> { { S, 0 }, { S, 100 } }
            << std::vector<TrayAction> { Restore };
        QTest::newRow("a right click then a left click is no double click")
            << false << std::vector<Step> { { C, 0 }, { P, 100 } }
            << std::vector<TrayAction> { Click };
        // Both kinds restore when doubled, yet a pair needs the same kind twice, so nothing at all
        // is asked for.
        QTest::newRow("a middle click then a right click is no double click")
            << false << std::vector<Step> { { S, 0 }, { C, 100 } } << std::vector<TrayAction> {};
        QTest::newRow("a left click then a right click is no double click")
            << false << std::vector<Step> { { P, 0 }, { C, 100 } }
            << std::vector<TrayAction> { Click };
        QTest::newRow("GNOME: one activation is a whole double click")
            << true << std::vector<Step> { { P, 0 } }
            << std::vector<TrayAction> { Click, Restore, Click };
        // The activations are 300 ms apart, within the interval, but each is already whole: three
        // actions apiece and no further restore between them.
        QTest::newRow("GNOME: two double clicks in a row")
            << true << std::vector<Step> { { P, 0 }, { P, 300 } }
            << std::vector<TrayAction> { Click, Restore, Click, Click, Restore, Click };
        QTest::newRow("GNOME: middle clicks still pair")
            << true << std::vector<Step> { { S, 0 }, { S, 300 } }
            << std::vector<TrayAction> { Restore };
        // The middle clicks are 200 ms apart and would pair on their own; the activation between
        // them breaks the pair. The one restore is that activation's own.
        QTest::newRow("GNOME: a middle click then a double click is no extra restore")
            << true << std::vector<Step> { { S, 0 }, { P, 100 }, { S, 200 } }
            << std::vector<TrayAction> { Click, Restore, Click };
    }
    void activationsGiveClicksAndRestores()
    {
        QFETCH(bool, gnome);
        QFETCH(std::vector<Step>, steps);
        QFETCH(std::vector<TrayAction>, want);
        // A new object for each row, so no half pair is carried over from the row before.
        TrayClicks clicks(400ms);
        clicks.setActivateIsDoubleClick(gnome);
        std::vector<TrayAction> got;
        for (const Step& step : steps) {
            const std::vector<TrayAction> actions
                = clicks.activate(step.kind, std::chrono::milliseconds(step.atMs));
            // The answers of all steps are joined, so a row checks the order of the actions but
            // not which step gave them.
            got.insert(got.end(), actions.begin(), actions.end());
        }
        QCOMPARE(got, want);
    }

    // An XEmbed double click is reported whole; an activation after it starts afresh.
    void aDoubleClickReportedWholeLeavesNoHalfPair()
    {
        TrayClicks clicks(400ms);
        QCOMPARE(clicks.activate(C, 0ms), std::vector<TrayAction> {});
        // Without this call the second right click, 100 ms after the first, would complete a pair
        // and give a restore, as in the right double click row above.
        clicks.forgetPending();
        QCOMPARE(clicks.activate(C, 100ms), std::vector<TrayAction> {});
    }
};

// Needs no display: the times and activations are all plain values.
QTEST_GUILESS_MAIN(TrayClicksTest)
#include "tray_clicks_test.moc"
