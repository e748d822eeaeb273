// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/alarm_clock.h"

#include "app/text_bytes.h"
#include "app/trace.h"
#include "app/wall_timer.h"
#include "engine/banner.h"
#include "engine/catch_up.h"
#include "engine/tick.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

constexpr int kRingingPassTimeoutMs = 100;

} // namespace

AlarmClock::AlarmClock(const vexo::Clock& clock, vexo::ToneGenerator& tone,
    std::unique_ptr<WallSleep> sleep, Window window)
    : Timer1(new WallTimer(clock, 1000, this))
    , StringTimer(new WallTimer(clock, 500, this))
    , m_clock(clock)
    , m_tone(tone)
    , m_sleep(std::move(sleep))
    , m_window(std::move(window))
{
    if (!m_window.handle)
        m_window.handle = [](const std::function<void()>& handler) { handler(); };
    connect(Timer1, &WallTimer::timeout, this, [this] { handled(&AlarmClock::tick); });
    connect(StringTimer, &WallTimer::timeout, this, [this] { handled(&AlarmClock::bannerTick); });
    // The planned second has come (or the clock was set past it, or the timer came late): the
    // plan ticks it, as the clock's timer would have; after a clock set or a zone change it only
    // plans again.
    if (m_sleep)
        connect(m_sleep.get(), &WallSleep::woke, this, [this] { handled(&AlarmClock::planSleep); });
}

AlarmClock::~AlarmClock() = default;

void AlarmClock::handled(void (AlarmClock::*handler)())
{
    m_window.handle([this, handler] { (this->*handler)(); });
}

void AlarmClock::start()
{
    // The clock's first tick comes at the next second; should the start sequence hold it up past
    // an alarm's second, that tick makes up for it.
    Timer1->start();
    m_coveredSecond = vexo::floorSecond(m_clock.epochMs());
    // The banner's first tick comes after at least its interval, in step with the clock.
    StringTimer->start(StringTimer->interval());
}

void AlarmClock::tick()
{
    const vexo::LocalTime now = m_clock.now();
    const std::int64_t last = m_coveredSecond;
    m_tickSecond = vexo::floorSecond(now.epochMs);
    m_coveredSecond = m_tickSecond;
    const std::string clockText = vexo::timeText(now.hour, now.minute, now.second, m_timeSettings);
    emit clockTextChanged(toQString(clockText));
    Trace::event("tick", clockText);
    std::optional<std::string> message = catchUp(last);
    if (clockText == vexo::kMidnightText)
        emit dateChanged(QDate(now.year, now.month, now.day));
    const int next = (now.hour * 3600 + now.minute * 60 + now.second + 1) % vexo::kSecondsPerDay;
    m_nextClockText = vexo::timeText(next / 3600, next / 60 % 60, next % 60, m_timeSettings);
    if (auto current = vexo::scanAlarms(m_window.list(), clockText))
        message = std::move(current);
    if (message) {
        LastAlarmText = std::move(*message);
        LastMessage = vexo::composeLastMessage(LastAlarmText);
        emit rang(toQString(LastMessage));
        followBanner();
        AlarmOn = true;
        // The tone readied for this second, or for one the tick missed, is this ringing's: its
        // play() follows.
        if (m_toneReadiedFor && *m_toneReadiedFor <= m_tickSecond)
            m_toneReadiedFor.reset();
        // A ringing loop held up by a box that waits for its answer comes round only when the
        // box is answered; the tone must sound now, as after a click it fell silent at once.
        if (m_ringing.active())
            m_tone.play(static_cast<std::uint32_t>(m_window.beepTone()));
    }
    readyTone();
    if (AlarmOn) {
        emit bellIndexChanged(1);
        ring();
    }
}

std::optional<std::string> AlarmClock::catchUp(std::int64_t last)
{
    // Seconds without a tick of their own (the program was stopped, the machine was swapping,
    // the wake from a sleep came late): what they were due to ring rings now, up to a gap of a
    // few minutes; after a longer one (a suspend, a clock set forward) it is only said.
    if (last == INT64_MIN)
        return std::nullopt; // the first tick
    const vexo::Clock& clock = m_clock;
    vexo::MissedSeconds missed = vexo::missedSeconds(last, m_tickSecond, m_window.list(),
        m_timeSettings, [&clock](std::int64_t t) { return clock.at(t); });
    if (missed.midnight)
        emit dateChanged(
            QDate(missed.midnight->year, missed.midnight->month, missed.midnight->day));
    if (!missed.passedOver.empty() && m_window.say)
        m_window.say(vexo::passedOverText(missed));
    return std::move(missed.ring);
}

