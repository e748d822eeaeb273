// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

// What the hidden window sleeps on: a moment of the wall clock. It wakes at that moment however
// the clock gets there, and early when the system clock is set or the time zone changes, since
// either moves the moment at which the next alarm is due. The window works out what to do next.
class WallSleep : public QObject {
    Q_OBJECT
public:
    ~WallSleep() override = default;
    // Sleeps until epochMs (milliseconds since the Unix epoch, wall clock), replacing any sleep.
    // False when the system gives nothing to sleep on, or refuses the moment: then nothing is
    // armed, and nothing will wake the caller.
    virtual bool sleepUntil(std::int64_t epochMs) = 0;
    virtual void cancel() = 0;

signals:
    void woke();
};

// A timerfd on CLOCK_REALTIME (cancelled by a clock set) and an inotify watch on the zone file
// localtime in zoneFolder, both made at the first sleep: a window that is never hidden never
// needs them.
std::unique_ptr<WallSleep> makeSystemSleep(const std::string& zoneFolder = "/etc");
