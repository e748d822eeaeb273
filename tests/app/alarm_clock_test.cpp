// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm clock without a window: its ticks, its tone and its sleep, on a clock the test sets.
#include "fakes.h"

#include "app/alarm_clock.h"
#include "engine/banner.h"
#include "engine/tick.h"

#include <QTest>
#include <QTimer>

namespace {

// An alarm clock over a list, with every service faked, and what it showed.
struct ClockRig {
    FixedClock clock;
    RecordingTone tone;
    FakeSleep* sleep = nullptr;
    vexo::AlarmList list;
    std::vector<std::string> said;
    std::unique_ptr<AlarmClock> core;
    QStringList texts;
    QStringList captions;
    std::vector<QDate> dates;
    QStringList rang;
    std::vector<int> bells;

    explicit ClockRig(vexo::AlarmList lines)
        : list(std::move(lines))
    {
        auto fakeSleep = std::make_unique<FakeSleep>();
        sleep = fakeSleep.get();
        AlarmClock::Window window {
            .list = [this]() -> const vexo::AlarmList& { return list; },
            .beepTone = [] { return 700; },
            .readyPitch = [] { return 700; },
            .handle = {},
            .say = [this](std::string_view line) { said.emplace_back(line); },
        };
        core = std::make_unique<AlarmClock>(clock, tone, std::move(fakeSleep), std::move(window));
        core->setTimeSettings(clock24());
        QObject::connect(core.get(), &AlarmClock::clockTextChanged,
            [this](const QString& text) { texts.append(text); });
        QObject::connect(core.get(), &AlarmClock::bannerCaptionChanged,
            [this](const QString& caption) { captions.append(caption); });
        QObject::connect(
            core.get(), &AlarmClock::dateChanged, [this](QDate date) { dates.push_back(date); });
        QObject::connect(core.get(), &AlarmClock::rang,
            [this](const QString& lastMessage) { rang.append(lastMessage); });
        QObject::connect(core.get(), &AlarmClock::bellIndexChanged,
            [this](int index) { bells.push_back(index); });
    }
};

} // namespace

class AlarmClockTest : public QObject {
    Q_OBJECT
private slots:
    // Each tick shows its second, rings the alarm whose key it is and moves the calendar at
    // midnight, and nothing else.
    void theTickShowsTheTimeAndRingsWhatMatches_data()
    {
        QTest::addColumn<QTime>("at");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rings");
        QTest::addColumn<bool>("midnight");
        QTest::newRow("an alarm's second") << QTime(7, 30, 5) << "7:30:05"
                                           << "Tea" << false;
        QTest::newRow("the second after") << QTime(7, 30, 6) << "7:30:06"
                                          << "" << false;
        QTest::newRow("the last of two alike") << QTime(8, 0, 0) << "8:00:00"
                                               << "Two" << false;
        QTest::newRow("midnight") << QTime(0, 0, 0) << "0:00:00"
                                  << "" << true;
    }
    void theTickShowsTheTimeAndRingsWhatMatches()
    {
        QFETCH(QTime, at);
        QFETCH(QString, text);
        QFETCH(QString, rings);
        QFETCH(bool, midnight);
        ClockRig rig({ "7:30:05=Tea", "8:00:00=One", "8:00:00=Two" });
        rig.clock.setTo(at.hour(), at.minute(), at.second(), 300);
        rig.core->tick();
        QCOMPARE(rig.texts, QStringList { text });
        QCOMPARE(rig.core->AlarmOn, !rings.isEmpty());
        QCOMPARE(rig.core->LastAlarmText, rings.toStdString());
        QCOMPARE(rig.rang,
            rings.isEmpty() ? QStringList {}
                            : QStringList { QString::fromLatin1(vexo::kBannerPrefix) + rings });
        QCOMPARE(rig.bells, rings.isEmpty() ? std::vector<int> {} : std::vector<int> { 1 });
        QCOMPARE(rig.dates.size(), midnight ? 1U : 0U);
        if (midnight)
            QCOMPARE(rig.dates[0], QDate(2026, 12, 15));
    }

    // A tick that comes late rings what the seconds it missed were due to ring, up to a few
    // minutes late; after a longer gap it only says what did not ring.
    void aLateTickCatchesUp_data()
    {
        QTest::addColumn<QTime>("late");
        QTest::addColumn<bool>("rings");
        QTest::newRow("3 s late") << QTime(7, 30, 7) << true;
        QTest::newRow("on the alarm's own second") << QTime(7, 30, 5) << true;
        QTest::newRow("before it") << QTime(7, 30, 4) << false;
        QTest::newRow("an hour late") << QTime(8, 30, 5) << false;
    }
    void aLateTickCatchesUp()
    {
        QFETCH(QTime, late);
        QFETCH(bool, rings);
        ClockRig rig({ "7:30:05=Tea" });
        rig.clock.setTo(7, 30, 0, 300);
        rig.core->tick();
        rig.clock.setTo(late.hour(), late.minute(), late.second(), 300);
        rig.core->tick();
        QCOMPARE(rig.core->AlarmOn, rings);
        QCOMPARE(rig.core->LastAlarmText, std::string(rings ? "Tea" : ""));
        const bool passedOver = late > QTime(7, 35, 5);
        QCOMPARE(rig.said.size(), passedOver ? 1U : 0U);
        if (passedOver)
            QVERIFY2(rig.said[0].ends_with("did not ring: 7:30:05=Tea"), rig.said[0].c_str());
    }

