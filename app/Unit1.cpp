// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "app/accessibility.h"
#include "app/alarm_grid.h"
#include "app/application.h"
#include "app/banner_panel.h"
#include "app/bevel_frame.h"
#include "app/desktop/tray_icon.h"
#include "app/desktop/x11_frame.h"
#include "app/icons.h"
#include "app/message_boxes.h"
#include "app/month_calendar.h"
#include "app/pane_toggle.h"
#include "app/single_line.h"
#include "app/spin_edit.h"
#include "app/text_bytes.h"
#include "app/time_picker.h"
#include "app/tray_minimise.h"
#include "app/wall_timer.h"
#include "app/window_font.h"
#include "engine/grid_state.h"
#include "files/stderr_line.h"
#include "settings/profile_file.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>

// Builds the alarm window and joins it to the AlarmClock core, which owns the timers and the
// ringing state. Core signals update the clock field, calendar, banner and tray icon, while list
// changes and most user actions flow back to the core or into the controls. Handlers connected
// through handled() share one error path that ends in the message boxes. Construction has a fixed
// order: core, controls, timers, tray icon, signal connections, then FormCreate, which loads the
// files. Closing marks the core closed before the alarms and settings are saved; a checkpoint
// saves both without closing.
TrayIconError::TrayIconError()
    : std::runtime_error(
        "Error reading TrayIcon1.Visible: Cannot Create System Shell Notification Icon")
{
}

