// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/folders.h"
#include "files/path.h"
#include "tests/files/file_fixture.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace vexo {
namespace {

    // Checks the path and folder helpers, the string ones with fixed inputs and the others against
    // real entries in a temporary folder. The cases on disk set modes with chmod once an entry
    // exists, because the umask narrows the mode given at creation but not one given to chmod.
    // Each case builds its own folder, so none depends on what another left behind.
    struct PathCase {
        const char* name;
        const char* path;
        const char* folder;
        const char* file;
    };

    class FolderOf : public testing::TestWithParam<PathCase> { };

    // The folder part keeps its slash, so folder plus name gives the path back in each row: "bin/"
    // and "vexo-alarm" make "bin/vexo-alarm". Without a slash the folder is empty, not ".".
    TEST_P(FolderOf, SplitsAtTheLastSlash)
    {
        EXPECT_EQ(folderOf(GetParam().path), GetParam().folder);
        EXPECT_EQ(nameOf(GetParam().path), GetParam().file);
    }

    INSTANTIATE_TEST_SUITE_P(Paths, FolderOf,
        testing::Values(PathCase { "Deep", "/opt/vexo/vexo-alarm", "/opt/vexo/", "vexo-alarm" },
            PathCase { "DotsInFolders", "/a/my.apps/v1.2/x.bin", "/a/my.apps/v1.2/", "x.bin" },
            PathCase { "AtTheRoot", "/vexo-alarm", "/", "vexo-alarm" },
            PathCase { "TheRootItself", "/", "/", "" },
            PathCase { "FolderWithSlash", "/dir/", "/dir/", "" },
            PathCase { "Relative", "bin/vexo-alarm", "bin/", "vexo-alarm" },
            PathCase { "BareName", "vexo-alarm", "", "vexo-alarm" },
            PathCase { "Empty", "", "", "" }),
        [](const testing::TestParamInfo<PathCase>& row) { return std::string(row.param.name); });

    // A path of slashes alone keeps one of them, as removing all would turn the root into an
    // empty, relative path.
    TEST(WithoutTrailingSlashes, KeepsTheRoot)
    {
        EXPECT_EQ(withoutTrailingSlashes("/a/b//"), "/a/b");
        EXPECT_EQ(withoutTrailingSlashes("/a"), "/a");
        EXPECT_EQ(withoutTrailingSlashes("///"), "/");
        EXPECT_EQ(withoutTrailingSlashes(""), "");
    }

    TEST(FolderWritable, WritableMissingAndReadOnlyFolders)
    {
        test::TempDir dir;
        EXPECT_TRUE(folderWritable(dir.path().string()));
        EXPECT_FALSE(folderWritable(dir / "gone"));
        test::writeFile(dir / "file", "x");
        // A writable file is still no folder to write in.
        EXPECT_FALSE(folderWritable(dir / "file"));
        // No write bit is read-only for the superuser too, as the saves treat it.
        std::filesystem::create_directory(dir / "ro");
        ::chmod((dir / "ro").c_str(), 0555);
        EXPECT_FALSE(folderWritable(dir / "ro"));
    }

    TEST(IsThere, CountsWhatCannotBeReadAndNotWhatIsMissing)
    {
        test::TempDir dir;
        EXPECT_FALSE(isThere(dir / "gone"));
        EXPECT_FALSE(isThere(dir / "gone/deeper"));
        std::filesystem::create_symlink(dir / "gone", dir / "dangling");
        // The link itself counts, though what it points to is missing.
        EXPECT_TRUE(isThere(dir / "dangling"));
        test::writeFile(dir / "file", "");
        ::chmod((dir / "file").c_str(), 0);
        EXPECT_TRUE(isThere(dir / "file"));
        // A name below a file is not there (ENOTDIR), as one below a missing folder.
        EXPECT_FALSE(isThere(dir / "file/x"));
    }

    TEST(EveryoneCanReach, NeedsSearchForOthersUpToTheRoot)
    {
        test::TempDir dir;
        std::filesystem::create_directories(dir / "a/b");
        ::chmod((dir / "a").c_str(), 0755);
        ::chmod((dir / "a/b").c_str(), 0711);
        // The test cannot open up the folders above its own, so it checks them first. For "/tmp/x"
        // this is "/tmp": folderOf gives "/tmp/" and the slash is cut.
        const std::string above = withoutTrailingSlashes(folderOf(dir.path().string()));
        if (!everyoneCanReach(above))
            GTEST_SKIP() << "the temporary folder is closed to others";
        ::chmod(dir.path().c_str(), 0755);
        // Mode 0711 lets others search but not list, and search is all that reaching needs.
        EXPECT_TRUE(everyoneCanReach(dir / "a/b"));
        ::chmod((dir / "a").c_str(), 0750);
        // One closed parent is enough, though "b" itself is unchanged.
        EXPECT_FALSE(everyoneCanReach(dir / "a/b"));
        EXPECT_FALSE(everyoneCanReach(dir / "gone"));
        EXPECT_FALSE(everyoneCanReach("relative"));
        EXPECT_TRUE(everyoneCanReach("/"));
    }

    TEST(MakePrivateFolder, MakesEveryMissingParentPrivate)
    {
        test::TempDir dir;
        // Under this umask a folder made with the usual 0777 would come out as 0755, so 0700 below
        // shows that the mode is asked for.
        test::UmaskScope umask(022);
        // The doubled and the trailing slash must not count as folders with empty names.
        EXPECT_EQ(makePrivateFolder(dir / "a//b/c/"), 0);
        EXPECT_EQ(test::modeOf(dir / "a"), 0700U);
        EXPECT_EQ(test::modeOf(dir / "a/b/c"), 0700U);
        // One that is there keeps its mode; a file in the way is no folder.
        ::chmod((dir / "a/b").c_str(), 0750);
        EXPECT_EQ(makePrivateFolder(dir / "a/b"), 0);
        EXPECT_EQ(test::modeOf(dir / "a/b"), 0750U);
        test::writeFile(dir / "f", "");
        EXPECT_EQ(makePrivateFolder(dir / "f"), ENOTDIR);
        EXPECT_EQ(makePrivateFolder(dir / "f/sub"), ENOTDIR);
    }

} // namespace
} // namespace vexo
