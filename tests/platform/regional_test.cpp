// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/regional.h"

#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace vexo {
namespace {

    // Checks how time patterns in strftime's notation become a TimeSettings. The pattern tables
    // feed timeSettingsFromPatterns with plain strings and need no installed locale. The remaining
    // tests switch LC_TIME, to "C" or to a locale built by localedef in a TempDir, and read it
    // through readTimeSettings. Each test compares the whole TimeSettings at once, with the
    // expected one built by make. LC_TIME and LOCPATH belong to the process, so the test that
    // changes them for a generated locale puts them back before it checks anything.
    TimeSettings make(bool hour24, bool leadingZero, bool before, const char* separator,
        const char* am = "AM", const char* pm = "PM")
    {
        return TimeSettings { hour24, leadingZero, before, separator, am, pm };
    }

    struct PatternCase {
        const char* timeFormat;
        const char* ampmFormat;
        const char* am;
        const char* pm;
        TimeSettings want;
    };

    // GoogleTest finds this through the type's namespace, so it has to stay beside PatternCase.
    // Without it a failure would show the struct as raw bytes.
    void PrintTo(const PatternCase& c, std::ostream* os)
    {
        *os << "T_FMT \"" << c.timeFormat << "\", T_FMT_AMPM \"" << c.ampmFormat << "\"";
    }

    class TimePatterns : public testing::TestWithParam<PatternCase> { };

    TEST_P(TimePatterns, GiveTheSixSettings)
    {
        const auto& c = GetParam();
        EXPECT_EQ(timeSettingsFromPatterns(c.timeFormat, c.ampmFormat, c.am, c.pm), c.want);
    }

    // A T_FMT of %r hands over to the 12-hour pattern: "%p %l.%M.%S" gives a 12-hour clock, no
    // leading zero, the label in front and "." between. If that pattern is empty or is %r again,
    // which would lead back to itself, the result is that of "%I:%M:%S %p".
    INSTANTIATE_TEST_SUITE_P(Locales, TimePatterns,
        testing::Values(
            // C, en_US and de_DE as glibc ships them.
            PatternCase { "%H:%M:%S", "%I:%M:%S %p", "AM", "PM", make(true, true, false, ":") },
            PatternCase { "%r", "%I:%M:%S %p", "AM", "PM", make(false, true, false, ":") },
            PatternCase { "%T", "", "", "", make(true, true, false, ":", "", "") },
            // Composites and a missing 12-hour pattern.
            PatternCase { "%R", "", "AM", "PM", make(true, true, false, ":") },
            PatternCase { "%r", "", "am", "pm", make(false, true, false, ":", "am", "pm") },
            PatternCase { "%r", "%r", "AM", "PM", make(false, true, false, ":") },
            PatternCase { "%r", "%p %l.%M.%S", "AM", "PM", make(false, false, true, ".") }));

    // The letter sets the clock and the usual padding, and a flag overrides the padding: %k has no
    // zero, but %0k has one. In "%0-_I" the leading 0 does not win over the flags after it. The O
    // modifier changes nothing.
    INSTANTIATE_TEST_SUITE_P(HourForms, TimePatterns,
        testing::Values(PatternCase { "%k:%M:%S", "", "AM", "PM", make(true, false, false, ":") },
            PatternCase { "%l:%M:%S %P", "", "AM", "PM", make(false, false, false, ":") },
            PatternCase { "%-H:%M:%S", "", "AM", "PM", make(true, false, false, ":") },
            PatternCase { "%_H:%M:%S", "", "AM", "PM", make(true, false, false, ":") },
            PatternCase { "%0k:%M:%S", "", "AM", "PM", make(true, true, false, ":") },
            PatternCase { "%-I:%M %p", "", "AM", "PM", make(false, false, false, ":") },
            PatternCase { "%0-_I:%M %p", "", "AM", "PM", make(false, false, false, ":") },
            // A field width is no form of its own: the conversion (a 12-hour clock, zero-padded).
            PatternCase { "%2I:%M:%S %p", "", "AM", "PM", make(false, true, false, ":") },
            PatternCase { "%OH:%OM:%OS", "", "AM", "PM", make(true, true, false, ":") },
            PatternCase { "%p %I:%M:%S", "", "AM", "PM", make(false, true, true, ":") },
            PatternCase { "%I:%M:%S%p", "", "", "", make(false, true, false, ":", "", "") }));

