// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Memory and time of the settings file's load and save for one settings file: the keeper reads the
// five keys at start and writes them at the close, as the window does, on a copy of the file in a
// scratch folder. The copy is put back before every round, so each round loads the same file.
//
// Usage: vexo-settings-memory ROUNDS FILE
// Prints one JSON object: the file's size, what the first round added to resident memory at its
// peak (KiB), and the median and the slowest round's time (microseconds).
#include "settings/file_keeper.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// VmRSS or VmHWM of this process, in KiB.
long statusKib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// Sets the peak (VmHWM) back to what is resident now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vexo-settings-memory ROUNDS FILE\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const int rounds = std::max(1, std::stoi(argv[1]));
    const fs::path source = argv[2];
    const fs::path folder
        = fs::temp_directory_path() / ("vexo-settings-memory-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path program = folder / "vexo-alarm";
    const fs::path ini = folder / "vexo-alarm.INI";

    std::vector<double> micros;
    long before = 0;
    long peak = 0;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        fs::copy_file(source, ini, fs::copy_options::overwrite_existing);
        fs::remove(folder / "Alarms.alm");
        if (round == 0) {
            resetPeak();
            before = statusKib("VmRSS");
        }
        const auto start = std::chrono::steady_clock::now();
        vexo::FileKeeper keeper(vexo::FilePlaces(program.string()), [&](std::string_view line) {
            std::fprintf(
                stderr, "vexo-settings-memory: %.*s\n", static_cast<int>(line.size()), line.data());
            ok = false;
        });
        const vexo::ProfileSection loaded = keeper.loadSettings(
            "Settings", { "Message", "FormTop", "FormLeft", "BeepTone", "LastMessage" });
        const bool message = loaded.readBool("Message", true);
        const std::int32_t top = loaded.readInteger("FormTop", 10);
        const std::int32_t left = loaded.readInteger("FormLeft", 10);
        const std::int32_t tone = loaded.readInteger("BeepTone", 700);
        const std::string last = loaded.readString("LastMessage", "");
        ok = keeper.save({}, [&](vexo::ProfileFile& file) {
            file.writeBool("Settings", "Message", message);
            file.writeInteger("Settings", "FormTop", top + 1);
            file.writeInteger("Settings", "FormLeft", left + 1);
            file.writeInteger("Settings", "BeepTone", tone);
            file.writeString("Settings", "LastMessage", last);
        }) && ok;
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (round == 0)
            peak = statusKib("VmHWM");
    }
    fs::remove_all(folder);
    if (!ok)
        return 1;
    std::sort(micros.begin(), micros.end());
    std::printf("{\"file_bytes\": %ju, \"rss_before_kib\": %ld, \"peak_kib\": %ld, "
                "\"median_us\": %.0f, \"slowest_us\": %.0f}\n",
        static_cast<std::uintmax_t>(fs::file_size(source)), before, peak, micros[micros.size() / 2],
        micros.back());
    return 0;
}
