// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's start and close sequences, the clock tick, the add button and the settings file,
// on the offscreen platform with every service faked.
#include "fakes.h"

#include "tests/list_lines.h"

#include "app/alarm_grid.h"
#include "app/banner_panel.h"
#include "app/desktop/session.h"
#include "app/month_calendar.h"
#include "app/spin_edit.h"
#include "app/time_picker.h"
#include "app/wall_timer.h"
#include "engine/tick.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QTest>
#include <QTimeEdit>

#include <sys/stat.h>

using Lines = std::vector<std::string>;

// Builds the alarm window on top of the fakes in FormRig and drives it by calling its handlers
// directly instead of waiting for real time. A test first writes the alarms and settings files
// into the rig's temporary folder, because start() reads them while the window is being built. It
// then moves the fixed clock, calls Timer1Timer() or clicks a control, and compares the window's
// widgets and fields, the calls the fakes recorded and the bytes saved on disk. A slot whose name
// ends in _data supplies the rows for the slot of the same name without that ending. Every test
// makes its own rig, so files and recorded calls do not carry over from one test or row to the
// next.
class FormTest : public QObject {
    Q_OBJECT
private slots:
    void startWithoutAlarmsFile()
    {
        // The rig's folder is empty here, so loading fails; the failure is reported in a box and
        // the start goes on to the end.
        FormRig rig;
        TForm1& form = rig.start();
        QCOMPARE(rig.boxes.messages, Lines { "ERROR while load alarms" });
        QVERIFY(form.AlarmView->list().empty());
        // The grid keeps two rows even when the list holds no entry, so its row count is not the
        // number of alarms.
        QCOMPARE(form.AlarmView->RowCount(), 2);
        // The window is prepared and shows its initial texts.
        QCOMPARE(form.Button2->text(), QStringLiteral("|\n\\/"));
        // The clock already stands at 7:30:00, but the label keeps its initial text because no
        // tick has run: starting the window does not tick by itself.
        QCOMPARE(form.CurTime->text(), QStringLiteral("Time"));
        QVERIFY(!form.CurTime->isEnabled());
        QCOMPARE(form.NewTime->time(), QTime(15, 53, 8));
        QCOMPARE(form.NewMessage->text(), QStringLiteral("Text"));
        // FakeTray begins at index -1, so 0 proves that the start set the quiet icon.
        QCOMPARE(rig.tray->iconIndex(), 0);
    }

    void startLoadsAlarmsFileAsLines()
    {
        FormRig rig;
        // The length is passed because the text contains a NUL, at which a plain C string would
        // end: 17 bytes up to the first line feed, 4 for "abc" and its end, 1 for the carriage
        // return, 2 for "=x", 1 for the NUL and 4 for "tail" make 29. CR LF, LF and a lone CR each
        // end a line, so the CR straight after an LF yields an empty entry, and the NUL ends the
        // whole text.
        rig.alarms(std::string("7:30:00=Meeting\r\nabc\n\r=x\0tail", 29));
        TForm1& form = rig.start();
        QVERIFY(rig.boxes.messages.empty());
        QCOMPARE(linesOf(form.AlarmView->list()), (Lines { "7:30:00=Meeting", "abc", "", "=x" }));
    }

    void trayRefusedEndsConstruction()
    {
        // No alarms file is written on purpose: a start sequence that ran would leave its load
        // error in boxes.messages, so an empty list there proves that construction stopped
        // earlier.
        FormRig rig;
        try {
            // False makes FakeTray::add() refuse, and the exception leaves through start() before
            // rig.form is assigned.
            rig.start(false);
            QFAIL("the window was built without a notification area");
        } catch (const std::exception& e) {
            QCOMPARE(std::string(e.what()),
                std::string("Error reading TrayIcon1.Visible: Cannot Create System Shell "
                            "Notification Icon"));
        }
        // The start sequence never ran.
        QVERIFY(rig.boxes.messages.empty());
    }

    void tickMatchesLastRowAndRings()
    {
        FormRig rig;
        // The first and third entries both carry the text the clock shows at 7:30:00, so the
        // message that rings tells which of them wins: the later one.
        rig.alarms("7:30:00=First\r\n07:30:00=Zero\r\n7:30:00=Second\r\n");
        TForm1& form = rig.start();
        rig.clock.set(7, 29, 59);
        // One second early must not ring; it also gives the next tick a predecessor exactly one
        // second before it, so nothing counts as missed.
        form.Timer1Timer();
        QCOMPARE(form.CurTime->text(), QStringLiteral("7:29:59"));
        QVERIFY(!form.AlarmOn);
        QCOMPARE(rig.tray->iconIndex(), 0);

        rig.clock.set(7, 30, 0);
        form.Timer1Timer();
        QCOMPARE(form.CurTime->text(), QStringLiteral("7:30:00"));
        QVERIFY(form.AlarmOn);
        QCOMPARE(form.LastAlarmText, std::string("Second"));
        QCOMPARE(form.LastMessage, std::string(vexo::kBannerPrefix) + "Second");
        QCOMPARE(rig.tray->iconIndex(), 1);

        // The click acknowledges: quiet icon, the banner text and the list stay.
        rig.tray->click();
        QVERIFY(!form.AlarmOn);
        QCOMPARE(rig.tray->iconIndex(), 0);
        QCOMPARE(form.LastMessage, std::string(vexo::kBannerPrefix) + "Second");
        QCOMPARE(form.AlarmView->list().size(), std::size_t(3));
        // The ringing may outlast the click that acknowledges it, so this runs the event loop
        // until it has ended.
        QTRY_VERIFY(!form.ringing());
    }

