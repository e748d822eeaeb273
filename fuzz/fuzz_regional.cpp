// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The LC_TIME pattern reader: whatever patterns and designators a locale holds, the settings it
// derives give time texts that fit one line of the alarms file; and for the shapes real locales
// use (an hour, a separator, minutes, the same separator, seconds, a designator before or after
// a 12-hour clock), the time text is what the C library's strftime renders from the pattern.
//
// Input: a flag that picks free or shaped patterns, then the pattern pieces.

#include "fuzz_support.h"
#include "platform/regional.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace {

// A byte that a key of the alarms file cannot hold: a line end, a NUL, or the "=" that ends it.
bool breaksLine(char c)
{
    return c == '\r' || c == '\n' || c == '\0' || c == '=';
}

bool hasLineBreak(std::string_view text)
{
    for (const char c : text) {
        if (breaksLine(c))
            return true;
    }
    return false;
}

void checkOneLine(const vexo::TimeSettings& settings, std::string_view am, std::string_view pm)
{
    if (settings.separator.size() > 1)
        fail("the separator is longer than one byte");
    // A designator is the locale's own or, where that would break the line, the fallback.
    if ((settings.am != am || hasLineBreak(am)) && settings.am != "am")
        fail("the AM designator is neither the locale's nor the fallback");
    if ((settings.pm != pm || hasLineBreak(pm)) && settings.pm != "pm")
        fail("the PM designator is neither the locale's nor the fallback");
    for (int hour = 0; hour < 24; ++hour) {
        if (hasLineBreak(vexo::timeText(hour, 5, 9, settings)))
            fail("a time text does not fit one line of the alarms file");
    }
}

std::string render(const std::string& pattern, const std::tm& time)
{
    if (pattern.empty())
        return {};
    char buffer[256];
    // A leading byte keeps an empty result apart from a failure.
    const std::size_t length = std::strftime(buffer, sizeof buffer, ("|" + pattern).c_str(), &time);
    if (length == 0)
        fail("strftime failed on a shaped pattern");
    return std::string(buffer + 1, length - 1);
}

struct HourConversion {
    const char* text;
    bool hour24;
    bool blankPadded;
};

// The hour conversions of real locales, with the padding flags and the alternative-digits
// modifier, which the C locale renders as plain digits.
constexpr HourConversion kHours[] = { { "%H", true, false }, { "%I", false, false },
    { "%k", true, true }, { "%l", false, true }, { "%-H", true, false }, { "%-I", false, false },
    { "%_H", true, true }, { "%_I", false, true }, { "%0k", true, false }, { "%0l", false, false },
    { "%OH", true, false }, { "%OI", false, false }, { "%-k", true, false } };

// A separator of one plain byte, or none. A '=' would cut an alarm's key, so settings that hold
// one are refused as a whole; the unit tests cover that, and here it is drawn as ':' instead.
std::string separatorFrom(FuzzedDataProvider& input)
{
    if (input.ConsumeIntegralInRange(0, 7) == 0)
        return {};
    const char c = input.ConsumeIntegralInRange<char>(0x20, 0x7E);
    return c == '%' || c == '=' ? std::string(":") : std::string(1, c);
}

void shaped(FuzzedDataProvider& input)
{
    const HourConversion& hour = input.PickValueInArray(kHours);
    const std::string separator = separatorFrom(input);
    const bool before = input.ConsumeBool();
    const bool composite = input.ConsumeBool();
    std::string clock = std::string(hour.text) + separator + "%M" + separator + "%S";
    if (!hour.hour24)
        clock = before ? "%p " + clock : clock + " %p";
    // The locale's 12-hour pattern is what %r stands for, and %T is %H:%M:%S.
    std::string timeFormat = clock;
    std::string ampmFormat;
    if (composite && !hour.hour24) {
        timeFormat = "%r";
        ampmFormat = clock;
    } else if (composite && std::string_view(hour.text) == "%H" && separator == ":") {
        timeFormat = "%T";
    }
    const vexo::TimeSettings settings
        = vexo::timeSettingsFromPatterns(timeFormat, ampmFormat, "AM", "PM");
    checkOneLine(settings, "AM", "PM");

    for (const int h : { 0, 1, 9, 11, 12, 13, 23 }) {
        std::tm time {};
        time.tm_hour = h;
        time.tm_min = 5;
        time.tm_sec = 9;
        std::string expected = render(clock, time);
        if (hour.blankPadded) {
            // The time text has no blank-padded hour: a single-digit hour stands alone.
            const std::size_t at = !hour.hour24 && before ? render("%p ", time).size() : 0;
            if (expected[at] == ' ')
                expected.erase(at, 1);
        }
        const std::string text = vexo::timeText(h, 5, 9, settings);
        if (text != expected) {
            std::fprintf(stderr, "T_FMT \"%s\", T_FMT_AMPM \"%s\": \"%s\", strftime \"%s\"\n",
                timeFormat.c_str(), ampmFormat.c_str(), text.c_str(), expected.c_str());
            fail("the time text differs from what strftime renders from the pattern");
        }
    }
}

void freeForm(FuzzedDataProvider& input)
{
    const std::string timeFormat = input.ConsumeRandomLengthString(64);
    const std::string ampmFormat = input.ConsumeRandomLengthString(64);
    const std::string am = input.ConsumeRandomLengthString(16);
    const std::string pm = input.ConsumeRandomLengthString(16);
    const vexo::TimeSettings settings
        = vexo::timeSettingsFromPatterns(timeFormat, ampmFormat, am, pm);
    checkOneLine(settings, am, pm);
    if (vexo::timeSettingsFromPatterns(timeFormat, ampmFormat, am, pm) != settings)
        fail("reading the same patterns twice gives other settings");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool())
        shaped(input);
    else
        freeForm(input);
    return 0;
}