    // The separator is what stands between hour and minute, kept if it is a single plain character
    // or nothing at all; %% counts as "%" and %t as a tab. Longer text, a character of several
    // bytes, another conversion or a missing minute gives ":".
    INSTANTIATE_TEST_SUITE_P(Separators, TimePatterns,
        testing::Values(PatternCase { "%H.%M.%S", "", "AM", "PM", make(true, true, false, ".") },
            PatternCase { "%H%M%S", "", "AM", "PM", make(true, true, false, "") },
            PatternCase { "%Hh%M", "", "AM", "PM", make(true, true, false, "h") },
            PatternCase { "%H %M %S", "", "AM", "PM", make(true, true, false, " ") },
            PatternCase { "%H%%%M", "", "AM", "PM", make(true, true, false, "%") },
            PatternCase { "%H h %M", "", "AM", "PM", make(true, true, false, ":") },
            PatternCase { "%H時%M分%S秒", "", "AM", "PM", make(true, true, false, ":") },
            PatternCase { "%H%p%M", "", "AM", "PM", make(true, true, false, ":") },
            PatternCase { "%H", "", "AM", "PM", make(true, true, false, ":") },
            // A line end would split an alarm's key over two lines of the alarms file.
            PatternCase { "%H%n%M%n%S", "", "AM", "PM", make(true, true, false, ":") },
            PatternCase { "%H\r%M\r%S", "", "AM", "PM", make(true, true, false, ":") },
            PatternCase { "%H%t%M%t%S", "", "AM", "PM", make(true, true, false, "\t") },
            PatternCase { "%r", "", "A\nM", "P\rM", make(false, true, false, ":", "am", "pm") },
            // An "=" would end the key early in the alarms file: no alarm could fire.
            PatternCase { "%H=%M=%S", "", "AM", "PM", make(true, true, false, ":") },
            PatternCase { "%r", "", "A=M", "=PM", make(false, true, false, ":", "am", "pm") }));

    // Without an hour in T_FMT the result is the default TimeSettings as a whole, and the labels
    // passed in are not used. The first row shows that a good 12-hour pattern does not stand in
    // for an empty T_FMT.
    INSTANTIATE_TEST_SUITE_P(Unreadable, TimePatterns,
        testing::Values(PatternCase { "", "%I:%M:%S %p", "AM", "PM", TimeSettings {} },
            PatternCase { "%M:%S", "", "AM", "PM", TimeSettings {} },
            PatternCase { "%X", "", "AM", "PM", TimeSettings {} },
            PatternCase { "%", "", "AM", "PM", TimeSettings {} },
            PatternCase { "H:M:S", "", "AM", "PM", TimeSettings {} }));

    TEST(RegionalSettings, CLocale)
    {
        // Set explicitly, so that the result does not depend on the locale of whoever runs the
        // tests.
        ASSERT_TRUE(std::setlocale(LC_TIME, "C"));
        EXPECT_EQ(readTimeSettings(), make(true, true, false, ":"));
    }

    struct LocaleCase {
        const char* source; // the locale's definition, as localedef -i takes it
        // Serves both as the name of the built folder and as the name given to setlocale, which
        // looks for that folder under LOCPATH.
        const char* name;
        TimeSettings want;
    };

    void PrintTo(const LocaleCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class GeneratedLocale : public testing::TestWithParam<LocaleCase> { };

    // Builds the locale into a folder of this test's own, so that nothing outside it changes and no
    // root is needed.
    TEST_P(GeneratedLocale, IsReadFromLcTime)
    {
#ifndef VEXO_LOCALEDEF
        GTEST_SKIP() << "localedef is missing";
#else
        const auto& c = GetParam();
        test::TempDir dir;
        // The output is a path with a slash, so localedef writes a folder there and leaves the
        // system's locale archive alone.
        const std::string command = std::string(VEXO_LOCALEDEF) + " -i " + c.source + " -f UTF-8 '"
            + (dir / c.name) + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(dir / c.name))
            GTEST_SKIP() << "localedef cannot build " << c.name << " here";

        // Must come before setlocale, which searches this folder when it loads the locale.
        ASSERT_EQ(setenv("LOCPATH", dir.path().c_str(), 1), 0);
        // Only noted here: an ASSERT at this point could return with the locale and LOCPATH still
        // changed for later tests.
        const bool set = std::setlocale(LC_TIME, c.name) != nullptr;
        const TimeSettings got = readTimeSettings();
        std::setlocale(LC_TIME, "C");
        unsetenv("LOCPATH");
        ASSERT_TRUE(set);
        EXPECT_EQ(got, c.want);
#endif
    }

    INSTANTIATE_TEST_SUITE_P(Glibc, GeneratedLocale,
        testing::Values(LocaleCase { "en_US", "en_US.UTF-8", make(false, true, false, ":") },
            LocaleCase { "de_DE", "de_DE.UTF-8", make(true, true, false, ":", "", "") }),
        [](const testing::TestParamInfo<LocaleCase>& row) {
            // Uses the source because test names may not hold the dot and hyphen of "en_US.UTF-8".
            return std::string(row.param.source);
        });

} // namespace
} // namespace vexo
