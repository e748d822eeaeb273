// The alarms file: any bytes load as the lines a plain reading of the line-end rules gives, and
// saving what was loaded and loading it again gives the same lines.

#include "engine/alarms_file.h"
#include "fuzz_support.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scratch scratch("alarms", "Alarms.alm");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const Lines lines = vexo::splitLines(bytes);
    if (lines != referenceSplit(bytes))
        fail("splitLines differs from the reference split");
    const std::string joined = vexo::joinLines(lines);
    if (vexo::splitLines(joined) != lines)
        fail("splitting the joined lines does not give them back");

    try {
        writeRaw(scratch.file, bytes);
        if (vexo::loadAlarmsFile(scratch.file) != lines)
            fail("loading the file differs from splitting its bytes");
        vexo::saveAlarmsFile(scratch.file, lines);
        if (readRaw(scratch.file) != joined)
            fail("the saved file does not hold the joined lines");
        if (vexo::loadAlarmsFile(scratch.file) != lines)
            fail("loading what was saved does not give the loaded lines");
    } catch (const vexo::FileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fail("a load or save in a writable folder failed");
    }
    return 0;
}
