// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_path.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vexo {
namespace {

    struct Case {
        std::string executable;
        std::string want;
    };

    void PrintTo(const Case& c, std::ostream* os)
    {
        *os << c.executable;
    }

    class SettingsPath : public testing::TestWithParam<Case> { };

    TEST_P(SettingsPath, ReplacesTheLastExtension)
    {
        EXPECT_EQ(settingsPathFor(GetParam().executable), GetParam().want);
    }

    // "\" and ":" are characters of a file name here, not folder delimiters.
    INSTANTIATE_TEST_SUITE_P(NoWindowsDelimiters, SettingsPath,
        testing::Values(Case { "/opt/a.v1:beta", "/opt/a.INI" },
            Case { R"(/opt/a.v1\beta)", "/opt/a.INI" },
            Case { R"(C:\Tools.new\alarm)", R"(C:\Tools.INI)" },
            Case { "C:alarm", "C:alarm.INI" }));

    // A hidden file's name is all extension: the rule leaves only the folder and ".INI".
    INSTANTIATE_TEST_SUITE_P(Linux, SettingsPath,
        testing::Values(Case { "/opt/vexo/vexo-alarm", "/opt/vexo/vexo-alarm.INI" },
            Case { "/home/a.b/vexo", "/home/a.b/vexo.INI" }, Case { "/x/y.bin", "/x/y.INI" },
            Case { "/x/.vexo", "/x/.INI" }, Case { "/x/y.", "/x/y.INI" },
            Case { "/x/y.tar.gz", "/x/y.tar.INI" }, Case { "vexo", "vexo.INI" },
            Case { "", ".INI" }));

} // namespace
} // namespace vexo
