// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Ringing on the real event loop: the clock and the banner go on while the loop sounds, a second
// alarm only recomposes the banner text, and a click or a close ends the loop. The loop runs
// inside whatever dispatches events, so the test acts from timers, as the user would.
#include "fakes.h"

#include "app/banner_panel.h"
#include "app/spin_edit.h"
#include "engine/tick.h"

#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

struct RingingWindow {
    FormRig rig;
    std::unique_ptr<ShiftedClock> clock;
    FakeTray* tray = nullptr;
    std::unique_ptr<TForm1> form;

    // A window whose clock runs from just before 7:30:00.
    RingingWindow(const std::string& alarms, QTime start)
    {
        rig.alarms(alarms);
        rig.ini("[Settings]\r\nBeepTone=1234\r\n");
        clock = std::make_unique<ShiftedClock>(start);
        FormServices services;
        services.clock = clock.get();
        services.tone = &rig.tone;
        services.boxes = &rig.boxes;
        auto fakeTray = std::make_unique<FakeTray>();
        tray = fakeTray.get();
        services.tray = std::move(fakeTray);
        services.executablePath = rig.exe();
        services.timeSettings = [] { return clock24(); };
        form = std::make_unique<TForm1>(std::move(services));
        // The clock starts once the window is built: on a loaded machine the build alone may
        // outlast the lead before the alarm.
        clock->m_offsetMs = ShiftedClock(start).m_offsetMs;
    }
};

} // namespace

