// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Hidden in the notification area, the window sleeps until something is due; the plan itself is
// checked against the every-second tick in the engine's tests, and here how the window follows it.
#include "fakes.h"

#include "app/alarm_grid.h"
#include "app/banner_panel.h"
#include "engine/banner.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

class SleepTest : public QObject {
    Q_OBJECT
private slots:
    void hiddenWindowSleepsUntilSomethingIsDue()
    {
        FormRig rig;
        rig.alarms("7:30:05=Tea\r\n");
        TForm1& form = rig.start();
        rig.clock.setTo(7, 30, 0, 300);
        form.show();
        QVERIFY(!form.asleep());
        form.hide();
        QVERIFY(form.asleep());
        QVERIFY(!running(form.Timer1));
        QVERIFY(!running(form.StringTimer));
        // A second early, to ready the sound; just after the second begins, as the timer would.
        QCOMPARE(rig.sleep->until, fixedDayMs(7, 30, 4, 2));

        // An alarm added meanwhile is planned for.
        form.AlarmView->addAlarm("7:30:02", "Earlier");
        QCOMPARE(rig.sleep->until, fixedDayMs(7, 30, 1, 2));
        form.AlarmView->grid().select(2, 1);
        form.AlarmView->grid().deleteSelected();
        form.AlarmView->setLines(form.AlarmView->list());
        QCOMPARE(rig.sleep->until, fixedDayMs(7, 30, 4, 2));

        // A clock set back wakes it: no tick, a new plan.
        rig.clock.setTo(7, 0, 0, 500);
        rig.sleep->wake();
        QVERIFY(form.asleep());
        QCOMPARE(rig.sleep->until, fixedDayMs(7, 30, 4, 2));
        QCOMPARE(rig.tone.prepares, 0);

        rig.clock.setTo(7, 30, 4, 2);
        rig.sleep->wake();
        QCOMPARE(rig.tone.prepares, 1);
        QVERIFY(!form.AlarmOn);
        QCOMPARE(rig.sleep->until, fixedDayMs(7, 30, 5, 2));

        // The alarm rings on its second; while it rings the timers run, as when shown.
        rig.clock.setTo(7, 30, 5, 3);
        rig.sleep->wake();
        QVERIFY(form.AlarmOn);
        QCOMPARE(form.LastAlarmText, std::string("Tea"));
        QCOMPARE(rig.tray->iconIndex(), 1);
        QVERIFY(!form.asleep());
        QVERIFY(running(form.Timer1));
        QVERIFY(running(form.StringTimer));

        // Acknowledged, it sleeps until midnight, the next thing due.
        rig.tray->click();
        QTRY_VERIFY(form.asleep());
        QVERIFY(!form.ringing());
        QCOMPARE(rig.sleep->until, fixedDayMs(24, 0, 0, 2));
    }

    // Asleep until a later alarm, a clock set back ends the sleep at once (the sleep says the
    // clock was set): the plan is made again from the clock as it now is, and an alarm that lies
    // ahead again rings on its own second.
    void aClockSetWhileAsleepPlansAgain()
    {
        FormRig rig;
        rig.alarms("7:40:00=Early\r\n8:00:00=Late\r\n");
        rig.clock.setTo(7, 50, 0, 300);
        TForm1& form = rig.start();
        form.show();
        form.hide();
        QCOMPARE(rig.sleep->until, fixedDayMs(7, 59, 59, 2));
        rig.clock.setTo(7, 39, 50, 500);
        rig.sleep->wake();
        QVERIFY(form.asleep());
        QCOMPARE(rig.sleep->until, fixedDayMs(7, 39, 59, 2));
        QVERIFY(!form.AlarmOn);
        rig.clock.setTo(7, 39, 59, 2);
        rig.sleep->wake();
        QCOMPARE(rig.sleep->until, fixedDayMs(7, 40, 0, 2));
        rig.clock.setTo(7, 40, 0, 2);
        rig.sleep->wake();
        QVERIFY(form.AlarmOn);
        QCOMPARE(form.LastAlarmText, std::string("Early"));
        QCOMPARE(form.CurTime->text(), QStringLiteral("7:40:00"));
        QCOMPARE(rig.said, std::vector<std::string> {});
    }