    // The tick before an alarm's second readies its tone, at the pitch set, to begin on that
    // second (the one before midnight too); the ringing that comes is that tone. A second that
    // will not ring after all (its alarm gone, or the clock moved on elsewhere) calls it off, and
    // a list that gains the next second's alarm readies it.
    void tickReadiesTheToneForTheNextSecond()
    {
        FormRig rig;
        rig.alarms("7:30:00=Wake\r\n0:00:00=Midnight\r\n");
        rig.ini("[Settings]\r\nBeepTone=880\r\n");
        TForm1& form = rig.start();
        // Two seconds ahead is too early: the tone is readied only from the second directly before
        // the alarm.
        rig.clock.set(7, 29, 58);
        form.Timer1Timer();
        QCOMPARE(rig.tone.prepares, 0);
        rig.clock.set(7, 29, 59);
        // Only the epoch count moves into the second; t.millisecond stays 0. The wait of 1000 -
        // 250 = 750 ms checked below therefore has to come from epochMs.
        rig.clock.t.epochMs += 250;
        form.Timer1Timer();
        QCOMPARE(rig.tone.prepares, 1);
        QCOMPARE(rig.tone.preparedHz, 880u);
        QCOMPARE(rig.tone.preparedIn.count(), 750);
        QVERIFY(!form.AlarmOn);
        rig.clock.set(7, 30, 0);
        form.Timer1Timer();
        QVERIFY(form.AlarmOn);
        // A tone that goes on to ring is used up, not called off, so the count of unprepare()
        // calls must stay at zero.
        QCOMPARE(rig.tone.unprepares, 0);
        rig.tray->click();
        // The stop arrives some time after the click, so it is polled for; exactly one is expected
        // for the one ringing.
        QTRY_COMPARE(rig.tone.stops, 1);

        // The second after 23:59:59 is 0:00:00 of the next day, so finding the Midnight entry
        // needs the time of day to wrap.
        rig.clock.set(23, 59, 59);
        form.Timer1Timer();
        QCOMPARE(rig.tone.prepares, 2);
        // Midnight no longer follows in the next second, so the tone readied for it has to be
        // called off.
        rig.clock.set(12, 0, 0);
        form.Timer1Timer();
        QCOMPARE(rig.tone.unprepares, 1);

        // At 7:59:59 nothing is due at 8:00:00 yet. The entry added next must ready the tone at
        // once, without another tick, since the next tick would already be the alarm's own second.
        rig.clock.set(7, 59, 59);
        form.Timer1Timer();
        form.AlarmView->addAlarm("8:00:00", "New");
        QCOMPARE(rig.tone.prepares, 3);
        // The new list lacks 8:00:00, which calls the tone off; its 7:30:00 entry is not the next
        // second, so nothing is readied in its place.
        form.AlarmView->setLines({ "7:30:00=Wake" });
        QCOMPARE(rig.tone.unprepares, 2);
        QCOMPARE(rig.tone.prepares, 3);
    }

    // A tick that comes late (the program was stopped, the machine swapped) rings what the
    // seconds it missed were due to ring, the latest of them, as if each had had its tick; after
    // more than five minutes (a suspend, a clock set forward) it only names them on stderr.
    void lateTickMakesUpForTheSecondsItMissed_data()
    {
        QTest::addColumn<QTime>("last");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("rings");
        QTest::addColumn<QString>("named");
        // Both 7:30:00 and 7:30:03 fall into the gap; only the later one, Cake, rings, and nothing
        // is written to stderr.
        QTest::newRow("a stall of 4 s") << QTime(7, 29, 59) << QTime(7, 30, 4) << "Cake"
                                        << "";
        QTest::newRow("one second missed") << QTime(7, 29, 59) << QTime(7, 30, 1) << "Tea"
                                           << "";
        // From 7:25:01 to 7:30:01 is exactly 300 seconds, which still rings; the row below, at 301
        // seconds, is the first that does not.
        QTest::newRow("five minutes") << QTime(7, 25, 1) << QTime(7, 30, 1) << "Tea"
                                      << "";
        QTest::newRow("five minutes and a second") << QTime(7, 25, 0) << QTime(7, 30, 1) << ""
                                                   << "7:30:00=Tea";
        // Three hours is past the limit, so both entries are named in one line, in the order they
        // were due.
        QTest::newRow("a suspend") << QTime(6, 0, 0) << QTime(9, 0, 0) << ""
                                   << "7:30:00=Tea, 7:30:03=Cake";
        // Going backwards is not a gap to make up for: nothing rings and nothing is named,
        // although both alarms lie between the two times.
        QTest::newRow("the clock set back") << QTime(7, 30, 5) << QTime(7, 29, 58) << ""
                                            << "";
    }
    void lateTickMakesUpForTheSecondsItMissed()
    {
        QFETCH(QTime, last);
        QFETCH(QTime, now);
        QFETCH(QString, rings);
        QFETCH(QString, named);
        FormRig rig;
        rig.alarms("7:30:00=Tea\r\n7:30:03=Cake\r\n");
        // The clock is set before the start as well, so that the start and the first tick fall on
        // the same second and no time is missed between them.
        rig.clock.set(last.hour(), last.minute(), last.second());
        TForm1& form = rig.start();
        // This tick fixes the second from which the next one counts what it missed.
        form.Timer1Timer();
        QVERIFY(!form.AlarmOn);
        rig.clock.set(now.hour(), now.minute(), now.second());
        form.Timer1Timer();
        QCOMPARE(form.CurTime->text(), now.toString(QStringLiteral("H:mm:ss")));
        // The column with the expected text doubles as the flag: an empty text means that no alarm
        // may be on.
        QCOMPARE(form.AlarmOn, !rings.isEmpty());
        QCOMPARE(QString::fromStdString(form.LastAlarmText), rings);
        QCOMPARE(rig.tray->iconIndex(), rings.isEmpty() ? 0 : 1);
        if (named.isEmpty()) {
            QCOMPARE(rig.said, std::vector<std::string> {});
        } else {
            // All missed alarms share one line. Only its end is compared, which leaves the wording
            // before "did not ring" free.
            QCOMPARE(rig.said.size(), std::size_t(1));
            QVERIFY2(
                rig.said[0].ends_with("did not ring: " + named.toStdString()), rig.said[0].c_str());
        }
        // The next tick on time makes up for nothing more.
        rig.tray->click();
        // None of the rows has an alarm one second after its "now", so a ring here could only be a
        // missed alarm made up for twice.
        rig.clock.set(now.addSecs(1).hour(), now.addSecs(1).minute(), now.addSecs(1).second());
        form.Timer1Timer();
        QVERIFY(!form.AlarmOn);
        QCOMPARE(rig.said.size(), named.isEmpty() ? 0U : 1U);
        QTRY_VERIFY(!form.ringing());
    }

