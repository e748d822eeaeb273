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

    // A folder that others may write too (a group or world write bit, sticky or not) is shared:
    // each user's files go to that user's own folder, so nobody reads what another planted.
    TEST(UserFiles, SharedFolderSendsTheFilesToTheUsersDataFolder)
    {
        test::TempDir dir;
        ScopedEnv data("XDG_DATA_HOME", dir / "data");
        std::filesystem::create_directory(dir / "bin");
        for (const mode_t mode : { 0775, 0757, 01777, 03770 }) {
            ::chmod((dir / "bin").c_str(), mode);
            EXPECT_EQ(perUserFolderFor(dir / "bin/vexo-alarm"), dir / "data/vexo-alarm")
                << std::oct << mode;
        }
        for (const mode_t mode : { 0755, 0700, 01755 }) {
            ::chmod((dir / "bin").c_str(), mode);
            EXPECT_EQ(perUserFolderFor(dir / "bin/vexo-alarm"), "") << std::oct << mode;
        }
    }

    // Without /proc the program's path is not known: the files are the user's, never the
    // current folder's.
    TEST(UserFiles, UnknownProgramPathSendsTheFilesToTheUsersDataFolder)
    {
        test::TempDir dir;
        ScopedEnv data("XDG_DATA_HOME", dir / "data");
        EXPECT_EQ(perUserFolderFor(""), dir / "data/vexo-alarm");
        EXPECT_EQ(perUserFolderFor("vexo-alarm"), dir / "data/vexo-alarm");
    }

    // The folder of a program at the root is "/" itself: where root may write it and nobody
    // else may, the files lie beside the program as anywhere else.
    TEST(UserFiles, ProgramAtTheRootKeepsItsFilesBesideItself)
    {
        struct stat root { };
        ASSERT_EQ(::stat("/", &root), 0);
        if (::geteuid() != 0 || (root.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            GTEST_SKIP() << "only a root that only root may write keeps the files beside";
        test::TempDir dir;
        ScopedEnv data("XDG_DATA_HOME", dir / "data");
        EXPECT_EQ(perUserFolderFor("/vexo-alarm"), "");
    }

} // namespace
} // namespace vexo
