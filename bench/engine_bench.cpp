// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's work per clock tick, per banner tick and per load or save, at sizes from a handful
// of alarms to a million, so that growth with size shows in the per-item figures.
#include "engine/alarm_lines.h"
#include "engine/alarm_list.h"
#include "engine/banner.h"
#include "engine/catch_up.h"
#include "engine/sleep_plan.h"
#include "engine/tick.h"
#include "engine/time_text.h"
#include "files/alarms_file.h"
#include "settings/profile_file.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const vexo::TimeSettings kClock24 { .hour24 = true, .leadingZero = true };
const vexo::TimeSettings kClock12 {};

// The one clock text that the "no match" lists never hold.
constexpr int kMatchSecond = 12 * 3600;

std::string keyForSecond(int second)
{
    return vexo::timeText(second / 3600, second / 60 % 60, second % 60, kClock24);
}

// n alarms spread over the day, with messages of a typical length. With match, exactly one of
// them (in the middle) fires at kMatchSecond.
std::vector<std::string> makeLines(std::size_t n, bool match)
{
    std::vector<std::string> lines;
    lines.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        int second = static_cast<int>((i * 7919) % 86400);
        if (second == kMatchSecond)
            second = kMatchSecond + 1;
        lines.push_back(
            vexo::composeLine(keyForSecond(second), "Alarm number " + std::to_string(i)));
    }
    if (match && n > 0)
        lines[n / 2] = vexo::composeLine(keyForSecond(kMatchSecond), "The one that rings");
    return lines;
}

// A file in the temporary folder, removed when the benchmark is done with it.
class TempFile {
public:
    explicit TempFile(const char* name)
        : m_path((std::filesystem::temp_directory_path()
            / (std::string("vexo-bench-") + std::to_string(::getpid()) + "-" + name))
                     .string())
    {
    }
    ~TempFile()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

void BM_ScanAlarms(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const bool match = state.range(1) != 0;
    vexo::AlarmList list;
    list.setLines(makeLines(n, match));
    const std::string clock = keyForSecond(kMatchSecond);
    for (auto _ : state) {
        auto message = vexo::scanAlarms(list, clock);
        benchmark::DoNotOptimize(message);
        if (message.has_value() != match)
            state.SkipWithError("the scan found what it should not, or missed what it should");
    }
    // Rows: the entries plus the title row.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.rowCount()));
    state.counters["rows"] = list.rowCount();
}
BENCHMARK(BM_ScanAlarms)
    ->ArgNames({ "alarms", "match" })
    ->ArgsProduct({ { 10, 1000, 100000, 1000000 }, { 0, 1 } })
    ->Unit(benchmark::kMicrosecond);

// The engine's part of one clock tick with nothing due: the clock text looked up in the index of
// keys, and the next second's for the sound. Lists of 10, 100,000 and 1,000,000 alarms, and a
// file of 256 MiB of line ends (one empty line a byte): the figure should not grow with any.
void BM_Tick(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    vexo::AlarmList list;
    if (state.range(1) != 0)
        list = vexo::splitLines(std::string(n, '\n'));
    else
        list.setLines(makeLines(n, false));
    int second = kMatchSecond;
    for (auto _ : state) {
        const std::string text = keyForSecond(second);
        const std::string next = keyForSecond(second + 1);
        benchmark::DoNotOptimize(vexo::alarmMayBeDue(list, next));
        auto message = vexo::scanAlarms(list, text);
        benchmark::DoNotOptimize(message);
        if (message)
            state.SkipWithError("nothing should be due at this second");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(1) != 0 ? "empty lines" : "alarms");
}
BENCHMARK(BM_Tick)
    ->ArgNames({ "lines", "line_ends" })
    ->Args({ 10, 0 })
    ->Args({ 100000, 0 })
    ->Args({ 1000000, 0 })
    ->Args({ 256 << 20, 1 })
    ->Unit(benchmark::kNanosecond);

// What a hidden window works out when the list or the settings change: every clock text of the
// day asked of the index.
void BM_TickAgenda(benchmark::State& state)
{
    vexo::AlarmList list;
    list.setLines(makeLines(static_cast<std::size_t>(state.range(0)), false));
    for (auto _ : state) {
        vexo::TickAgenda agenda;
        agenda.update(list, kClock24);
        benchmark::DoNotOptimize(agenda.busyAt(0));
    }
}
BENCHMARK(BM_TickAgenda)->ArgName("alarms")->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

// What a late tick works out on the window's thread: the seconds it missed, each rendered and
// asked of the index. A stall of five minutes (the most it rings for), and a suspend of a day and
// more (the alarms passed over are named), over 10 and 100,000 alarms.
void BM_CatchUp(benchmark::State& state)
{
    vexo::AlarmList list;
    list.setLines(makeLines(static_cast<std::size_t>(state.range(0)), false));
    const std::int64_t gap = state.range(1);
    const vexo::LocalTimeAt utc = [](std::int64_t t) { return vexo::localFromCivil(t, t); };
    const std::int64_t now = 1'830'000'000;
    for (auto _ : state) {
        vexo::MissedSeconds missed = vexo::missedSeconds(now - gap, now, list, kClock24, utc);
        benchmark::DoNotOptimize(missed);
    }
}
BENCHMARK(BM_CatchUp)
    ->ArgNames({ "alarms", "gap_s" })
    ->ArgsProduct({ { 10, 100000 }, { vexo::kCatchUpSeconds, 2 * vexo::kSecondsPerDay } })
    ->Unit(benchmark::kMillisecond);

void BM_TimeText(benchmark::State& state)
{
    const vexo::TimeSettings& settings = state.range(0) ? kClock24 : kClock12;
    int second = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            vexo::timeText(second / 3600, second / 60 % 60, second % 60, settings));
        second = second == 86399 ? 0 : second + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "24-hour" : "12-hour");
}
BENCHMARK(BM_TimeText)->ArgName("hour24")->Arg(0)->Arg(1);

