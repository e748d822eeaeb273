// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/alarm_clock.h"
#include "app/clock_field.h"
#include "app/pane_toggle.h"
#include "app/window_placement.h"
#include "engine/alarm_list.h"
#include "engine/clock.h"
#include "engine/time_text.h"
#include "files/stderr_line.h"
#include "platform/tone.h"
#include "settings/file_keeper.h"
#include "settings/run_entry.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AlarmGrid;
class MessageBoxes;
class BannerPanel;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScreen;
class MonthCalendar;
class WallTimer;
class TCSpinEdit;
class TimePicker;
class TrayIcon;

// What the window needs of the machine; the program entry passes the real services, tests pass
// fakes.
struct FormServices {
    const vexo::Clock* clock = nullptr;
    vexo::ToneGenerator* tone = nullptr;
    // Every box the window or its grid shows; must outlive the window.
    MessageBoxes* boxes = nullptr;
    std::unique_ptr<TrayIcon> tray;
    vexo::RunRegistryFactory registry;
    std::string executablePath;
    // Where this user's files live when the executable's folder is not writable for them; empty
    // keeps both files beside the executable.
    std::string userFilesFolder;
    // Where the files live and where a user starts from, by the machine's rule; when set, it
    // stands in for userFilesFolder.
    std::optional<vexo::FilePlaces> filePlaces;
    // What the window sleeps on while hidden; without it, the timers run while hidden too.
    std::unique_ptr<WallSleep> sleep;
    // Reads the regional time settings; asked at start and after a locale change.
    std::function<vexo::TimeSettings()> timeSettings;
    // Says one line on stderr: alarms passed over after a long gap of the clock.
    std::function<void(std::string_view)> say = vexo::stderrLine;
    // The compositor places the window (a Wayland session): the position read at start is
    // written back as it was, since the window's own is not the user's choice, or not known.
    bool compositorPlacesWindow = false;
};

// Thrown when the notification area refuses the icon while the window is built.
class TrayIconError : public std::runtime_error {
public:
    TrayIconError();
};

class TForm1 : public QWidget {
    Q_OBJECT
    // First of all: the window's state below lives in it.
    std::unique_ptr<AlarmClock> m_core;

public:
    // Builds the window (timers running, icon added), then runs FormCreate. Throws when the
    // window cannot be built.
    explicit TForm1(FormServices services);
    ~TForm1() override;

    WallTimer* Timer1 = nullptr;
    QFrame* Panel1 = nullptr;
    MonthCalendar* MonthCalendar1 = nullptr;
    QLabel* Label1 = nullptr;
    ClockField* CurTime = nullptr;
    AlarmGrid* AlarmView = nullptr;
    QLabel* Label2 = nullptr;
    TrayIcon* TrayIcon1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    TimePicker* NewTime = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* NewMessage = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button1 = nullptr;
    PaneToggle* Button2 = nullptr;
    BannerPanel* Panel2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    WallTimer* StringTimer = nullptr;
    TCSpinEdit* BeepTone = nullptr;
    QPushButton* Button3 = nullptr;
    QLabel* Label5 = nullptr;

    // The window's state between events: whether the alarm rings, the banner's scroll position,
    // the message of the alarm that rang last and the banner text made from it.
    bool& AlarmOn;
    std::int32_t& BannerPos;
    std::string& LastAlarmText;
    std::string& LastMessage;

    void Timer1Timer();
    void TrayIcon1Click();
    void Alarm();
    void FormCreate();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void CheckBox2Click();
    void StringTimerTimer();
    void Button3Click();

    void LoadSettings();
    void SaveSettings(vexo::ProfileFile& ini);
    // A session checkpoint: both files are saved as a close would save them, and the window
    // stays as it is.
    void saveCheckpoint();
    // The display has gone under the program: the close's save, without the window, which can no
    // longer be hidden. False when the display still answers, or the window was closed already.
    bool closeWithoutDisplay();
    void ProbeRunEntry();

    // Where the alarms file and the settings file are read and written.
    const vexo::FilePlaces& files() const { return m_files.places(); }
    // Top and Left of the window in screen pixels, as the settings file holds them (on a scaled
    // screen Qt's own coordinates are smaller by the screen's ratio). A position beyond what the
    // window system can place is kept here while the window stands as near to it as it can.
    int Top() const { return m_placement.position().y(); }
    int Left() const { return m_placement.position().x(); }
    void SetTop(int top) { m_placement.placeAt(QPoint(Left(), top)); }
    void SetLeft(int left) { m_placement.placeAt(QPoint(left, Top())); }
    // The client size that the visible children take up.
    QSize contentSize() const { return m_placement.contentSize(); }
    bool ringing() const { return m_core->ringing(); }
    const vexo::TimeSettings& timeSettings() const { return m_core->timeSettings(); }
    // Shows the window again after it was minimised to the notification area.
    void restoreFromTray();
    // Hidden, the window sleeps until the next second at which the clock tick could ring, ready
    // the sound or move the calendar (then it ticks), or until the clock or zone is set, the
    // settings or the list change, an alarm rings, or the window is shown again.
    bool asleep() const { return m_core->asleep(); }
    // The second (since the Unix epoch) the sleep lasts until.
    std::int64_t wakeSecond() const { return m_core->wakeSecond(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Handler = void (TForm1::*)();
    // Runs a handler as every event runs one: an exception it throws goes to the error box and
    // the event loop goes on.
    void handle(Handler handler);
    // A slot that runs the handler so.
    auto handled(Handler handler);

    // The window and its controls, one builder per pane.
    void buildControls();
    void createWindowFrame();
    void createTimers();
    void createClockPanel();
    void createAlarmList();
    void createNewAlarmPane();
    void createBannerRow();
    void createSettingsPane();
    // Names for assistive technology, the tab order and the first focus.
    void createAccessibility();
    // The alarm clock behind the window, and what it shows.
    static std::unique_ptr<AlarmClock> makeCore(TForm1& form, FormServices& services);
    void followCore();
    void saveFiles(const vexo::AlarmList& lines);
    void fitPanel1();
    void updateTimeFormat();

    FormServices m_services;
    MessageBoxes& m_boxes;
    vexo::FileKeeper m_files;
    std::unique_ptr<TrayIcon> m_tray;
    // The start sequence has run.
    bool m_created = false;
    // Where the window stands and the size it takes.
    WindowPlacement m_placement;
};