    // A start that holds up the first tick (a huge alarms file, a slow disk) is a stall like
    // any other: the first tick rings what the seconds since the clock's timer started were due
    // to ring.
    void aSlowStartIsAStallToo()
    {
        FormRig rig;
        rig.alarms("7:30:02=During the start\r\n");
        TForm1& form = rig.start();
        // The rig's clock stood at 7:30:00 during the start, so the first tick finds a gap of four
        // seconds and 7:30:02 inside it, though no earlier tick has run.
        rig.clock.set(7, 30, 4);
        form.Timer1Timer();
        QVERIFY(form.AlarmOn);
        QCOMPARE(form.LastAlarmText, std::string("During the start"));
        rig.tray->click();
        QTRY_VERIFY(!form.ringing());
    }

    // A missed midnight moves the calendar as its own tick would have.
    void lateTickMovesTheCalendarOverAMissedMidnight()
    {
        FormRig rig;
        TForm1& form = rig.start();
        // The whole time is assigned because set() stays within one day. The epoch counts must fit
        // each other as well: 2,000 ms before midnight here and 3,000 ms after it below make a gap
        // of 5 seconds, which counts as a stall and not as a suspend.
        rig.clock.t = { 2031, 3, 3, 23, 59, 58, 0, 1'930'000'000'000 - 2'000 };
        form.Timer1Timer();
        rig.clock.t = { 2031, 3, 4, 0, 0, 3, 0, 1'930'000'000'000 + 3'000 };
        form.Timer1Timer();
        QCOMPARE(form.MonthCalendar1->selectedDate(), QDate(2031, 3, 4));
    }

    // Two windows live side by side, so a ring or a banner step kept in anything global would show
    // up in the other one.
    void windowsKeepTheirOwnState()
    {
        FormRig ringing;
        ringing.alarms("7:30:00=Wake\r\n");
        FormRig quiet;
        quiet.ini("[Settings]\r\nLastMessage=Quiet one\r\n");
        TForm1& first = ringing.start();
        TForm1& second = quiet.start();
        // Only the second window's banner is moved on, and only the first window's clock ticks;
        // the checks below look for either effect crossing over.
        second.StringTimerTimer();
        first.Timer1Timer();
        QVERIFY(first.AlarmOn);
        QVERIFY(!second.AlarmOn);
        QCOMPARE(second.LastAlarmText, std::string());
        QCOMPARE(second.LastMessage, std::string("Quiet one"));
        QCOMPARE(first.BannerPos, 0);
        QCOMPARE(second.BannerPos, 1);
        // Acknowledges the alarm so that the first window does not go into its destruction with
        // the alarm still on.
        first.TrayIcon1Click();
    }

    void localeChangeRereadsTheTimeSettings()
    {
        FormRig rig;
        rig.alarms("7:30:00=Old form\r\n");
        TForm1& form = rig.start();
        rig.clock.set(19, 30, 0);
        // The window gets its settings through a callback that reads this member when called.
        // Changing it after the start shows that the window holds on to what it read until it is
        // told of a locale change.
        rig.settings = vexo::TimeSettings {}; // 12-hour, "am"/"pm"
        form.Timer1Timer();
        QCOMPARE(form.CurTime->text(), QStringLiteral("19:30:00"));
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&form, &change);
        form.Timer1Timer();
        QCOMPARE(form.CurTime->text(), QStringLiteral("7:30:00 pm"));
        // The clock's text is now "7:30:00 pm", which is not the entry's "7:30:00": alarms are
        // matched by the text as displayed.
        QVERIFY(!form.AlarmOn);
    }

    void midnightMovesTheCalendarOnlyForItsExactText_data()
    {
        QTest::addColumn<bool>("leadingZero");
        QTest::addColumn<bool>("moves");
        // The hour's leading zero turns midnight's text into "00:00:00", which no longer equals
        // "0:00:00", so the calendar stays where it was.
        QTest::newRow("0:00:00") << false << true;
        QTest::newRow("00:00:00") << true << false;
    }
    void midnightMovesTheCalendarOnlyForItsExactText()
    {
        QFETCH(bool, leadingZero);
        QFETCH(bool, moves);
        FormRig rig;
        rig.settings.leadingZero = leadingZero;
        TForm1& form = rig.start();
        const QDate before = form.MonthCalendar1->selectedDate();
        // The jump from 2026 is far beyond the five minutes that are made up for, so a move of the
        // calendar can only come from this tick's own second.
        rig.clock.t = { 2031, 3, 4, 0, 0, 0, 0, 1'930'000'000'000 };
        form.Timer1Timer();
        QCOMPARE(form.MonthCalendar1->selectedDate(), moves ? QDate(2031, 3, 4) : before);
    }

    void addAlarmRefusesPlaceholders_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("added");
        // Exactly three texts are refused: the empty one, a single space and the field's initial
        // "Text". The comparison neither trims nor ignores case, as the three accepted rows show.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one space") << " " << false;
        QTest::newRow("initial text") << "Text" << false;
        QTest::newRow("lower case") << "text" << true;
        QTest::newRow("trailing space") << "Text " << true;
        QTest::newRow("two spaces") << "  " << true;
    }
    void addAlarmRefusesPlaceholders()
    {
        QFETCH(QString, message);
        QFETCH(bool, added);
        FormRig rig;
        // An empty file loads without complaint, while a missing one would put the load error into
        // boxes.messages and spoil the comparisons below.
        rig.alarms("");
        TForm1& form = rig.start();
        form.NewTime->setTime(QTime(7, 5, 9));
        form.NewMessage->setText(message);
        form.Button1Click();
        if (added) {
            QVERIFY(rig.boxes.messages.empty());
            // The entry is built in the clock's own 24-hour form, without a leading zero on the
            // hour but with padded minutes and seconds, so 7:05:09 can match the clock's text
            // later.
            QCOMPARE(linesOf(form.AlarmView->list()), Lines { "7:05:09=" + message.toStdString() });
        } else {
            QCOMPARE(rig.boxes.messages, Lines { "You must write text for message" });
            QVERIFY(form.AlarmView->list().empty());
        }
    }

