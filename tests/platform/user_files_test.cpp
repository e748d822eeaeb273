#include "platform/user_files.h"

#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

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

    TEST(UserFiles, WritableFolderKeepsTheFilesBesideTheExecutable)
    {
        test::TempDir dir;
        EXPECT_EQ(perUserFolderFor(dir / "vexo-alarm"), "");
    }

    // The superuser may write anywhere, but a folder without write bits is read-only to the saves
    // whoever runs them; so it is to the choice of where the files live.
    TEST(UserFiles, ReadOnlyFolderSendsTheFilesToTheUsersDataFolder)
    {
        test::TempDir dir;
        std::filesystem::create_directory(dir / "bin");
        ::chmod((dir / "bin").c_str(), 0555);
        {
            ScopedEnv data("XDG_DATA_HOME", dir / "data");
            EXPECT_EQ(perUserFolderFor(dir / "bin/vexo-alarm"), dir / "data/vexo-alarm");
        }
        ScopedEnv data("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", dir / "home");
        EXPECT_EQ(perUserFolderFor(dir / "bin/vexo-alarm"), dir / "home/.local/share/vexo-alarm");
    }

} // namespace
} // namespace vexo
