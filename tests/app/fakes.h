// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Unit1.h"
#include "app/application.h"
#include "app/desktop/tray_icon.h"
#include "app/desktop/wall_sleep.h"
#include "app/message_boxes.h"
#include "app/wall_timer.h"
#include "engine/clock.h"
#include "platform/tone.h"
#include "settings/fake_run_registry.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The milliseconds since the epoch at a time of the fixed clock's day, which it starts at 7:30:00
// of; 24:00:00 is the next day's midnight.
inline std::int64_t fixedDayMs(int hour, int minute, int second, int ms = 0)
{
    return 1'797'000'000'000 + ((hour * 60 + minute) * 60 + second - (7 * 60 + 30) * 60) * 1000LL
        + ms;
}

// A clock that stands still at the time a test sets.
struct FixedClock final : vexo::Clock {
    vexo::LocalTime t { 2026, 12, 15, 7, 30, 0, 0, fixedDayMs(7, 30, 0) };
    vexo::LocalTime now() const override { return t; }
    // Moves to a time of its own day, to the millisecond.
    void setTo(int hour, int minute, int second, int ms)
    {
        set(hour, minute, second);
        t.millisecond = ms;
        t.epochMs = fixedDayMs(hour, minute, second, ms);
    }
    // Moves the time of day, and the epoch's count with it, within the same day.
    void set(int hour, int minute, int second)
    {
        t.epochMs
            += ((hour - t.hour) * 3600 + (minute - t.minute) * 60 + (second - t.second)) * 1000LL;
        t.hour = hour;
        t.minute = minute;
        t.second = second;
    }
};

// A clock that runs with the wall clock, shifted so that it started at a chosen time of day.
struct ShiftedClock final : vexo::Clock {
    // Shifted on the UTC clock, whose days all have 24 hours: a shift across a change of the
    // machine's local offset would land an hour off the time asked for.
    explicit ShiftedClock(QTime start)
    {
        const QDateTime real = QDateTime::currentDateTimeUtc();
        m_offsetMs = real.time().msecsTo(start);
    }
    vexo::LocalTime now() const override
    {
        const QDateTime real = QDateTime::currentDateTimeUtc();
        const QDateTime shifted = real.addMSecs(m_offsetMs);
        const QTime t = shifted.time();
        const QDate d = shifted.date();
        return { d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(),
            real.toMSecsSinceEpoch() + m_offsetMs };
    }
    qint64 m_offsetMs = 0;
};

// A sleep that only remembers what it was asked; a test wakes it.
struct FakeSleep final : WallSleep {
    std::optional<std::int64_t> until;
    int sleeps = 0;
    bool refuse = false; // as a system without timerfd
    bool sleepUntil(std::int64_t epochMs) override
    {
        if (refuse)
            return false;
        until = epochMs;
        ++sleeps;
        return true;
    }
    void cancel() override { until.reset(); }
    void wake() { emit woke(); }
};

// Whether a window's timer is counting.
inline bool running(const WallTimer* timer)
{
    const auto* inner = timer->findChild<QTimer*>();
    return inner && inner->isActive();
}

// Records every pitch it is told, and how often it was stopped and readied.
struct RecordingTone final : vexo::ToneGenerator {
    std::vector<std::uint32_t> tones;
    int stops = 0;
    // Between a play() and the stop() after it.
    bool sounding = false;
    int prepares = 0;
    int unprepares = 0;
    // The pitch and the wait of the last prepare().
    std::uint32_t preparedHz = 0;
    std::chrono::milliseconds preparedIn {};
    void play(std::uint32_t hz) override
    {
        tones.push_back(hz);
        sounding = true;
    }
    void stop() override
    {
        ++stops;
        sounding = false;
    }
    void prepare(std::uint32_t hz, std::chrono::milliseconds in) override
    {
        ++prepares;
        preparedHz = hz;
        preparedIn = in;
    }
    void unprepare() override { ++unprepares; }
};

struct FakeTray final : TrayIcon {
    bool available = true;
    int index = -1;
    int changes = 0;
    bool add() override { return available; }
    void setIconIndex(int i) override
    {
        if (i == index)
            return;
        index = i;
        ++changes;
    }
    int iconIndex() const override { return index; }
    void click() { emit clicked(); }
    void doubleClick() { emit restoreRequested(); }
};

// Answers every box at once and remembers what it said.
struct RecordingBoxes final : MessageBoxes {
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    // Run while a message or an error is shown, as events handled under a real box would.
    std::function<void()> onMessage;
    std::function<void()> onError;
    void message(const std::string& text) override
    {
        messages.push_back(text);
        if (onMessage)
            onMessage();
    }
    void error(const std::string& text) override
    {
        errors.push_back(text);
        if (onError)
            onError();
    }
};

inline vexo::TimeSettings clock24()
{
    vexo::TimeSettings s;
    s.hour24 = true;
    return s;
}

inline void writeBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

inline std::string readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

// A window in its own folder, with every service faked.
struct FormRig {
    QTemporaryDir dir;
    FixedClock clock;
    RecordingTone tone;
    RecordingBoxes boxes;
    vexo::FakeRunKey runKey;
    FakeTray* tray = nullptr;
    FakeSleep* sleep = nullptr;
    std::unique_ptr<TForm1> form;
    vexo::TimeSettings settings = clock24();
    // Where the files go when the executable's folder counts as not writable; empty: beside it.
    std::string userFolder;
    // What the window said on stderr.
    std::vector<std::string> said;
    // The window's clock instead of `clock`, when set.
    const vexo::Clock* otherClock = nullptr;
    // The window's sleep instead of a fake, when set; `sleep` is then null.
    std::unique_ptr<WallSleep> realSleep;

    ~FormRig() { form.reset(); }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    std::string exe() const { return path("vexo-alarm").toStdString(); }
    void alarms(const std::string& bytes) { writeBytes(path("Alarms.alm"), bytes); }
    void ini(const std::string& bytes) { writeBytes(path("vexo-alarm.INI"), bytes); }

    TForm1& start(bool trayAvailable = true)
    {
        FormServices services;
        services.clock = otherClock ? otherClock : &clock;
        services.tone = &tone;
        services.boxes = &boxes;
        auto fakeTray = std::make_unique<FakeTray>();
        fakeTray->available = trayAvailable;
        tray = fakeTray.get();
        services.tray = std::move(fakeTray);
        services.registry = runKey.factory();
        services.executablePath = exe();
        services.userFilesFolder = userFolder;
        services.timeSettings = [this] { return settings; };
        services.say = [this](std::string_view line) { said.emplace_back(line); };
        if (realSleep) {
            services.sleep = std::move(realSleep);
        } else {
            auto fakeSleep = std::make_unique<FakeSleep>();
            sleep = fakeSleep.get();
            services.sleep = std::move(fakeSleep);
        }
        form = std::make_unique<TForm1>(std::move(services));
        return *form;
    }
};