    // The sleep keeps the rule of the late tick: a wake that comes after the alarm's second (the
    // program was stopped, the machine swapped, or it was suspended), or a restore then, rings
    // what the missed seconds were due to ring, up to five minutes late, and after that names
    // it on stderr. Falling asleep after a stall makes up for the stall first.
    void aLateWakeMakesUpForTheSecondsItMissed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QTime>("at");
        QTest::addColumn<bool>("rings");
        QTest::newRow("the sleep wakes 3 s late") << "wake" << QTime(7, 30, 7) << true;
        QTest::newRow("restored 3 s late") << "restore" << QTime(7, 30, 7) << true;
        // Whatever wakes the window first after the stall: here a change of the regional settings.
        QTest::newRow("a locale change 3 s late") << "locale" << QTime(7, 30, 7) << true;
        QTest::newRow("the sleep wakes 5 min late") << "wake" << QTime(7, 35, 3) << true;
        QTest::newRow("the sleep wakes an hour late") << "wake" << QTime(8, 30, 0) << false;
        QTest::newRow("restored an hour late") << "restore" << QTime(8, 30, 0) << false;
        QTest::newRow("hidden after a stall") << "hide" << QTime(7, 30, 6) << true;
        QTest::newRow("hidden after a long stall") << "hide" << QTime(7, 40, 0) << false;
    }
    void aLateWakeMakesUpForTheSecondsItMissed()
    {
        QFETCH(QString, how);
        QFETCH(QTime, at);
        QFETCH(bool, rings);
        FormRig rig;
        rig.alarms("7:30:05=Tea\r\n");
        TForm1& form = rig.start();
        rig.clock.setTo(7, 30, 0, 300);
        form.Timer1Timer();
        form.show();
        if (how != "hide") {
            form.hide();
            QCOMPARE(rig.sleep->until, fixedDayMs(7, 30, 4, 2));
        }
        rig.clock.setTo(at.hour(), at.minute(), at.second(), 400);
        if (how == "wake")
            rig.sleep->wake();
        else if (how == "restore")
            form.restoreFromTray();
        else if (how == "locale") {
            QEvent change(QEvent::LocaleChange);
            QCoreApplication::sendEvent(&form, &change);
        } else
            form.hide();
        QCOMPARE(form.CurTime->text(), at.toString(QStringLiteral("H:mm:ss")));
        QCOMPARE(form.AlarmOn, rings);
        QCOMPARE(form.LastAlarmText, std::string(rings ? "Tea" : ""));
        QCOMPARE(rig.said.size(), rings ? 0U : 1U);
        if (!rings) {
            QVERIFY2(rig.said[0].ends_with("did not ring: 7:30:05=Tea"), rig.said[0].c_str());
            // Asleep again (or awake, when restored) until the next thing due.
            QCOMPARE(form.asleep(), how != "restore");
            return;
        }
        QVERIFY(!form.asleep());
        QVERIFY(running(form.Timer1));
        rig.tray->click();
        QTRY_VERIFY(!form.ringing());
    }

    // Shown again, the clock field and the banner are what the timers would have shown.
    void restoreShowsWhatTheTimersWouldHaveShown()
    {
        FormRig rig;
        rig.ini("[Settings]\r\nLastMessage=0123456789abcdefghijklmnop\r\n");
        TForm1& form = rig.start();
        rig.clock.setTo(7, 30, 0, 300);
        form.StringTimerTimer();
        form.StringTimerTimer();
        form.show();
        form.hide();
        QVERIFY(form.asleep());
        // Half-seconds at 0.502, 1.002 ... 12.502: 25 banner ticks missed.
        vexo::BannerStep want { std::nullopt, form.BannerPos };
        for (int i = 0; i < 25; ++i) {
            vexo::BannerStep step = vexo::bannerTick(form.LastMessage, want.nextPos);
            if (step.caption)
                want.caption = step.caption;
            want.nextPos = step.nextPos;
        }
        rig.clock.setTo(7, 30, 12, 800);
        form.restoreFromTray();
        QVERIFY(!form.asleep());
        QCOMPARE(form.BannerPos, want.nextPos);
        QCOMPARE(form.Panel2->caption(), QString::fromStdString(*want.caption));
        QCOMPARE(form.CurTime->text(), QStringLiteral("7:30:12"));
        QVERIFY(running(form.Timer1));
        QVERIFY(running(form.StringTimer));
        QCOMPARE(rig.sleep->until, std::nullopt);
    }

    // A banner with nothing to scroll changes nothing on its ticks: its timer rests until an
    // alarm gives it a text, and then fires on the half-seconds it always would have.
    void aRestingBannerWakesNothing_data()
    {
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<bool>("rests");
        QTest::newRow("no message") << QByteArray() << true;
        QTest::newRow("six bytes") << QByteArray("123456") << true;
        QTest::newRow("seven bytes") << QByteArray("1234567") << false;
    }
    void aRestingBannerWakesNothing()
    {
        QFETCH(QByteArray, loaded);
        QFETCH(bool, rests);
        FormRig rig;
        rig.alarms("7:30:05=Tea\r\n");
        rig.ini("[Settings]\r\nLastMessage=" + loaded.toStdString() + "\r\n");
        TForm1& form = rig.start();
        form.show();
        QVERIFY(running(form.Timer1));
        QCOMPARE(running(form.StringTimer), !rests);
        if (!rests)
            return;
        form.StringTimerTimer();
        QCOMPARE(form.BannerPos, 0);
        QVERIFY(!running(form.StringTimer));

        rig.clock.setTo(7, 30, 5, 300);
        form.Timer1Timer();
        QVERIFY(form.AlarmOn);
        QVERIFY(running(form.StringTimer));
        // The next half-second, 7:30:05.5, as the timer fires just after it.
        QCOMPARE(form.StringTimer->findChild<QTimer*>()->interval(), 202);
        form.StringTimerTimer();
        QCOMPARE(form.Panel2->caption(), QStringLiteral("Vexo alarm      Last"));
        QVERIFY(running(form.StringTimer));
        // Hidden and shown again, it goes on scrolling.
        rig.tray->click();
        form.hide();
        QTRY_VERIFY(form.asleep());
        QVERIFY(!running(form.StringTimer));
        form.restoreFromTray();
        QVERIFY(running(form.StringTimer));
    }

    // A window that was never hidden by the user, and one being closed, never sleep.
    void onlyAWindowTheUserHidSleeps()
    {
        FormRig rig;
        rig.alarms("");
        TForm1& form = rig.start();
        rig.tray->click();
        QVERIFY(!form.asleep());
        QVERIFY(running(form.Timer1));
        form.show();
        form.close();
        QVERIFY(!form.asleep());
        QCOMPARE(rig.sleep->sleeps, 0);
    }

    // Where the system gives nothing to sleep on, the hidden window keeps its timers, and the
    // alarm rings on its second all the same.
    void withNothingToSleepOnTheTimersGoOn()
    {
        FormRig rig;
        rig.alarms("7:30:05=Tea\r\n");
        TForm1& form = rig.start();
        rig.sleep->refuse = true;
        rig.clock.setTo(7, 30, 0, 300);
        form.show();
        form.hide();
        QVERIFY(!form.asleep());
        QVERIFY(running(form.Timer1));
        rig.clock.setTo(7, 30, 5, 2);
        form.Timer1Timer();
        QVERIFY(form.AlarmOn);
    }
};

QTEST_MAIN(SleepTest)
#include "sleep_test.moc"
