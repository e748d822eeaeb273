// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real sleep: a timerfd on the wall clock that a clock set cancels, and a watch on the zone
// file of a folder of the test's own, which tools replace by a rename.
#include "fakes.h"

#include "app/desktop/wall_sleep.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <set>

namespace {

std::int64_t wallMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The timerfds this process holds.
std::set<QString> timerDescriptors()
{
    std::set<QString> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == "anon_inode:[timerfd]")
            found.insert(QString::fromStdString(entry.path().filename().string()));
    }
    return found;
}

QByteArray fdInfo(const QString& fd)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
    return info.open(QIODevice::ReadOnly) ? info.readAll() : QByteArray();
}

// Replaces folder/localtime by a rename, as timedatectl and package upgrades do.
void replaceZone(const QString& folder, const QByteArray& content)
{
    const QString fresh = folder + QStringLiteral("/.localtime.new");
    QFile file(fresh);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QCOMPARE(std::rename(qPrintable(fresh), qPrintable(folder + QStringLiteral("/localtime"))), 0);
}

// The wall clock in a zone whose offset from UTC, in seconds, a folder's localtime holds, read
// afresh on every call as the system's clock reads its zone file.
struct ZoneFileClock final : vexo::Clock {
    QString file;
    std::int64_t offset() const
    {
        QFile zone(file);
        return zone.open(QIODevice::ReadOnly) ? zone.readAll().trimmed().toLongLong() : 0;
    }
    vexo::LocalTime at(std::int64_t epochSecond) const override
    {
        return vexo::localFromCivil(epochSecond + offset(), epochSecond);
    }
    vexo::LocalTime now() const override
    {
        const std::int64_t ms = wallMs();
        vexo::LocalTime t = at(vexo::floorSecond(ms));
        t.millisecond = static_cast<int>(ms - vexo::floorSecond(ms) * 1000);
        t.epochMs = ms;
        return t;
    }
    std::int64_t epochMs() const override { return wallMs(); }
};

} // namespace

class WallSleepTest : public QObject {
    Q_OBJECT
private slots:
    // About 50 ms on a real timerfd: armed on the wall clock, at an absolute moment, cancelled by
    // a clock set (flags 1 and 2, as /proc shows them), and never woken before its moment.
    void sleepsOnARealTimer()
    {
        QTemporaryDir zone;
        const auto sleep = makeSystemSleep(zone.path().toStdString());
        QSignalSpy woke(sleep.get(), &WallSleep::woke);
        const std::set<QString> before = timerDescriptors();
        const std::int64_t until = wallMs() + 50;
        QVERIFY(sleep->sleepUntil(until));
        std::set<QString> made;
        for (const QString& fd : timerDescriptors())
            if (!before.contains(fd))
                made.insert(fd);
        QCOMPARE(made.size(), std::size_t(1));
        const QByteArray info = fdInfo(*made.begin());
        QVERIFY2(info.contains("clockid: 0\n"), info.constData()); // CLOCK_REALTIME
        QVERIFY2(info.contains("settime flags: 03\n"), info.constData());
        QVERIFY(woke.wait(5000));
        QVERIFY(wallMs() >= until);
        QCOMPARE(woke.count(), 1);

        // Cancelled, it wakes no one.
        QVERIFY(sleep->sleepUntil(wallMs() + 50));
        sleep->cancel();
        QTest::qWait(300);
        QCOMPARE(woke.count(), 1);
    }

    // A moment the system refuses arms nothing, and says so: the window then keeps its timers.
    // The next sleep works again.
    void aRefusedMomentIsNoSleep()
    {
        // The date sweep's libfaketime moves every timer's moment into range on its way to the
        // kernel: no moment reaches it refused.
        if (qEnvironmentVariable("LD_PRELOAD").contains(QStringLiteral("faketime")))
            QSKIP("libfaketime rewrites the timer's moment");
        QTemporaryDir zone;
        const auto sleep = makeSystemSleep(zone.path().toStdString());
        QSignalSpy woke(sleep.get(), &WallSleep::woke);
        QVERIFY(!sleep->sleepUntil(-1500)); // before 1970: EINVAL
        QTest::qWait(100);
        QCOMPARE(woke.count(), 0);
        QVERIFY(sleep->sleepUntil(wallMs() + 50));
        QVERIFY(woke.wait(5000));
    }

    // The zone replaced by a rename wakes the sleep long before its moment; another file of the
    // folder does not.
    void aZoneReplacedByRenameWakesIt()
    {
        QTemporaryDir zone;
        replaceZone(zone.path(), "0\n");
        const auto sleep = makeSystemSleep(zone.path().toStdString());
        QSignalSpy woke(sleep.get(), &WallSleep::woke);
        QVERIFY(sleep->sleepUntil(wallMs() + 3'600'000));
        QFile other(zone.filePath(QStringLiteral("adjtime")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("0.0 0 0.0\n");
        other.close();
        QTest::qWait(300);
        QCOMPARE(woke.count(), 0);
        replaceZone(zone.path(), "3600\n");
        QVERIFY(woke.wait(5000));
    }

    // Minimised and asleep until an alarm hours away by the old zone, the program plans again
    // when the zone is replaced: the alarm, a few seconds away by the new zone's time, rings on
    // its own second.
    void aZoneChangeWhileAsleepRingsOnTheNewZonesSecond()
    {
        // The old zone shows noon now, whatever the date, so that nothing else (midnight) is
        // due before the alarm by its time; the new zone is three hours ahead of it.
        const std::int64_t alarm = vexo::floorSecond(wallMs()) + 5;
        const std::int64_t oldOffset = 12 * 3600 - (alarm - 5) % vexo::kSecondsPerDay;
        const std::int64_t newOffset = oldOffset + 3 * 3600;
        QTemporaryDir zone;
        replaceZone(zone.path(), QByteArray::number(oldOffset) + "\n");
        ZoneFileClock clock;
        clock.file = zone.filePath(QStringLiteral("localtime"));
        const vexo::LocalTime due = vexo::localFromCivil(alarm + newOffset, alarm);
        const std::string key = vexo::timeText(due.hour, due.minute, due.second, clock24());
        FormRig rig;
        rig.otherClock = &clock;
        rig.realSleep = makeSystemSleep(zone.path().toStdString());
        rig.alarms(key + "=New zone\r\n");
        TForm1& form = rig.start();
        form.show();
        form.hide();
        QVERIFY(form.asleep());
        QVERIFY(form.wakeSecond() > alarm + 3600);

        // The ringing loop holds the test's own waiting: a timer looks from inside it.
        std::int64_t rangAt = 0;
        QString shown;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (form.AlarmOn && rangAt == 0) {
                rangAt = wallMs();
                shown = form.CurTime->text();
                rig.tray->click();
            }
        });
        watch.start(10);
        replaceZone(zone.path(), QByteArray::number(newOffset) + "\n");
        QTRY_VERIFY_WITH_TIMEOUT(rangAt != 0, 15000);
        QCOMPARE(form.LastAlarmText, std::string("New zone"));
        QCOMPARE(shown, QString::fromStdString(key));
        QCOMPARE(vexo::floorSecond(rangAt), alarm);
        QTRY_VERIFY(form.asleep());
    }
};

QTEST_MAIN(WallSleepTest)
#include "wall_sleep_test.moc"
