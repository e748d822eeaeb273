// The wall timer against a clock the test sets: the clock set back or forward between two ticks
// must not hold the ticks back.
#include "fakes.h"

#include "app/wall_timer.h"

#include <QElapsedTimer>
#include <QTest>

#include <vector>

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
};

QTEST_MAIN(WallTimerTest)
#include "wall_timer_test.moc"