class RingingTest : public QObject {
    Q_OBJECT
private slots:
    void clockAndBannerKeepGoingWhileRinging()
    {
        RingingWindow w("7:30:00=First\r\n7:30:02=Second\r\n", QTime(7, 29, 59, 500));
        TForm1& form = *w.form;

        // Samples taken between tones, from inside the ringing loop.
        QSet<QString> seconds;
        QSet<QString> captions;
        int loopsSeen = 0;
        bool wasRinging = false;
        QTimer sampler;
        sampler.setInterval(20);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (form.ringing() && !wasRinging)
                ++loopsSeen;
            wasRinging = form.ringing();
            if (form.ringing()) {
                seconds.insert(form.CurTime->text());
                captions.insert(form.Panel2->caption());
            }
        });
        sampler.start();

        std::uint32_t typedPitch = 0;
        std::uint32_t clearedPitch = 0;
        QString clearedText;
        bool soundingAfterClick = true;
        bool done = false;
        // 4.5 s after start: the clock reads 7:30:04 and the loop has rung for 4 s.
        QTimer::singleShot(4500, [&] {
            form.BeepTone->lineEdit()->setText(QStringLiteral("150"));
            QTimer::singleShot(50, [&] {
                typedPitch = w.rig.tone.tones.back();
                form.BeepTone->lineEdit()->clear();
                QTimer::singleShot(50, [&] {
                    clearedPitch = w.rig.tone.tones.back();
                    clearedText = form.BeepTone->lineEdit()->text();
                    w.tray->click();
                    soundingAfterClick = w.rig.tone.sounding;
                    done = true;
                });
            });
        });
        QTRY_VERIFY_WITH_TIMEOUT(done && !form.ringing(), 10000);

        QCOMPARE(loopsSeen, 1);
        for (const char* second : { "7:30:00", "7:30:01", "7:30:02", "7:30:03" })
            QVERIFY2(seconds.contains(QString::fromLatin1(second)), second);
        QVERIFY2(captions.size() >= 6, "the banner stopped while ringing");
        QCOMPARE(form.LastAlarmText, std::string("Second"));
        QCOMPARE(form.LastMessage, std::string(vexo::kBannerPrefix) + "Second");
        // The pitch is told on every pass; a pass waits for an event or its timeout (at most
        // 100 ms), never spins: about 4.5 s of ringing makes tens of passes, not thousands.
        QVERIFY2(w.rig.tone.tones.size() >= 40, std::to_string(w.rig.tone.tones.size()).c_str());
        QVERIFY2(w.rig.tone.tones.size() < 4500, std::to_string(w.rig.tone.tones.size()).c_str());
        QCOMPARE(w.rig.tone.tones.front(), 1234u);
        // A typed pitch sounds as typed; a cleared field reads 300 and shows it.
        QCOMPARE(typedPitch, 150u);
        QCOMPARE(clearedPitch, 300u);
        QCOMPARE(clearedText, QStringLiteral("300"));
        QVERIFY2(!soundingAfterClick, "the click left the tone on");
        QVERIFY(!w.rig.tone.sounding);
        QCOMPARE(w.tray->iconIndex(), 0);
    }

    // A box opened while the alarm rings holds the ringing loop inside the box's own event
    // loop until it is answered; the bell must still silence the tone at once, and an alarm that
    // rings while the box stays open must still be heard.
    void aBoxOpenedWhileRingingLeavesTheBellInCharge()
    {
        RingingWindow w("7:30:00=First\r\n7:30:03=Second\r\n", QTime(7, 29, 59, 500));
        TForm1& form = *w.form;
        struct Seen {
            bool ringingWhenOpened = false;
            bool soundingAfterClick = true;
            bool iconAfterClick = true;
            bool soundingAfterSecond = false;
            bool soundingAfterSecondClick = true;
            bool answered = false;
        } seen;
        w.rig.boxes.onMessage = [&] {
            seen.ringingWhenOpened = form.ringing() && w.rig.tone.sounding;
            QEventLoop box;
            QTimer::singleShot(500, &box, [&] {
                w.tray->click();
                seen.soundingAfterClick = w.rig.tone.sounding;
                seen.iconAfterClick = w.tray->iconIndex() != 0;
            });
            // 7:30:04: the second alarm has rung, under the same box.
            QTimer::singleShot(3000, &box, [&] {
                seen.soundingAfterSecond = form.AlarmOn && w.rig.tone.sounding;
                w.tray->click();
                seen.soundingAfterSecondClick = w.rig.tone.sounding;
                box.quit();
            });
            box.exec();
            seen.answered = true;
        };
        // 7:30:01: ringing for a second; "Add alarm" with the field's own text is refused in a box.
        QTimer::singleShot(1500, [&] { form.Button1Click(); });
        QTRY_VERIFY_WITH_TIMEOUT(seen.answered && !form.ringing(), 10000);
        QCOMPARE(
            w.rig.boxes.messages, std::vector<std::string> { "You must write text for message" });
        QVERIFY(seen.ringingWhenOpened);
        QVERIFY2(!seen.soundingAfterClick, "the tone went on behind the box");
        QVERIFY(!seen.iconAfterClick);
        QVERIFY2(seen.soundingAfterSecond, "an alarm under the box was not heard");
        QVERIFY(!seen.soundingAfterSecondClick);
        QCOMPARE(form.LastAlarmText, std::string("Second"));
        QVERIFY(!w.rig.tone.sounding);
    }

    void closingWhileRingingStopsAndSaves()
    {
        RingingWindow w("7:30:00=Wake\r\n", QTime(7, 29, 59, 700));
        TForm1& form = *w.form;
        form.show();
        bool closed = false;
        QTimer::singleShot(1500, [&] {
            QVERIFY(form.ringing());
            form.close();
            closed = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(closed && !form.ringing(), 10000);
        QCOMPARE(w.rig.tone.stops, 1);
        QCOMPARE(readBytes(w.rig.path("Alarms.alm")), std::string("7:30:00=Wake\r\n"));
        const std::string ini = readBytes(w.rig.path("vexo-alarm.INI"));
        QVERIFY(ini.find("LastMessage=Vexo alarm      Last message of alarm was: Wake\r\n")
            != std::string::npos);
    }
};

QTEST_MAIN(RingingTest)
#include "ringing_test.moc"