// A banner tick at a position in a message of the given length. The window grows with the
// position (it holds up to pos + 20 bytes), so the cost of a tick grows as the banner moves on.
void BM_BannerTick(benchmark::State& state)
{
    const auto length = static_cast<std::size_t>(state.range(0));
    const auto pos = static_cast<std::int32_t>(state.range(1));
    const std::string message = vexo::composeLastMessage(std::string(length, 'x'));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        vexo::BannerStep step = vexo::bannerTick(message, pos);
        bytes += step.caption ? static_cast<std::int64_t>(step.caption->size()) : 0;
        benchmark::DoNotOptimize(step);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BannerTick)
    ->ArgNames({ "length", "pos" })
    ->Args({ 20, 1 })
    ->Args({ 20, 100 }) // past the end: the resting tick
    ->Args({ 100000, 1 })
    ->Args({ 100000, 1000 })
    ->Args({ 100000, 50000 });

std::string joinedLines(std::size_t n)
{
    return vexo::joinLines(makeLines(n, false));
}

void BM_SplitLines(benchmark::State& state)
{
    const std::string bytes = joinedLines(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vexo::splitLines(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_SplitLines)->ArgName("lines")->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_JoinLines(benchmark::State& state)
{
    const vexo::AlarmList lines = makeLines(static_cast<std::size_t>(state.range(0)), false);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::string joined = vexo::joinLines(lines);
        bytes += static_cast<std::int64_t>(joined.size());
        benchmark::DoNotOptimize(joined);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JoinLines)->ArgName("lines")->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// File work includes the flush to disk that each save makes, so wall time is the figure here.
void BM_LoadAlarmsFile(benchmark::State& state)
{
    const TempFile file("load.alm");
    vexo::saveAlarmsFile(
        file.path(), vexo::joinLines(makeLines(static_cast<std::size_t>(state.range(0)), false)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vexo::splitLines(vexo::loadAlarmsFile(file.path())));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadAlarmsFile)
    ->ArgName("lines")
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SaveAlarmsFile(benchmark::State& state)
{
    const TempFile file("save.alm");
    const vexo::AlarmList lines = makeLines(static_cast<std::size_t>(state.range(0)), false);
    for (auto _ : state)
        vexo::saveAlarmsFile(file.path(), vexo::joinLines(lines));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveAlarmsFile)
    ->ArgName("lines")
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a start and a close do with the alarms file: read it all, then write it all back.
void BM_LoadSaveAlarmsFile(benchmark::State& state)
{
    const TempFile file("loadsave.alm");
    vexo::saveAlarmsFile(
        file.path(), vexo::joinLines(makeLines(static_cast<std::size_t>(state.range(0)), false)));
    for (auto _ : state) {
        const vexo::AlarmList lines = vexo::splitLines(vexo::loadAlarmsFile(file.path()));
        vexo::saveAlarmsFile(file.path(), vexo::joinLines(lines));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadSaveAlarmsFile)
    ->ArgName("lines")
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The settings file as the program leaves it, read and written key by key as it does.
void writeTypicalSettings(const std::string& path)
{
    vexo::ProfileFile ini(path);
    ini.writeBool("Settings", "Message", true);
    ini.writeInteger("Settings", "FormTop", 10);
    ini.writeInteger("Settings", "FormLeft", 10);
    ini.writeInteger("Settings", "BeepTone", 700);
    ini.writeString("Settings", "LastMessage", "Vexo alarm      Last message of alarm was: Tea");
}

// The five reads of a start.
void BM_ProfileRead(benchmark::State& state)
{
    const TempFile file("read.INI");
    writeTypicalSettings(file.path());
    const vexo::ProfileFile ini(file.path());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ini.readBool("Settings", "Message", true));
        benchmark::DoNotOptimize(ini.readInteger("Settings", "FormTop", 10));
        benchmark::DoNotOptimize(ini.readInteger("Settings", "FormLeft", 10));
        benchmark::DoNotOptimize(ini.readInteger("Settings", "BeepTone", 700));
        benchmark::DoNotOptimize(ini.readString("Settings", "LastMessage", ""));
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_ProfileRead)->Unit(benchmark::kMicrosecond);

// One update of an existing key: a read of the file and an atomic replace.
void BM_ProfileUpdate(benchmark::State& state)
{
    const TempFile file("update.INI");
    writeTypicalSettings(file.path());
    vexo::ProfileFile ini(file.path());
    std::int32_t value = 0;
    for (auto _ : state)
        ini.writeInteger("Settings", "BeepTone", 300 + (value++ % 1700));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileUpdate)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
