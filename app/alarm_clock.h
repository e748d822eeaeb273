// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/desktop/wall_sleep.h"
#include "engine/alarm_list.h"
#include "engine/banner.h"
#include "engine/clock.h"
#include "engine/ringing.h"
#include "engine/sleep_plan.h"
#include "engine/time_text.h"
#include "platform/tone.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class WallTimer;

// The alarm clock behind the window: the clock's tick, the banner's, the ringing and the sleep
// while the window is hidden. It tells the window what to show through its signals, and the
// window tells it what the user did; it draws nothing itself.
class AlarmClock : public QObject {
    Q_OBJECT
public:
    // What the clock asks of the window, afresh each time it needs it.
    struct Window {
        std::function<const vexo::AlarmList&()> list;
        // The pitch the ringing sounds, as the field reads it (a field left empty shows what it
        // reads).
        std::function<std::int32_t()> beepTone;
        // The same pitch, without touching the field: for a tone readied ahead of its second.
        std::function<std::int32_t()> readyPitch;
        // Runs one handler of the clock's own events (its timers, the sleep's wake, the ringing
        // loop) as the window runs every handler; by default, as it is.
        std::function<void(const std::function<void()>&)> handle;
        // Says one line on stderr: alarms passed over after a long gap of the clock.
        std::function<void(std::string_view)> say;
    };

    // The sleep may be null: the timers then run while hidden too.
    AlarmClock(const vexo::Clock& clock, vexo::ToneGenerator& tone,
        std::unique_ptr<WallSleep> sleep, Window window);
    ~AlarmClock() override;

    // The state between events: whether the alarm rings, the banner's scroll position, the
    // message of the alarm that rang last and the banner text made from it.
    bool AlarmOn = false;
    std::int32_t BannerPos = 0;
    std::string LastAlarmText;
    std::string LastMessage;

    // The clock's timer and the banner's; the clock starts and stops them.
    WallTimer* const Timer1;
    WallTimer* const StringTimer;

    // The timers come alive; the first tick makes up for a start that outlasts a second.
    void start();
    // The clock tick: the time shown, midnight, the alarms due, the tone readied for the next
    // second.
    void tick();
    void bannerTick();
    // Queues the ringing loop, which runs until the bell is clicked or the window closes.
    void ring();
    void bellClicked();
    // The banner's text changed: its timer runs, or rests while a tick would change nothing.
    void followBanner();
    // The list's alarms changed.
    void listChanged();
    void setTimeSettings(const vexo::TimeSettings& settings);
    // The user hid the window (minimised it to the notification area) or it is shown again.
    void windowHidden();
    void windowShown();
    // Closing: nothing rings or sleeps any more; stop() then ends the timers for good.
    void close();
    void stop();

    bool ringing() const { return m_ringing.active(); }
    bool closed() const { return m_closed; }
    const vexo::TimeSettings& timeSettings() const { return m_timeSettings; }
    // Hidden, the clock sleeps until the next second at which the tick could ring, ready the
    // sound or move the calendar (then it ticks), or until the clock or zone is set, the settings
    // or the list change, an alarm rings, or the window is shown again.
    bool asleep() const { return m_asleep; }
    // The second (since the Unix epoch) the sleep lasts until.
    std::int64_t wakeSecond() const { return m_wakeSecond; }

signals:
    void clockTextChanged(const QString& text);
    // The calendar moves to the day that has begun.
    void dateChanged(QDate date);
    // An alarm rang: the banner takes its new text (LastMessage).
    void rang(const QString& lastMessage);
    void bannerCaptionChanged(const QString& caption);
    // 1: the bell rings; 0: it is quiet.
    void bellIndexChanged(int index);

private:
    void runRingingLoop();
    // Falls asleep, sleeps on with a new plan, or wakes up, as the window's state asks.
    void planSleep();
    void readyTone();
    // What the seconds after `last` and before this tick's were due to ring, if a tick missed
    // them.
    std::optional<std::string> catchUp(std::int64_t last);
    // The tick of the second a sleep was planned to end at, or of a later one.
    void tickAfterSleep();
    void wakeUp();
    void showBanner(const vexo::BannerStep& step);
    void handled(void (AlarmClock::*handler)());

    const vexo::Clock& m_clock;
    vexo::ToneGenerator& m_tone;
    std::unique_ptr<WallSleep> m_sleep;
    Window m_window;
    vexo::TimeSettings m_timeSettings;
    vexo::RingingLoop m_ringing;
    vexo::TickAgenda m_agenda;
    bool m_asleep = false;
    bool m_hiddenByUser = false;
    bool m_alarmQueued = false;
    bool m_closed = false;
    std::int64_t m_wakeSecond = 0;
    // The second the clock tick showed last.
    std::int64_t m_tickSecond = INT64_MIN;
    // The last second that needs no tick any more: it had its own, or a sleep's plan had nothing
    // due in it. A tick after more than the next one makes up for those in between.
    std::int64_t m_coveredSecond = INT64_MIN;
    // The clock text of the second after it, and that second when its alarm's tone is readied.
    std::string m_nextClockText;
    std::optional<std::int64_t> m_toneReadiedFor;
    // When the sleep began, on the wall clock and on a clock no one sets: the banner's missed
    // half-seconds are counted from here.
    std::int64_t m_sleptAtMs = 0;
    std::int64_t m_sleptAtSteadyMs = 0;
};