    // What is pasted into the message field or the grid's editor reaches the alarms file as one
    // line without control characters, while a tab the file already held stays.
    void pastedControlCharactersNeverReachTheFile()
    {
        FormRig rig;
        rig.alarms("7:00:00=a\tb\r\n");
        TForm1& form = rig.start();
        form.show();
        // Qt gives the focus to a widget only in an active window, so without this focusWidget()
        // would not find the editor.
        QApplication::setActiveWindow(&form);
        form.AlarmView->setFocus();
        QLineEdit* editor = nullptr;
        // The grid opens its editor some time after it gets the focus; this waits for a line edit
        // in steps of 10 ms, for about half a second at the most.
        for (int i = 0; i < 50 && !editor; ++i) {
            QTest::qWait(10);
            editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        }
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("a\tb"));
        // Puts the cursor at the end and drops any selection, so that the insertion appends to the
        // entry instead of replacing it.
        editor->end(false);
        // The length of 5 keeps the leading NUL from ending the text. The NUL and the DEL are
        // dropped and the tab becomes a space, so "! ?" is added, while the tab loaded from the
        // file stays.
        editor->insert(QString::fromUtf16(u"\0!\t?\x7f", 5));

        form.NewTime->setTime(QTime(7, 5, 9));
        form.NewMessage->selectAll();
        // Sixteen characters, the NUL among them. The NUL and \x01 vanish, the tab becomes a space
        // and everything from the line feed on is cut off, which leaves "Tea time". It replaces
        // the selected initial text.
        form.NewMessage->insert(QString::fromUtf16(u"Tea\0\ttime\x01\nlater", 16));
        form.Button1Click();
        form.close();
        QCOMPARE(readBytes(rig.path("Alarms.alm")),
            std::string("7:00:00=a\tb! ?\r\n7:05:09=Tea time\r\n"));
    }

    void addFillsSelectedEmptyEntry()
    {
        FormRig rig;
        // The first line is blank, which loads as an empty entry; it is the one selected after the
        // start.
        rig.alarms("\r\n8:00:00=Tea\r\n");
        TForm1& form = rig.start();
        form.NewTime->setTime(QTime(7, 30, 0));
        form.NewMessage->setText(QStringLiteral("Meeting"));
        form.Button1Click();
        // The selected entry is filled by now, so the same alarm is appended at the end:
        // duplicates are allowed and a filled entry is not overwritten.
        form.Button1Click();
        QCOMPARE(linesOf(form.AlarmView->list()),
            (Lines { "7:30:00=Meeting", "8:00:00=Tea", "7:30:00=Meeting" }));
    }

    void closePurgesAndSavesBothFiles()
    {
        FormRig rig;
        // The first, third and fourth entries have no message and are purged. "abc" has no equals
        // sign but stays, and "7:31:00=a=b" is kept whole, its second equals sign included. The
        // lone CR at the end is saved as CR LF.
        rig.alarms("7:30:00=\nabc\n\n=\n7:31:00=a=b\r");
        TForm1& form = rig.start();
        rig.clock.set(7, 30, 0);
        // Rings the entry with the empty message, so the saved LastMessage below is the banner's
        // prefix with nothing after it, and the close has an alarm to turn off.
        form.Timer1Timer();
        form.FormClose();
        QVERIFY(!form.AlarmOn);
        QCOMPARE(readBytes(rig.path("Alarms.alm")), std::string("abc\r\n7:31:00=a=b\r\n"));
        // With no settings file to start from, the keys are written in this fixed order and with
        // their defaults.
        QCOMPARE(readBytes(rig.path("vexo-alarm.INI")),
            std::string("[Settings]\r\nMessage=1\r\nFormTop=10\r\nFormLeft=10\r\nBeepTone=700\r\n"
                        "LastMessage=Vexo alarm      Last message of alarm was: \r\n"));
        QVERIFY(rig.boxes.errors.empty());
    }

    void closingAMinimisedWindowStillSaves()
    {
        FormRig rig;
        rig.alarms("7:30:00=Keep\n");
        TForm1& form = rig.start();
        form.show();
        form.showMinimized();
        // Minimising hides the window only after events have run; closing must save from that
        // hidden state too.
        QTRY_VERIFY(form.isHidden());
        QVERIFY(form.close());
        QCOMPARE(readBytes(rig.path("Alarms.alm")), std::string("7:30:00=Keep\r\n"));
        QVERIFY(readBytes(rig.path("vexo-alarm.INI")).find("BeepTone=700") != std::string::npos);
    }

    // Some window managers leave a minimised window unmapped and no longer marked minimised: the
    // bell's double click brings it back all the same.
    void bellDoubleClickBringsTheWindowBack_data()
    {
        QTest::addColumn<bool>("stillMarkedMinimised");
        QTest::newRow("minimised") << true;
        QTest::newRow("hidden, no longer marked minimised") << false;
    }
    void bellDoubleClickBringsTheWindowBack()
    {
        QFETCH(bool, stillMarkedMinimised);
        FormRig rig;
        rig.alarms("");
        TForm1& form = rig.start();
        form.show();
        form.showMinimized();
        QTRY_VERIFY(form.isHidden());
        // Clears the mark by hand to imitate such a window manager, while the window itself stays
        // hidden.
        if (!stillMarkedMinimised)
            form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
        QCOMPARE(form.isMinimized(), stillMarkedMinimised);
        rig.tray->doubleClick();
        QVERIFY(form.isVisible());
        QVERIFY(!form.isMinimized());
    }

    // A box of the start sequence leaves the bell working, but the window shows only once the
    // start sequence has placed it.
    void bellDoubleClickDuringTheStartBoxShowsNothing()
    {
        FormRig rig;
        rig.ini("[Settings]\r\nFormTop=120\r\nFormLeft=140\r\n");
        // The missing alarms file makes the start show a box, and this runs inside it. rig.tray is
        // read only at that moment; start() stores it before it builds the window, so it is
        // already valid.
        rig.boxes.onMessage = [&] { rig.tray->doubleClick(); };
        TForm1& form = rig.start();
        QCOMPARE(rig.boxes.messages, Lines { "ERROR while load alarms" });
        QVERIFY(form.isHidden());
        form.show();
        // FormLeft is x and FormTop is y, hence (140, 120).
        QCOMPARE(form.pos(), QPoint(140, 120));
    }

    void emptyListSavesZeroBytes()
    {
        FormRig rig;
        TForm1& form = rig.start();
        form.FormClose();
        // readBytes() gives "<missing>" for an absent file, so an empty result also proves that
        // the file was created.
        QCOMPARE(readBytes(rig.path("Alarms.alm")), std::string());
    }

    void failedAlarmsSaveSkipsSettingsSilently()
    {
        FormRig rig;
        rig.alarms("7:30:00=Keep\r\n");
        // The file is made read-only after the start, so that loading it works and only the save
        // is refused to an ordinary user.
        TForm1& form = rig.start();
        ::chmod(rig.path("Alarms.alm").toLocal8Bit().constData(), 0444);
        form.AlarmView->addAlarm("8:00:00", "New");
        form.FormClose();
        QCOMPARE(readBytes(rig.path("Alarms.alm")), std::string("7:30:00=Keep\r\n"));
        // The alarms are saved first; when that fails, the settings are not written at all, and no
        // box tells of it.
        QCOMPARE(readBytes(rig.path("vexo-alarm.INI")), std::string("<missing>"));
        QVERIFY(rig.boxes.messages.empty());
        QVERIFY(rig.boxes.errors.empty());
    }

    void loadSettingsAppliesEachKey_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("beep");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("message");
        // An empty first column writes no settings file, so this row shows the defaults.
        QTest::newRow("no file") << "" << 700 << 10 << 10 << true;
        QTest::newRow("below range") << "[Settings]\nBeepTone=100\n" << 300 << 10 << 10 << true;
        QTest::newRow("above range") << "[Settings]\nBeepTone=5000\n" << 2000 << 10 << 10 << true;
        // Section and key names ignore case. 0x3E8 is 3 * 256 + 14 * 16 + 8 = 1000, and $FFFFFFFF
        // taken as a signed 32-bit number is -1.
        QTest::newRow("hex forms") << "[settings]\nbeeptone=0x3E8\nFormLeft=$FFFFFFFF\n"
                                   << 1000 << 10 << -1 << true;
        // A value that is not a number as a whole counts as absent: "12abc" gives the default 700
        // and not 12, and "false" leaves the box checked.
        QTest::newRow("no number") << "[Settings]\nBeepTone=12abc\nMessage=false\n"
                                   << 700 << 10 << 10 << true;
        // FormLeft is one more than the largest 32-bit integer and falls back to 10 instead of
        // wrapping, while a negative FormTop is taken as it is.
        QTest::newRow("flags and edges")
            << "[SETTINGS]\r\nMessage=0\r\nFormTop=-20\r\nFormLeft=2147483648\r\n"
            << 700 << -20 << 10 << false;
    }
    void loadSettingsAppliesEachKey()
    {
        QFETCH(QString, ini);
        QFETCH(int, beep);
        QFETCH(int, top);
        QFETCH(int, left);
        QFETCH(bool, message);
        FormRig rig;
        if (!ini.isEmpty())
            rig.ini(ini.toStdString());
        TForm1& form = rig.start();
        QCOMPARE(form.BeepTone->GetValue(), beep);
        QCOMPARE(form.y(), top);
        QCOMPARE(form.x(), left);
        QCOMPARE(form.CheckBox1->isChecked(), message);
    }

    void settingsSurviveARestart()
    {
        FormRig rig;
        // Any spaces around LastMessage are lost on reading. Message=2 counts as checked and is
        // written back as 1.
        rig.ini("[Settings]\r\nMessage=2\r\nLastMessage=  Hello there  \r\n");
        {
            TForm1& form = rig.start();
            QCOMPARE(form.LastMessage, std::string("Hello there"));
            // Typing does not clamp: 2500 is saved as it stands and cut to 2000 only when the next
            // start reads it.
            form.BeepTone->lineEdit()->setText(QStringLiteral("2500"));
            form.move(33, 44);
            form.FormClose();
        }
        // Keys already in the file keep their places; missing ones are appended in the order of a
        // fresh file.
        QCOMPARE(readBytes(rig.path("vexo-alarm.INI")),
            std::string("[Settings]\r\nMessage=1\r\nLastMessage=Hello there\r\nFormTop=44\r\n"
                        "FormLeft=33\r\nBeepTone=2500\r\n"));
        // start() builds the new window before it replaces the old one, so the old one is removed
        // first to keep the two from overlapping.
        rig.form.reset();
        TForm1& again = rig.start();
        QCOMPARE(again.BeepTone->GetValue(), 2000);
    }

    void perUserFilesAreReadFirstAndWrittenOnlyThere()
    {
        FormRig rig;
        const std::string shippedAlarms = "7:30:00=Shipped\r\n";
        const std::string shippedIni = "[Settings]\r\nBeepTone=900\r\n";
        rig.alarms(shippedAlarms);
        rig.ini(shippedIni);
        // This folder does not exist yet. The start therefore falls back to the shipped files, and
        // the save has to create the whole path.
        rig.userFolder = rig.path("home/.local/share/vexo-alarm").toStdString();
        const QString own = rig.path("home/.local/share/vexo-alarm/");
        {
            TForm1& form = rig.start();
            QVERIFY(rig.boxes.messages.empty());
            QCOMPARE(linesOf(form.AlarmView->list()), Lines { "7:30:00=Shipped" });
            QCOMPARE(form.BeepTone->GetValue(), 900);
            form.AlarmView->addAlarm("8:00:00", "Mine");
            form.FormClose();
        }
        QCOMPARE(readBytes(own + "Alarms.alm"), std::string("7:30:00=Shipped\r\n8:00:00=Mine\r\n"));
        // BeepTone comes first because the user's file continues from the shipped settings; a file
        // begun from nothing would start with Message.
        QCOMPARE(readBytes(own + "vexo-alarm.INI"),
            std::string("[Settings]\r\nBeepTone=900\r\nMessage=1\r\nFormTop=10\r\n"
                        "FormLeft=10\r\nLastMessage=\r\n"));
        QCOMPARE(readBytes(rig.path("Alarms.alm")), shippedAlarms);
        QCOMPARE(readBytes(rig.path("vexo-alarm.INI")), shippedIni);

        // The next start reads the user's own files, not the administrator's.
        rig.form.reset();
        writeBytes(own + "vexo-alarm.INI", "[Settings]\r\nBeepTone=1500\r\n");
        TForm1& again = rig.start();
        QCOMPARE(linesOf(again.AlarmView->list()), (Lines { "7:30:00=Shipped", "8:00:00=Mine" }));
        QCOMPARE(again.BeepTone->GetValue(), 1500);
    }

    // Positions at the ends of the integer range are kept as the file holds them, while the
    // window stands at the nearest place whose rectangle Qt can compute without overflow.
    void extremePositionsAreKeptWithoutOverflow_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("largest") << 2147483647 << 2147483647 << QPoint(32767, 32767);
        // Written as a subtraction because 2147483648 does not fit an int, so negating it would
        // not give an int constant. Each axis is limited by itself to -32767 to 32767; FormLeft
        // decides x and FormTop decides y.
        QTest::newRow("smallest") << -2147483647 - 1 << -2147483647 - 1 << QPoint(-32767, -32767);
        QTest::newRow("mixed") << -2147483647 - 1 << 2147483000 << QPoint(32767, -32767);
        QTest::newRow("off the screen") << -20 << 5000 << QPoint(5000, -20);
    }
    void extremePositionsAreKeptWithoutOverflow()
    {
        QFETCH(int, top);
        QFETCH(int, left);
        QFETCH(QPoint, placed);
        FormRig rig;
        rig.ini("[Settings]\r\nFormTop=" + std::to_string(top)
            + "\r\nFormLeft=" + std::to_string(left) + "\r\n");
        TForm1& form = rig.start();
        form.show();
        // Opening the panes resizes the window where it stands.
        form.Button2->click();
        QCOMPARE(form.pos(), placed);
        // Top() and Left() give the numbers from the file and not the place where the window
        // stands, and closing writes them back unchanged.
        QCOMPARE(form.Top(), top);
        QCOMPARE(form.Left(), left);
        form.close();
        const std::string ini = readBytes(rig.path("vexo-alarm.INI"));
        QVERIFY2(ini.find("FormTop=" + std::to_string(top) + "\r\nFormLeft=" + std::to_string(left)
                     + "\r\n")
                != std::string::npos,
            ini.c_str());

        // Once the window moves, its own position is the one kept.
        rig.form.reset();
        TForm1& again = rig.start();
        // The target differs from the limited place by one on both axes, so it counts as a real
        // move and the extreme numbers are given up.
        again.move(placed - QPoint(1, 1));
        QCOMPARE(again.Top(), placed.y() - 1);
        QCOMPARE(again.Left(), placed.x() - 1);
    }

    void defaultButtonResetsTheBeepTone()
    {
        FormRig rig;
        rig.ini("[Settings]\r\nBeepTone=1234\r\n");
        TForm1& form = rig.start();
        QCOMPARE(form.BeepTone->GetValue(), 1234);
        form.Button3->click();
        QCOMPARE(form.BeepTone->lineEdit()->text(), QStringLiteral("700"));
    }

    void bannerScrollsTheLoadedMessage()
    {
        FormRig rig;
        // The message has 26 characters, more than the banner shows at once. The first step shows
        // the first 20, up to "j"; after the third the text starts one character later and has
        // grown to 22, up to "m".
        rig.ini("[Settings]\r\nLastMessage=0123456789abcdefghijklmnop\r\n");
        TForm1& form = rig.start();
        form.StringTimerTimer();
        QCOMPARE(form.Panel2->caption(), QStringLiteral("0123456789abcdefghij"));
        QCOMPARE(form.BannerPos, 1);
        form.StringTimerTimer();
        form.StringTimerTimer();
        QCOMPARE(form.Panel2->caption(), QStringLiteral("123456789abcdefghijklm"));
    }

    void runEntryAtStart_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("access");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("writes");
        QTest::newRow("absent") << false << true << false << 0;
        // An entry that is found is rewritten with the path of the running program, which is the
        // one write counted; without access it is neither shown as set nor touched.
        QTest::newRow("present") << true << true << true << 1;
        QTest::newRow("present, no access") << true << false << false << 0;
    }
    void runEntryAtStart()
    {
        QFETCH(bool, present);
        QFETCH(bool, access);
        QFETCH(bool, checked);
        QFETCH(int, writes);
        FormRig rig;
        // Keeps the load error out of boxes.messages, so the check at the end shows that a refused
        // registry is passed over without a box.
        rig.alarms("");
        rig.runKey.fullAccess = access;
        if (present)
            rig.runKey.values["Vexo alarm"] = "C:\\old\\path.exe";
        TForm1& form = rig.start();
        QCOMPARE(form.CheckBox2->isChecked(), checked);
        QCOMPARE(rig.runKey.writes, writes);
        if (checked)
            QCOMPARE(rig.runKey.values["Vexo alarm"], "\"" + rig.exe() + "\"");
        QVERIFY(rig.boxes.messages.empty());
        QVERIFY(!form.isVisible());
    }

    void runEntryFollowsTheCheckBox()
    {
        FormRig rig;
        rig.alarms("");
        // The entry has to be stored even though the key itself is marked as not there at the
        // start.
        rig.runKey.exists = false;
        TForm1& form = rig.start();
        form.CheckBox2->click();
        QCOMPARE(rig.runKey.values["Vexo alarm"], "\"" + rig.exe() + "\"");
        form.CheckBox2->click();
        QVERIFY(rig.runKey.values.empty());
        rig.runKey.writeFails = true;
        form.CheckBox2->click();
        QCOMPARE(rig.boxes.messages, Lines { "Cann't write to registry" });
        // A failed write is reported, but the box keeps the state the user clicked and does not
        // jump back.
        QVERIFY(form.CheckBox2->isChecked());
    }

    void tabStopsOncePerControlBothWays()
    {
        FormRig rig;
        rig.alarms("7:30:00=Meeting\r\n");
        TForm1& form = rig.start();
        form.show();
        QApplication::setActiveWindow(&form);
        const std::vector<std::pair<QWidget*, QString>> controls { { form.AlarmView, "AlarmView" },
            { form.NewTime, "NewTime" }, { form.NewMessage, "NewMessage" },
            { form.Button1, "Button1" }, { form.Button2, "Button2" },
            { form.CheckBox2, "CheckBox2" }, { form.BeepTone, "BeepTone" },
            { form.Button3, "Button3" } };
        // Names the control that holds the focus, also when the focus is on a widget inside it,
        // such as the grid's editor or the spin box's line edit. For anything else it gives the
        // class name, so that a failed comparison tells where the focus went.
        const auto stop = [&] {
            QWidget* focus = QApplication::focusWidget();
            for (const auto& [control, name] : controls)
                if (control == focus || control->isAncestorOf(focus))
                    return name;
            return focus ? QString::fromLatin1(focus->metaObject()->className()) : QString();
        };
        // Sends each key to the widget that has the focus at that moment, as a keyboard would, and
        // lists the stop after every step. Backtab carries Shift because that is how Qt delivers
        // Shift+Tab.
        const auto walk = [&](Qt::Key key, int steps) {
            QStringList stops;
            for (int i = 0; i < steps; ++i) {
                QTest::keyClick(QApplication::focusWidget(), key,
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                stops << stop();
            }
            return stops;
        };
        QTRY_COMPARE(stop(), QStringLiteral("AlarmView"));
        // With the panes closed, only the grid and the button that opens them take part.
        QCOMPARE(walk(Qt::Key_Tab, 2), (QStringList { "Button2", "AlarmView" }));
        QCOMPARE(walk(Qt::Key_Backtab, 2), (QStringList { "Button2", "AlarmView" }));

        form.Button2Click();
        // Eight steps over eight controls must end where they began; a control that stopped twice
        // would shift the rest of the list.
        QCOMPARE(walk(Qt::Key_Tab, 8),
            (QStringList { "NewTime", "NewMessage", "Button1", "Button2", "CheckBox2", "BeepTone",
                "Button3", "AlarmView" }));
        QCOMPARE(walk(Qt::Key_Backtab, 8),
            (QStringList { "Button3", "BeepTone", "CheckBox2", "Button2", "Button1", "NewMessage",
                "NewTime", "AlarmView" }));

        // Inside the time picker Left and Right move between its sections, at its ends they stay.
        walk(Qt::Key_Tab, 1);
        QCOMPARE(form.NewTime->currentSectionIndex(), 0);
        QTest::keyClick(form.NewTime, Qt::Key_Right);
        QCOMPARE(form.NewTime->currentSection(), QDateTimeEdit::MinuteSection);
        // The first press reaches the seconds, the last section, and the second one must leave it
        // there.
        QTest::keyClick(form.NewTime, Qt::Key_Right);
        QTest::keyClick(form.NewTime, Qt::Key_Right);
        QCOMPARE(form.NewTime->currentSection(), QDateTimeEdit::SecondSection);
        // Up changes only the current section: the seconds go from the initial 8 to 9.
        QTest::keyClick(form.NewTime, Qt::Key_Up);
        QCOMPARE(form.NewTime->time(), QTime(15, 53, 9));
        QTest::keyClick(form.NewTime, Qt::Key_Left);
        QTest::keyClick(form.NewTime, Qt::Key_Left);
        QTest::keyClick(form.NewTime, Qt::Key_Left);
        QCOMPARE(form.NewTime->currentSection(), QDateTimeEdit::HourSection);
        // Tab leaves the picker from its first section in one step; it does not walk through the
        // sections as Left and Right do.
        QCOMPARE(walk(Qt::Key_Tab, 1), QStringList { "NewMessage" });
    }

    void sessionCheckpointSavesBothFilesAndKeepsRunning()
    {
        FormRig rig;
        rig.alarms("");
        rig.ini("[Settings]\r\nBeepTone=900\r\n");
        TForm1& form = rig.start();
        form.show();
        followSession(*qApp, form);
        // The bare "=" stands for an entry still being filled in: it must be left out of the file
        // but stay in the window's list.
        form.AlarmView->setLines({ "7:30:00=Tea", "=", "8:00:00=Walk" });
        form.BeepTone->SetValue(1200);
        // The application creates its session manager itself, as its child. Emitting the request
        // by hand then plays the desktop's part.
        auto* manager = qApp->findChild<QSessionManager*>();
        QVERIFY(manager);
        emit qApp->commitDataRequest(*manager);
        QCOMPARE(readBytes(rig.path("Alarms.alm")), std::string("7:30:00=Tea\r\n8:00:00=Walk\r\n"));
        QVERIFY(
            readBytes(rig.path("vexo-alarm.INI")).find("BeepTone=1200\r\n") != std::string::npos);
        // The window goes on as it was, the entry being filled in included.
        QVERIFY(form.isVisible());
        QVERIFY(running(form.Timer1));
        QCOMPARE(form.AlarmView->list().size(), std::size_t(3));
        QVERIFY(rig.boxes.errors.empty());
    }

    void handlerExceptionShowsTheErrorBox()
    {
        FormRig rig;
        rig.alarms("");
        TForm1& form = rig.start();
        form.show();
        form.AlarmView->setFocus();
        // Deleting from an empty list throws inside the key handler. The exception has to be
        // caught and shown before it reaches Qt's event handling, which does not support
        // exceptions passing through it.
        QTest::keyClick(form.AlarmView, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(rig.boxes.errors, Lines { "List index out of bounds (0)" });
        QVERIFY(form.AlarmView->list().empty());
    }
};

// The class is declared in a .cpp file, so the generated .moc has to be included after it;
// otherwise its meta-object code would be missing at link time.
QTEST_MAIN(FormTest)
#include "form_test.moc"
