// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The wall timer against a clock the test sets: the clock set back or forward between two ticks
// must not hold the ticks back.
#include "fakes.h"

#include "app/clock_field.h"
#include "app/wall_timer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QTest>

#include <stdexcept>
#include <vector>

namespace {

// A running clock whose local time cannot be read once, when the test says so: the tick's work
// fails.
struct FailingClock final : vexo::Clock {
    ShiftedClock inner { QTime(7, 29, 59, 500) };
    mutable bool failNext = false;
    vexo::LocalTime now() const override
    {
        if (std::exchange(failNext, false))
            throw std::runtime_error("the clock cannot be read");
        return inner.now();
    }
    std::int64_t epochMs() const override { return inner.now().epochMs; }
};

} // namespace

class WallTimerTest : public QObject {
    Q_OBJECT
private slots:
    void nextTickComesWithinASecondWhenTheClockIsSet_data()
    {
        QTest::addColumn<qint64>("shiftMs");
        QTest::newRow("back an hour") << qint64(-3'600'000);
        QTest::newRow("back a second") << qint64(-1'000);
        QTest::newRow("back less than an early wake") << qint64(-50);
        QTest::newRow("forward an hour") << qint64(3'600'000);
    }
    void nextTickComesWithinASecondWhenTheClockIsSet()
    {
        QFETCH(qint64, shiftMs);
        // Half a second into a second: the first wake is due about 500 ms after the start.
        ShiftedClock clock(QTime(7, 29, 59, 500));
        WallTimer timer(clock, 1000);
        std::vector<qint64> ticks; // the set clock's reading at each tick
        QElapsedTimer sinceShift;
        std::vector<qint64> realMs; // real time from the shift to each tick
        connect(&timer, &WallTimer::timeout, [&] {
            ticks.push_back(clock.now().epochMs);
            realMs.push_back(sinceShift.elapsed());
        });
        timer.start();

        // Set the clock before the wake.
        QTest::qWait(100);
        QVERIFY(ticks.empty());
        clock.m_offsetMs += shiftMs;
        sinceShift.start();

        // Generous for a loaded machine; a timer that waits for the old moment comes an hour late.
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2, 4000);
        QVERIFY2(realMs[0] < 2000, qPrintable(QString::number(realMs[0])));
        // Once re-armed from the set clock, ticks come just after its whole seconds again.
        QVERIFY2(ticks[1] % 1000 < 500, qPrintable(QString::number(ticks[1] % 1000)));
        QVERIFY(realMs[1] - realMs[0] < 1500);
    }

    // A clock set back by less than the early margin after a tick: the timer, woken before its
    // second by the set clock, waits for it; no tick reads the second before again.
    void noTickBeforeItsSecond()
    {
        ShiftedClock clock(QTime(7, 29, 59, 800));
        WallTimer timer(clock, 1000);
        std::vector<qint64> ticks;
        connect(&timer, &WallTimer::timeout, [&] {
            ticks.push_back(clock.now().epochMs);
            if (ticks.size() == 1)
                clock.m_offsetMs -= 50;
        });
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, 6000);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            QVERIFY2(ticks[i] % 1000 < 500, qPrintable(QString::number(ticks[i] % 1000)));
            if (i > 0)
                QCOMPARE(ticks[i] / 1000, ticks[i - 1] / 1000 + 1);
        }
    }

    // A tick whose work fails shows the error box, which waits for the user; the timer was armed
    // again before the work ran, so the clock field goes on counting behind the box.
    void theClockTicksBehindTheErrorBoxOfAFailedTick()
    {
        FailingClock clock;
        FormRig rig;
        rig.otherClock = &clock;
        QSet<QString> shown;
        bool answered = false;
        TForm1* window = nullptr;
        rig.boxes.onError = [&] {
            QEventLoop box;
            QTimer sample;
            connect(&sample, &QTimer::timeout, [&] { shown.insert(window->CurTime->text()); });
            sample.start(50);
            QTimer::singleShot(3500, &box, &QEventLoop::quit);
            box.exec();
            answered = true;
        };
        window = &rig.start();
        clock.inner.m_offsetMs = ShiftedClock(QTime(7, 29, 59, 500)).m_offsetMs;
        clock.failNext = true;
        QTRY_VERIFY_WITH_TIMEOUT(answered, 8000);
        QCOMPARE(rig.boxes.errors, std::vector<std::string> { "the clock cannot be read" });
        QVERIFY2(shown.size() >= 3, qPrintable(QStringList(shown.values()).join(u' ')));
    }
};

QTEST_MAIN(WallTimerTest)
#include "wall_timer_test.moc"