namespace {

constexpr std::string_view kSection = "Settings";
// Serves both as the fallback when the settings file has no BeepTone and as the value behind the
// Default button, so the two stay equal.
constexpr int kDefaultBeepTone = 700;
template <typename Widget> Widget* place(Widget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The size is measured with the font inherited from the parent, so windowFont() must be set on the
// window before the first label is made.
QLabel* label(QWidget* parent, const char* text, int left, int top)
{
    auto* result = new QLabel(QString::fromLatin1(text), parent);
    result->adjustSize();
    result->move(left, top);
    return result;
}

} // namespace

void TForm1::handle(Handler handler)
{
    runHandler(m_boxes, [this, handler] { (this->*handler)(); });
}

// The return type is deduced, so this definition has to stand above the constructor and the
// builders that use it.
auto TForm1::handled(Handler handler)
{
    return [this, handler] { handle(handler); };
}

// Runs as the first member initialiser, before any control exists and before m_boxes is bound. The
// callbacks therefore hold only the form and look up its members when called. The sleep is moved
// out of services here, so the m_services filled afterwards holds none; say is copied.
std::unique_ptr<AlarmClock> TForm1::makeCore(TForm1& form, FormServices& services)
{
    AlarmClock::Window window {
        .list = [&form]() -> const vexo::AlarmList& { return form.AlarmView->list(); },
        .beepTone = [&form] { return form.BeepTone->GetValue(); },
        .readyPitch = [&form] { return form.BeepTone->currentValue(); },
        .handle
        = [&form](const std::function<void()>& handler) { runHandler(form.m_boxes, handler); },
        .say = services.say,
    };
    return std::make_unique<AlarmClock>(
        *services.clock, *services.tone, std::move(services.sleep), std::move(window));
}

// AlarmOn, BannerPos, LastAlarmText and LastMessage are references into the core, which is why
// m_core is declared ahead of them. m_boxes and m_files read m_services, so that must be moved in
// before they are initialised. The clock, tone and boxes pointers are dereferenced without a check
// and must not be null.
TForm1::TForm1(FormServices services)
    : m_core(makeCore(*this, services))
    , AlarmOn(m_core->AlarmOn)
    , BannerPos(m_core->BannerPos)
    , LastAlarmText(m_core->LastAlarmText)
    , LastMessage(m_core->LastMessage)
    , m_services(std::move(services))
    , m_boxes(*m_services.boxes)
    , m_files(m_services.filePlaces
              ? *m_services.filePlaces
              : vexo::FilePlaces(m_services.executablePath, m_services.userFilesFolder))
    , m_placement(*this, m_services.compositorPlacesWindow)
{
    m_boxes.setOwner(this);
    // Has to precede buildControls(), because the time picker takes its format from the core's
    // settings. Without a reader, default settings apply.
    m_core->setTimeSettings(
        m_services.timeSettings ? m_services.timeSettings() : vexo::TimeSettings {});
    buildControls();
    // The components come alive while the window is built: timers first, then the icon.
    m_core->start();
    // m_tray keeps ownership; TrayIcon1 is a plain pointer to the same icon. A null icon counts as
    // a refusal and ends construction with TrayIconError.
    m_tray = std::move(m_services.tray);
    TrayIcon1 = m_tray.get();
    if (!TrayIcon1 || !TrayIcon1->add())
        throw TrayIconError();
    connect(TrayIcon1, &TrayIcon::clicked, this, handled(&TForm1::TrayIcon1Click));
    connect(TrayIcon1, &TrayIcon::restoreRequested, this, handled(&TForm1::restoreFromTray));
    TrayIcon1->setIconIndex(0);
    // Needs TrayIcon1 and AlarmView to exist, and comes before FormCreate so that the alarms
    // loaded there already reach listChanged().
    followCore();
    // A failure inside the start sequence is reported, and the window still comes up.
    handle(&TForm1::FormCreate);
    // LoadSettings writes LastMessage directly, without a tick, so the core must decide here
    // whether that text needs the banner timer or lets it rest.
    m_core->followBanner();
    m_created = true;
    m_placement.applySizingRule();
}

// Defined here, where TrayIcon is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
TForm1::~TForm1() = default;

// The frame comes first because the controls inherit its font, and accessibility comes last
// because it links controls from several panes.
void TForm1::buildControls()
{
    // Before any control exists, so that each one's first accessible object is ours.
    installAccessibility();
    createWindowFrame();
    createTimers();
    createClockPanel();
    createAlarmList();
    createNewAlarmPane();
    createBannerRow();
    createSettingsPane();
    createAccessibility();
}

void TForm1::createWindowFrame()
{
    setWindowTitle(QStringLiteral("Vexo alarm"));
    setWindowIcon(windowBellIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFont(windowFont());
}

void TForm1::createTimers()
{
    // The alarm clock owns them and runs their handlers.
    Timer1 = m_core->Timer1;
    StringTimer = m_core->StringTimer;
}

void TForm1::followCore()
{
    connect(m_core.get(), &AlarmClock::clockTextChanged, CurTime, &ClockField::setTime);
    connect(m_core.get(), &AlarmClock::dateChanged, MonthCalendar1,
        [this](QDate date) { MonthCalendar1->setSelectedDate(date); });
    // The message is set before the announcement, since the banner's accessible name is read from
    // message() and would otherwise still be the previous alarm's.
    connect(m_core.get(), &AlarmClock::rang, Panel2, [this](const QString& lastMessage) {
        Panel2->setMessage(lastMessage);
        Panel2->announce();
    });
    connect(m_core.get(), &AlarmClock::bannerCaptionChanged, Panel2, &BannerPanel::setCaption);
    connect(m_core.get(), &AlarmClock::bellIndexChanged, TrayIcon1,
        [this](int index) { TrayIcon1->setIconIndex(index); });
    // Any change to the rows may alter what the next second rings, so all four model signals lead
    // to the same replanning of the sleep and the readied tone.
    const auto listChanged = [this] { m_core->listChanged(); };
    const QAbstractItemModel* model = AlarmView->model();
    connect(model, &QAbstractItemModel::modelReset, this, listChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, listChanged);
}

void TForm1::createClockPanel()
{
    Panel1 = place(new BevelFrame(this), 192, 8, 193, 196);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    MonthCalendar1 = new MonthCalendar(Panel1);
    MonthCalendar1->setFirstDayOfWeek(QLocale::system().firstDayOfWeek());
    MonthCalendar1->setFocusPolicy(Qt::NoFocus);
    // The core sends a date only when a tick reaches midnight or makes up for a missed one, so the
    // starting date is set here.
    MonthCalendar1->setSelectedDate(QDate::currentDate());
    // Never smaller than one month with week numbers needs.
    const QSize calendarSize = MonthCalendar1->minimumSizeHint().expandedTo(QSize(191, 154));
    MonthCalendar1->setGeometry(1, 41, calendarSize.width(), calendarSize.height());
    Label1 = label(Panel1, "Curret time and date", 41, 1);
    CurTime = place(new ClockField(QStringLiteral("Time"), Panel1), 16, 16, 161, 21);
    CurTime->setEnabled(false);
    fitPanel1();
}

void TForm1::createAlarmList()
{
    AlarmView = place(new AlarmGrid(m_boxes, this), 0, 16, 193, 187);
    AlarmView->setToolTip(QStringLiteral("List of all alarms"));
    Label2 = label(this, "Alarms", 64, 0);
}

void TForm1::createNewAlarmPane()
{
    GroupBox1 = place(new QGroupBox(QStringLiteral("New alarm"), this), 0, 240, 193, 129);
    // An explicit hide keeps the pane closed when the window is shown. Both panes start this way,
    // so the first click on Button2 opens them together.
    GroupBox1->hide();
    NewTime = place(new TimePicker(QTime(15, 53, 8), GroupBox1), 24, 32, 137, 21);
    NewTime->setCalendarPopup(false);
    NewTime->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    updateTimeFormat();
    Label3 = label(GroupBox1, "Time", 72, 16);
    NewMessage = place(new QLineEdit(QStringLiteral("Text"), GroupBox1), 24, 72, 137, 21);
    keepSingleLine(NewMessage);
    Label4 = label(GroupBox1, "Message", 64, 56);
    Button1 = place(new QPushButton(QStringLiteral("Add alarm"), GroupBox1), 48, 96, 75, 25);
    connect(Button1, &QPushButton::clicked, this, handled(&TForm1::Button1Click));
}

void TForm1::createBannerRow()
{
    // The pane toggle and, beside it, the banner with the last alarm message.
    Button2 = place(new PaneToggle(this), 72, 208, 25, 26);
    // The hint is also the button's name for assistive technology, read through
    // PaneToggleAccessible.
    Button2->setToolTip(QStringLiteral("New alarm"));
    connect(Button2, &QPushButton::clicked, this, handled(&TForm1::Button2Click));

    Panel2 = place(new BannerPanel(this), 104, 208, 281, 25);
    QFont bannerFont(windowFont());
    bannerFont.setPixelSize(13);
    bannerFont.setBold(true);
    bannerFont.setUnderline(true);
    Panel2->setFont(bannerFont);
    QPalette bannerPalette = Panel2->palette();
    bannerPalette.setColor(QPalette::WindowText, Qt::red);
    Panel2->setPalette(bannerPalette);
}

void TForm1::createSettingsPane()
{
    GroupBox2 = place(new QGroupBox(QStringLiteral("Settings"), this), 200, 240, 185, 129);
    GroupBox2->hide();
    CheckBox1 = place(new QCheckBox(QStringLiteral("Show message"), GroupBox2), 8, 64, 169, 17);
    // The box stays invisible, but its check mark still carries the "Message" setting from load to
    // save.
    CheckBox1->setVisible(false);
    CheckBox2 = place(
        new QCheckBox(QStringLiteral("Start Vexo alarm with windows"), GroupBox2), 8, 16, 169, 17);
    // Every change of the check mark runs the handler, whether the user or the program made it.
    connect(CheckBox2, &QCheckBox::toggled, this, handled(&TForm1::CheckBox2Click));
    BeepTone = place(new TCSpinEdit(300, 2000, GroupBox2), 8, 48, 89, 22);
    Button3 = place(new QPushButton(QStringLiteral("Default"), GroupBox2), 104, 48, 75, 25);
    connect(Button3, &QPushButton::clicked, this, handled(&TForm1::Button3Click));
    Label5 = label(GroupBox2, "Beep tone", 8, 32);
}

void TForm1::createAccessibility()
{
    // Each label names its field for assistive technology; no caption carries a mnemonic, so no
    // shortcut comes with it.
    Label2->setBuddy(AlarmView);
    AlarmView->setAccessibleName(Label2->text());
    Label3->setBuddy(NewTime);
    Label4->setBuddy(NewMessage);
    Label5->setBuddy(BeepTone);

    // Each call puts its second widget right after its first, so the calls must follow the chain
    // from the list to the Default button.
    setTabOrder(AlarmView, NewTime);
    setTabOrder(NewTime, NewMessage);
    setTabOrder(NewMessage, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, CheckBox2);
    setTabOrder(CheckBox2, BeepTone);
    setTabOrder(BeepTone, Button3);
    Panel2->setFocusPolicy(Qt::NoFocus);
    AlarmView->setFocus(Qt::OtherFocusReason);
}

// QRect's right() and bottom() are inclusive, so one of the two added pixels turns the edge into a
// size and the other is the bevel. With the calendar at (1, 41) and 191 by 154, and nothing
// reaching further, the edges are 191 and 194 and the panel becomes 193 by 196.
void TForm1::fitPanel1()
{
    // The panel is its children's bounding rectangle plus its 1-px bevel.
    const QRect children = Panel1->childrenRect();
    Panel1->resize(children.right() + 2, children.bottom() + 2);
}

// Called when the picker is built and after a locale change, so the picker and the core format
// times by the same settings.
void TForm1::updateTimeFormat()
{
    NewTime->setTimeFormat(m_core->timeSettings());
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_placement.resized();
}

// The timer's own timeout is connected inside the core and does not pass through here; a direct
// call makes an extra tick, outside the error box.
void TForm1::Timer1Timer()
{
    m_core->tick();
}

void TForm1::TrayIcon1Click()
{
    m_core->bellClicked();
}

// Only queues the ringing loop and returns; a call while one is queued or running does nothing.
void TForm1::Alarm()
{
    m_core->ring();
}

void TForm1::StringTimerTimer()
{
    m_core->bannerTick();
}

void TForm1::FormCreate()
{
    AlarmView->setCellWidth(2, 150);
    Button2->setText(QStringLiteral("|\n\\/"));
    // An empty optional means the load failed, which is different from a list without entries. A
    // failure shows a box, and the settings are still loaded afterwards.
    std::optional<vexo::AlarmList> alarms;
    try {
        alarms = m_files.loadAlarms();
    } catch (...) {
        // Out of memory, say: a load that failed all the same, and the list stays empty.
    }
    if (alarms)
        AlarmView->setLines(std::move(*alarms));
    else
        m_boxes.message("ERROR while load alarms");
    LoadSettings();
    ProbeRunEntry();
}

// Marking the core closed comes first: it ends a running ringing loop, and even if saving throws,
// closed() stays true so the close is not run a second time.
void TForm1::FormClose()
{
    m_core->close();
    AlarmView->purge();
    saveFiles(AlarmView->list());
}

// Calls FormClose directly, because handle() would try to show a box. A true result means the
// close was carried out here, even if the save failed.
bool TForm1::closeWithoutDisplay()
{
    // On X11 the connection says whether it broke; Wayland's is not to be asked from here.
    if (m_core->closed()
        || (QGuiApplication::platformName() == QLatin1String("xcb")
            && !X11Frame::connectionBroken()))
        return false;
    try {
        FormClose();
    } catch (...) {
        // No box can be shown: the reason goes where a user at a terminal reads it.
        vexo::stderrLine(errorBoxText(exceptionText(std::current_exception())));
    }
    return true;
}

// Purges a copy and leaves the core open, so ticking, ringing and the grid carry on untouched.
void TForm1::saveCheckpoint()
{
    // The list on screen keeps its empty entries: the user may be filling one in.
    vexo::AlarmList saved = AlarmView->list();
    saved.purge();
    saveFiles(saved);
}

// The settings go through a callback, so their values are taken from the controls when the keeper
// asks for them.
void TForm1::saveFiles(const vexo::AlarmList& lines)
{
    m_files.save(lines, [this](vexo::ProfileFile& ini) { SaveSettings(ini); });
}

void TForm1::LoadSettings()
{
    // The file is read once, in one pass for the five keys.
    const vexo::ProfileSection ini = m_files.loadSettings(
        kSection, { "Message", "FormTop", "FormLeft", "BeepTone", "LastMessage" });
    CheckBox1->setChecked(ini.readBool("Message", true));
    // Each setter combines its new coordinate with the current other one, so the place is right
    // only after both. With 40 and 25 in the file, the window goes first to (old left, 40), then
    // to (25, 40).
    SetTop(ini.readInteger("FormTop", 10));
    SetLeft(ini.readInteger("FormLeft", 10));
    // Must follow both setters, so that the complete loaded position is what gets remembered;
    // where the compositor places windows, that position is written back on save.
    m_placement.rememberLoaded();
    BeepTone->SetValue(ini.readInteger("BeepTone", kDefaultBeepTone));
    // Writes into the core's own string, which the banner ticks scroll. No rang signal is sent, so
    // the panel is given the text by hand and the old alarm is not announced again.
    LastMessage = ini.readString("LastMessage", "");
    Panel2->setMessage(toQString(LastMessage));
}

// Keys and section must match those LoadSettings asks for; a new setting needs an entry in both
// places.
void TForm1::SaveSettings(vexo::ProfileFile& ini)
{
    // The keeper flushes the five keys to the file together once they are written.
    ini.writeBool(kSection, "Message", CheckBox1->isChecked());
    // Differs from Top() and Left() under a compositor that places the window, so those must not
    // be saved in its stead.
    const QPoint saved = m_placement.savedPosition();
    ini.writeInteger(kSection, "FormTop", saved.y());
    ini.writeInteger(kSection, "FormLeft", saved.x());
    ini.writeInteger(kSection, "BeepTone", BeepTone->GetValue());
    ini.writeString(kSection, "LastMessage", LastMessage);
}

// Checking the box emits toggled if it was unchecked, so CheckBox2Click then runs just as after a
// user's click.
void TForm1::ProbeRunEntry()
{
    if (!m_services.registry)
        return;
    vexo::probeRunEntry(m_services.registry, [this] { CheckBox2->setChecked(true); });
}

void TForm1::CheckBox2Click()
{
    if (!m_services.registry)
        return;
    vexo::runEntryClick(m_services.registry, CheckBox2->isChecked(), m_services.executablePath,
        [this](const std::string& text) { m_boxes.message(text); });
}

void TForm1::Button1Click()
{
    const std::string message = toBytes(NewMessage->text());
    if (!vexo::isAcceptableMessage(message)) {
        m_boxes.message("You must write text for message");
        return;
    }
    const QTime time = NewTime->time();
    // The text is made with the same function and settings as the tick's clock text, because an
    // alarm rings when the two match.
    AlarmView->addAlarm(
        vexo::timeText(time.hour(), time.minute(), time.second(), m_core->timeSettings()), message);
}

// Asks isHidden(), the pane's own flag, since isVisible() would also be false whenever the whole
// window is hidden. The sizing rule runs last because the visible children, and so the content
// size, have changed.
void TForm1::Button2Click()
{
    GroupBox1->setVisible(GroupBox1->isHidden());
    GroupBox2->setVisible(GroupBox2->isHidden());
    Button2->setPanesOpen(!GroupBox1->isHidden());
    m_placement.applySizingRule();
}

void TForm1::Button3Click()
{
    BeepTone->SetValue(kDefaultBeepTone);
}

void TForm1::restoreFromTray()
{
    // A box of the start sequence lets the bell's clicks through; the window itself shows only
    // once the start sequence has placed it.
    if (m_created)
        restoreMinimised(*this);
}

// Telling the core ends a sleep: the timers restart and the banner moves on by the half-seconds
// that passed.
void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_placement.shown(*event);
    m_core->windowShown();
}

// A spontaneous hide comes from the window system and does not count; only a hide made by the
// program lets the core stop its timers and sleep.
void TForm1::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimised to the notification area, the window is hidden; a close hides it too, and
    // closeEvent comes first and marks it closed.
    if (!event->spontaneous() && !m_core->closed())
        m_core->windowHidden();
}

// A save that throws is reported through handle() and the window still closes. The core is stopped
// after FormClose, when it is marked closed, so stop() cancels any sleep instead of planning a new
// one.
void TForm1::closeEvent(QCloseEvent* event)
{
    if (!m_core->closed())
        handle(&TForm1::FormClose);
    event->accept();
    m_core->stop();
    QCoreApplication::quit();
}

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        hideWhenMinimised(*this);
    if (event->type() == QEvent::LocaleChange && m_services.timeSettings) {
        // The core goes first because updateTimeFormat() reads the settings back from it; if
        // asleep, the core also plans its wake again by the new format.
        m_core->setTimeSettings(m_services.timeSettings());
        updateTimeFormat();
    }
}
