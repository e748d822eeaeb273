// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The alarms file: any bytes load as the lines a plain reading of the line-end rules gives, and
// saving what was loaded and loading it again gives the same lines. Then the same bytes, read as
// a script of the user's edits on the loaded list (selecting, typing or pasting any bytes, Escape,
// Ctrl+Delete, adding), end in a close whose saved file loads back as exactly the purged list:
// whatever was typed, each alarm stays one line.

#include "engine/alarm_lines.h"
#include "engine/grid_state.h"
#include "engine/time_text.h"
#include "files/alarms_file.h"
#include "fuzz_support.h"
#include "tests/list_lines.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One byte at a time: CR, LF and CR LF end a line, the first NUL ends the text, and a line is
// only counted once it has a byte or an end.
Lines referenceSplit(std::string_view bytes)
{
    Lines lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\0'; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

// Text reaches the list as the one-line fields let it through.
std::string typed(FuzzedDataProvider& input)
{
    return vexo::singleLineText(input.ConsumeRandomLengthString(64));
}

void editThenSave(const Scratch& scratch, std::string_view bytes, vexo::AlarmList list)
{
    FuzzedDataProvider input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    vexo::GridState grid(list);
    const vexo::TimeSettings clock { .hour24 = true };
    for (int step = 0; step < 32 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0:
            grid.select(input.ConsumeIntegralInRange(-1, list.rowCount() + 1),
                input.ConsumeIntegralInRange(-1, vexo::AlarmList::kColumnCount));
            break;
        case 1:
            grid.editText(typed(input));
            break;
        case 2:
            grid.escape();
            break;
        case 3:
            try {
                grid.deleteSelected();
            } catch (const vexo::ListIndexError&) {
                if (!list.empty())
                    fail("Ctrl+Delete refused a row that shows an entry");
            }
            break;
        default: {
            const int second = input.ConsumeIntegralInRange(0, 86399);
            grid.addAlarm(
                vexo::timeText(second / 3600, second / 60 % 60, second % 60, clock), typed(input));
            break;
        }
        }
        if (grid.row() < 1 || grid.row() >= list.rowCount())
            fail("the selection left the grid");
    }

    list.purge();
    try {
        vexo::saveAlarmsFile(scratch.file, vexo::joinLines(list));
        if (vexo::splitLines(vexo::loadAlarmsFile(scratch.file)) != list)
            fail("the list saved at close does not load back as it was");
    } catch (const vexo::FileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fail("a save or load in a writable folder failed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scratch scratch("alarms", "Alarms.alm");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const vexo::AlarmList list = vexo::splitLines(bytes);
    const Lines lines = linesOf(list);
    if (lines != referenceSplit(bytes))
        fail("splitLines differs from the reference split");
    const std::string joined = vexo::joinLines(list);
    if (vexo::splitLines(joined) != list)
        fail("splitting the joined lines does not give them back");

    try {
        writeRaw(scratch.file, bytes);
        if (vexo::splitLines(vexo::loadAlarmsFile(scratch.file)) != list)
            fail("loading the file differs from splitting its bytes");
        vexo::saveAlarmsFile(scratch.file, vexo::joinLines(list));
        if (readRaw(scratch.file) != joined)
            fail("the saved file does not hold the joined lines");
        if (vexo::splitLines(vexo::loadAlarmsFile(scratch.file)) != list)
            fail("loading what was saved does not give the loaded lines");
    } catch (const vexo::FileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fail("a load or save in a writable folder failed");
    }
    editThenSave(scratch, bytes, list);
    return 0;
}
