// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Resident memory of the alarm list and its grid for one alarms file: what the window holds after
// the start's load, and the peak of a whole start and close (load, show, purge, save). Runs on
// Qt's offscreen platform in a process of its own, so that each file's peak is its own.
//
// Usage: vexo-list-memory [--list-only] FILE
// FILE is loaded, then saved back purged, as a close does. With --list-only the lines are loaded
// into a list that no grid shows, which tells the list's share from the grid's.
// Prints one JSON object: the file's size and line count and the resident figures in KiB.
#include "app/alarm_grid.h"
#include "app/message_boxes.h"
#include "engine/alarm_lines.h"
#include "files/alarms_file.h"

#include <QApplication>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Nothing here asks the user anything; a box would mean the load failed, which the exit says.
struct SilentBoxes final : MessageBoxes {
    void message(const std::string&) override { }
    void error(const std::string&) override { }
};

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

} // namespace

int main(int argc, char** argv)
{
    const bool listOnly = argc == 3 && std::string(argv[1]) == "--list-only";
    if (argc != 2 && !listOnly) {
        std::fprintf(stderr, "usage: vexo-list-memory [--list-only] FILE\n");
        return 2;
    }
    const std::string path = argv[argc - 1];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    SilentBoxes boxes;
    AlarmGrid grid(boxes);
    grid.resize(193, 187);
    grid.show();
    QCoreApplication::processEvents();
    const long before = statusKib("VmRSS");

    long fileBytes = 0;
    std::size_t lines = 0;
    vexo::AlarmList alone;
    vexo::AlarmList& list = listOnly ? alone : grid.list();
    try {
        if (listOnly)
            alone = vexo::splitLines(vexo::loadAlarmsFile(path));
        else
            grid.setLines(vexo::splitLines(vexo::loadAlarmsFile(path)));
        lines = list.size();
        QCoreApplication::processEvents();
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        fileBytes = static_cast<long>(file.tellg());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexo-list-memory: %s\n", e.what());
        return 1;
    }
    const long loaded = statusKib("VmRSS");
    const long loadPeak = statusKib("VmHWM");

    try {
        if (listOnly)
            alone.purge();
        else
            grid.purge();
        vexo::saveAlarmsFile(path, vexo::joinLines(list));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexo-list-memory: %s\n", e.what());
        return 1;
    }
    const long peak = statusKib("VmHWM");
    std::printf("{\"file_bytes\": %ld, \"lines\": %zu, \"rss_before_kib\": %ld, "
                "\"rss_loaded_kib\": %ld, \"peak_load_kib\": %ld, \"peak_kib\": %ld}\n",
        fileBytes, lines, before, loaded, loadPeak, peak);
    return 0;
}