void AlarmClock::readyTone()
{
    // An alarm due at the next second has its tone readied now, to begin on that second: opening
    // the sound output takes tens of milliseconds, and a start written over the sound already
    // playing races the server, which a busy machine may lose. While an alarm rings, the tone is
    // on already. The index answers without reading the lines; the rare text it takes for a key
    // that no line holds (two keys sharing a 64-bit hash) is called off by that second's tick.
    if (m_tickSecond == INT64_MIN)
        return; // no tick yet
    const std::int64_t due = m_tickSecond + 1;
    const bool mayRing = !AlarmOn && !m_alarmQueued && !m_ringing.active() && !m_closed
        && vexo::alarmMayBeDue(m_window.list(), m_nextClockText);
    // The clock is read again only for a second that may ring: each reading looks at the time
    // zone's file, and the tick has just read it.
    const std::int64_t in = mayRing ? due * 1000 - m_clock.now().epochMs : 0;
    if (mayRing && in > 0) {
        if (m_toneReadiedFor != due) {
            m_tone.prepare(
                static_cast<std::uint32_t>(m_window.readyPitch()), std::chrono::milliseconds(in));
            m_toneReadiedFor = due;
        }
    } else if (m_toneReadiedFor) {
        m_tone.unprepare();
        m_toneReadiedFor.reset();
    }
}

void AlarmClock::bellClicked()
{
    Trace::event("tray-click");
    AlarmOn = false;
    emit bellIndexChanged(0);
    // Silence now: the ringing loop may be held up under a box that waits for its answer, and
    // would stop the tone only when the box is answered.
    if (m_ringing.active())
        m_tone.stop();
    planSleep();
}

void AlarmClock::ring()
{
    // A loop run inside the clock tick would hold Qt's timer for the tick itself, and the clock
    // would stop while it rings; so the loop runs from a queued call right after the tick.
    if (m_ringing.active() || m_alarmQueued)
        return;
    m_alarmQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { handled(&AlarmClock::runRingingLoop); }, Qt::QueuedConnection);
}