    // The second before an alarm's readies its tone to begin on the second; a change of the list
    // that takes the alarm away calls it off, and the ringing takes the tone readied for it.
    void theToneIsReadiedAndCalledOff()
    {
        ClockRig rig({ "7:30:05=Tea" });
        rig.clock.setTo(7, 30, 4, 300);
        rig.core->tick();
        QCOMPARE(rig.tone.prepares, 1);
        QCOMPARE(rig.tone.preparedHz, 700U);
        QCOMPARE(rig.tone.preparedIn, std::chrono::milliseconds(700));
        rig.core->listChanged();
        QCOMPARE(rig.tone.prepares, 1);
        QCOMPARE(rig.tone.unprepares, 0);

        rig.list.setLine(0, "7:30:06=Tea");
        rig.core->listChanged();
        QCOMPARE(rig.tone.unprepares, 1);
        rig.list.setLine(0, "7:30:05=Tea");
        rig.core->listChanged();
        QCOMPARE(rig.tone.prepares, 2);

        rig.clock.setTo(7, 30, 5, 2);
        rig.core->tick();
        QVERIFY(rig.core->AlarmOn);
        QCOMPARE(rig.tone.unprepares, 1);
        // While it rings, the next second readies nothing.
        rig.list.setLine(0, "7:30:06=Tea");
        rig.core->listChanged();
        QCOMPARE(rig.tone.prepares, 2);
    }

    // The ringing loop sounds the pitch until the bell is clicked; the click silences the tone at
    // once, before the loop comes round.
    void theClickStopsTheTone()
    {
        ClockRig rig({ "7:30:05=Tea" });
        rig.clock.setTo(7, 30, 5, 300);
        rig.core->tick();
        bool soundingAfterClick = true;
        int stopsAtClick = -1;
        QTimer::singleShot(300, [&] {
            QVERIFY(rig.core->ringing());
            QVERIFY(rig.tone.sounding);
            rig.core->bellClicked();
            soundingAfterClick = rig.tone.sounding;
            stopsAtClick = rig.tone.stops;
        });
        QTRY_VERIFY(stopsAtClick >= 0 && !rig.core->ringing());
        QVERIFY2(!soundingAfterClick, "the click left the tone on");
        QCOMPARE(stopsAtClick, 1);
        QVERIFY(!rig.core->AlarmOn);
        QCOMPARE(rig.tone.tones.front(), 700U);
        QCOMPARE(rig.bells, (std::vector<int> { 1, 0 }));
    }

    // Hidden, the clock sleeps until the next second that has something to do, ticks it when the
    // sleep ends there, and shown again it moves the banner on by the half-seconds it slept.
    void aHiddenClockSleepsAndWakesWithTheBannerCaughtUp()
    {
        ClockRig rig({ "7:30:05=Tea" });
        rig.core->LastMessage = "0123456789abcdefghijklmnop";
        rig.clock.setTo(7, 30, 0, 300);
        rig.core->start();
        rig.core->tick();
        rig.core->windowHidden();
        QVERIFY(rig.core->asleep());
        QVERIFY(!running(rig.core->Timer1));
        QVERIFY(!running(rig.core->StringTimer));
        // The second before the alarm's, to ready its tone; just after it begins.
        QCOMPARE(rig.sleep->until, fixedDayMs(7, 30, 4, 2));

        rig.clock.setTo(7, 30, 4, 2);
        rig.sleep->wake();
        QCOMPARE(rig.texts.back(), QStringLiteral("7:30:04"));
        QCOMPARE(rig.tone.prepares, 1);
        QVERIFY(rig.core->asleep());
        QCOMPARE(rig.sleep->until, fixedDayMs(7, 30, 5, 2));

        // Half-seconds at 0.502, 1.002 ... 4.502: 9 banner ticks missed.
        rig.clock.setTo(7, 30, 4, 800);
        rig.core->windowShown();
        QVERIFY(!rig.core->asleep());
        QCOMPARE(rig.sleep->until, std::nullopt);
        const vexo::BannerStep want = vexo::bannerAfter(rig.core->LastMessage, 0, 9);
        QCOMPARE(rig.core->BannerPos, want.nextPos);
        QCOMPARE(rig.captions, QStringList { QString::fromStdString(*want.caption) });
        QCOMPARE(rig.texts.back(), QStringLiteral("7:30:04"));
        QVERIFY(running(rig.core->Timer1));
        QVERIFY(running(rig.core->StringTimer));
    }
};

QTEST_MAIN(AlarmClockTest)
#include "alarm_clock_test.moc"
