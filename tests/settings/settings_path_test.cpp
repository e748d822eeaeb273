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

    INSTANTIATE_TEST_SUITE_P(Windows, SettingsPath,
        testing::Values(Case { R"(C:\Tools\Alarm.exe)", R"(C:\Tools\Alarm.INI)" },
            Case { R"(C:\Tools\my.alarm.exe)", R"(C:\Tools\my.alarm.INI)" },
            Case { R"(C:\Tools.new\alarm)", R"(C:\Tools.new\alarm.INI)" },
            Case { R"(C:.x\alarm)", R"(C:.x\alarm.INI)" }, Case { "C:alarm", "C:alarm.INI" }));

    // A hidden file's name is all extension: the rule leaves only the folder and ".INI".
    INSTANTIATE_TEST_SUITE_P(Linux, SettingsPath,
        testing::Values(Case { "/opt/vexo/vexo-alarm", "/opt/vexo/vexo-alarm.INI" },
            Case { "/home/a.b/vexo", "/home/a.b/vexo.INI" }, Case { "/x/y.bin", "/x/y.INI" },
            Case { "/x/.vexo", "/x/.INI" }, Case { "/x/y.", "/x/y.INI" },
            Case { "/x/y.tar.gz", "/x/y.tar.INI" }, Case { "vexo", "vexo.INI" },
            Case { "", ".INI" }));

} // namespace
} // namespace vexo
