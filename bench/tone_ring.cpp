// Rings the alarm tone alone for a while, as the program does, and says how often the audio
// server ran out of samples meanwhile: the tone's robustness under load, without a window.
// usage: vexo-tone-ring [SECONDS [HZ]]
#include "platform/tone.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const auto hz = static_cast<std::uint32_t>(argc > 2 ? std::atoi(argv[2]) : 700);
    std::atomic<int> underflows { 0 };
    auto tone = vexo::makeSystemTone([&underflows] { ++underflows; });
    // Readied half a second ahead, as the tick readies the next second's alarm.
    tone->prepare(hz, std::chrono::milliseconds(500));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int before = underflows;
    tone->play(hz);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    tone->stop();
    const int during = underflows - before;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tone.reset();
    std::printf("underflows %d\n", during);
    return 0;
}
