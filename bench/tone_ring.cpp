// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Rings the alarm tone alone for a while, as the program does, and says how often the audio
// server ran out of samples meanwhile, and when it played the tone's first sample (by the
// stream's own position at the server), counted from the alarm's moment: the tone's robustness
// under load, and on a server that starts to play late, without a window.
// usage: vexo-tone-ring [SECONDS [HZ]]
#include "platform/tone.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const auto hz = static_cast<std::uint32_t>(argc > 2 ? std::atoi(argv[2]) : 700);
    std::atomic<int> underflows { 0 };
    std::atomic<Clock::rep> played { 0 };
    auto tone = vexo::makeSystemTone([&underflows] { ++underflows; },
        [&played](Clock::time_point at) { played = at.time_since_epoch().count(); });
    // Readied half a second ahead, as the tick readies the next second's alarm.
    const auto moment = Clock::now() + std::chrono::milliseconds(500);
    tone->prepare(hz, std::chrono::milliseconds(500));
    std::this_thread::sleep_until(moment);
    const int before = underflows;
    tone->play(hz);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    tone->stop();
    const int during = underflows - before;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tone.reset();
    std::printf("underflows %d\n", during);
    if (const Clock::rep at = played; at != 0)
        std::printf("first-played-ms %.1f\n",
            std::chrono::duration<double, std::milli>(
                Clock::time_point(Clock::duration(at)) - moment)
                .count());
    else
        std::printf("first-played-ms none\n");
    return 0;
}