void AlarmClock::runRingingLoop()
{
    m_alarmQueued = false;
    Trace::event("ring-start");
    RingingPassTrace passes;
    // A pass waits for the next event, or at the latest for this timer: the thread sleeps while
    // nothing happens, and the alarm flag and the pitch are still asked a few times a second.
    QTimer wake;
    wake.start(kRingingPassTimeoutMs);
    m_ringing.run({
        .alarmOn = [this] { return AlarmOn && !m_closed; },
        .beepTone = [this] { return m_window.beepTone(); },
        .play = [this](std::uint32_t hz) { m_tone.play(hz); },
        // The loop itself runs from a posted event, and Qt holds back the events posted before
        // it (paint requests among them) from a nested processEvents; sending the posted events
        // as well keeps the clock, the banner and the icon painted while it rings.
        .processEvents =
            [&] {
                passes.time([] {
                    QCoreApplication::processEvents(
                        QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
                    QCoreApplication::sendPostedEvents();
                });
            },
    });
    m_tone.stop();
    passes.report("ring-stop");
    planSleep();
}

void AlarmClock::listChanged()
{
    // Whatever changes the list changes what the sleep waits for, and whether the next second
    // rings.
    if (m_asleep)
        planSleep();
    readyTone();
}

void AlarmClock::setTimeSettings(const vexo::TimeSettings& settings)
{
    m_timeSettings = settings;
    if (m_asleep)
        planSleep();
}

void AlarmClock::windowHidden()
{
    m_hiddenByUser = true;
    planSleep();
}

void AlarmClock::windowShown()
{
    m_hiddenByUser = false;
    planSleep();
}

void AlarmClock::close()
{
    m_closed = true;
    AlarmOn = false;
}

void AlarmClock::stop()
{
    planSleep();
    Timer1->stop();
    StringTimer->stop();
}

void AlarmClock::planSleep()
{
    if (m_closed) {
        // Closing: the timers stop for good, and nothing may tick any more.
        if (m_asleep)
            m_sleep->cancel();
        m_asleep = false;
        return;
    }
    const bool wanted
        = m_sleep && m_hiddenByUser && !AlarmOn && !m_ringing.active() && !m_alarmQueued;
    if (!wanted) {
        if (m_asleep)
            wakeUp();
        return;
    }
    const vexo::LocalTime now = m_clock.now();
    const std::int64_t second = vexo::floorSecond(now.epochMs);
    // Asleep, the planned second has come or gone (the wake came late: a stall, a suspend; or
    // something else woke the window first); awake, this second and any that went by without a
    // tick (the program was stopped, say) have not had theirs. Either way they have it before
    // the sleep passes them.
    const bool tickDue = m_asleep ? second >= m_wakeSecond && second != m_tickSecond
                                  : m_coveredSecond != INT64_MIN && second > m_coveredSecond;
    if (tickDue) {
        if (m_asleep)
            tickAfterSleep();
        else
            tick();
        planSleep();
        return;
    }
    m_agenda.update(m_window.list(), m_timeSettings);
    const vexo::Clock& clock = m_clock;
    const std::int64_t wakeSecond = vexo::nextBusySecond(
        second + 1, m_agenda, [&clock](std::int64_t t) { return clock.at(t); });
    // Just after the second begins, as the clock's timer fires. Where nothing can wake the
    // window, its timers go on.
    if (!m_sleep->sleepUntil(wakeSecond * 1000 + vexo::kTickPhaseMs)) {
        if (m_asleep)
            wakeUp();
        return;
    }
    m_wakeSecond = wakeSecond;
    if (!m_asleep) {
        // Nothing is drawn while hidden: the clock and the banner stop until something is due.
        Timer1->stop();
        StringTimer->stop();
        m_asleep = true;
        m_sleptAtMs = now.epochMs;
        m_sleptAtSteadyMs = m_clock.steadyMs();
    }
    Trace::event("sleep", std::to_string(m_wakeSecond - second));
}

void AlarmClock::tickAfterSleep()
{
    // The seconds before the planned one had nothing due; those from it on that went by (the wake
    // came late: a stall, a suspend) are made up for as after any late tick.
    m_coveredSecond = m_wakeSecond - 1;
    tick();
}

void AlarmClock::wakeUp()
{
    m_sleep->cancel();
    m_asleep = false;
    // The banner moves on by the half-seconds that passed, as its timer would have moved it.
    const vexo::LocalTime now = m_clock.now();
    const std::int64_t ticks = vexo::bannerTicksBetween(
        m_sleptAtMs, now.epochMs, m_clock.steadyMs() - m_sleptAtSteadyMs, StringTimer->interval());
    showBanner(vexo::bannerAfter(LastMessage, BannerPos, ticks));
    // The clock shows the second it would show; one that was due and has not ticked yet ticks.
    const std::int64_t second = vexo::floorSecond(now.epochMs);
    if (second >= m_wakeSecond && second != m_tickSecond) {
        tickAfterSleep();
    } else if (second != m_tickSecond) {
        emit clockTextChanged(
            toQString(vexo::timeText(now.hour, now.minute, now.second, m_timeSettings)));
        // The sleep's plan had nothing due up to this second.
        m_coveredSecond = second;
    }
    Timer1->start();
    followBanner();
    Trace::event("wake", std::to_string(ticks));
}

void AlarmClock::bannerTick()
{
    showBanner(vexo::bannerTick(LastMessage, BannerPos));
}

void AlarmClock::showBanner(const vexo::BannerStep& step)
{
    if (step.caption)
        emit bannerCaptionChanged(toQString(*step.caption));
    BannerPos = step.nextPos;
}

void AlarmClock::followBanner()
{
    // A text of six bytes or fewer (before any alarm has fired, say) leaves the caption and the
    // position as they are on every tick: the timer would wake the program twice a second for
    // nothing. It rests until the text changes, and then fires on the same half-seconds it
    // would have fired on.
    const vexo::BannerStep step = vexo::bannerTick(LastMessage, BannerPos);
    const bool rests = !step.caption && step.nextPos == BannerPos;
    if (rests || m_asleep || m_closed)
        StringTimer->stop();
    else if (!StringTimer->isActive())
        StringTimer->start();
}
