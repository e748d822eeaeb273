// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/user_files.h"

#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ios>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo {
namespace {

    // Sets an environment variable for one test and puts the old value back.
    class ScopedEnv {
    public:
        ScopedEnv(const char* name, const std::string& value)
            : m_name(name)
        {
            if (const char* old = std::getenv(name))
                m_old = old;
            ::setenv(name, value.c_str(), 1);
        }
        ~ScopedEnv()
        {
            if (m_old)
                ::setenv(m_name, m_old->c_str(), 1);
            else
                ::unsetenv(m_name);
        }

    private:
        const char* m_name;
        std::optional<std::string> m_old;
    };

    // Where the files lie is the rule of filePlacesFor (the settings suite); here, the facts of
    // the machine that it is given.
    TEST(UserFiles, UsersFolderFollowsTheEnvironment)
    {
        test::TempDir dir;
        {
            ScopedEnv data("XDG_DATA_HOME", dir / "data");
            EXPECT_EQ(systemPlaceFacts().userFolder, dir / "data/vexo-alarm");
        }
        ScopedEnv data("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", dir / "home");
        const PlaceFacts facts = systemPlaceFacts();
        EXPECT_EQ(facts.userFolder, dir / "home/.local/share/vexo-alarm");
        EXPECT_EQ(facts.sharedFolder, "/etc/xdg/vexo-alarm");
        EXPECT_TRUE(facts.packageOwns);
    }

    struct OwnsCase {
        const char* name;
        const char* path;
        bool owned;
    };

    class DpkgOwns : public testing::TestWithParam<OwnsCase> { };

    // dpkg's lists as dpkg writes them: "/." first, then every folder and file of the package.
    TEST_P(DpkgOwns, FindsWholeLinesOfTheLists)
    {
        test::TempDir dir;
        test::writeFile(dir / "tool.list", "/.\n/opt\n/opt/tool\n/opt/tool/vexo-alarm\n");
        test::writeFile(dir / "other.list", "/.\n/usr\n/usr/games\n/usr/games/other");
        test::writeFile(dir / "tool.md5sums", "0123 srv/kept\n/srv/kept\n");
        EXPECT_EQ(dpkgOwns(GetParam().path, dir.path().string()), GetParam().owned);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, DpkgOwns,
        testing::Values(OwnsCase { "Folder", "/opt/tool", true },
            OwnsCase { "FolderWithSlash", "/opt/tool/", true },
            OwnsCase { "File", "/opt/tool/vexo-alarm", true },
            OwnsCase { "LastLineWithoutEnd", "/usr/games/other", true },
            OwnsCase { "StartOfAName", "/opt/to", false },
            OwnsCase { "BelowAListedFolder", "/opt/tool/bin", false },
            OwnsCase { "TheRootEveryListNames", "/", false },
            OwnsCase { "OnlyInAnotherKindOfFile", "/srv/kept", false },
            OwnsCase { "Empty", "", false }),
        [](const auto& row) { return std::string(row.param.name); });

    TEST(DpkgOwns, NothingWithoutTheLists)
    {
        test::TempDir dir;
        EXPECT_FALSE(dpkgOwns("/opt/tool", dir / "missing"));
    }

} // namespace
} // namespace vexo
