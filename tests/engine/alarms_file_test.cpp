/*
 * Checks how alarm lines travel between memory and disk: bytes are split into lines, lines are
 * joined back with CR LF, the file's path is derived from the executable's, and load and save
 * apply these steps to real files. The save tests work in a TempDir and compare contents, modes,
 * folder listings and whole error messages, so a save that fails part way or leaves something
 * behind is noticed. Some of them change state of the whole process, such as the umask or the file
 * size limit, so they must not share a process with tests running at the same time.
 */
#include "engine/alarms_file.h"
#include "tests/engine/file_fixture.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vexo {
namespace {

    using Lines = std::vector<std::string>;
    namespace fs = std::filesystem;
    using namespace std::string_literals;

    using test::errorOf;
    using test::modeOf;
    using test::readFile;
    using test::TempDir;
    using test::UmaskScope;
    using test::writeFile;

    // ---- splitting and joining ------------------------------------------------------------------

    struct SplitCase {
        const char* name;
        // A std::string and not a C string, so that a row can hold NUL bytes. Such rows need the s
        // suffix, because a plain literal converted to std::string stops at its first NUL.
        std::string bytes;
        Lines lines;
    };

    class SplitLines : public testing::TestWithParam<SplitCase> { };

    TEST_P(SplitLines, Splits)
    {
        EXPECT_EQ(splitLines(GetParam().bytes).lines(), GetParam().lines);
    }

    // CR LF, CR and LF each end a line, and the pair CR LF counts once: "a\n\rb" has two ends with
    // an empty line between them, "a\r\nb" has one. An end closes a line and does not open the
    // next, so "a\r\n" gives one line and "a\r\n\r\n" gives two. The first NUL ends the text, even
    // between CR and LF. Byte order marks, invalid UTF-8 and blanks come through unchanged.
    INSTANTIATE_TEST_SUITE_P(Rules, SplitLines,
        testing::Values(SplitCase { "Empty", "", {} },
            SplitCase { "OneLineWithoutEnd", "a", { "a" } },
            SplitCase { "CrLf", "a\r\nb\r\n", { "a", "b" } },
            SplitCase { "Lf", "a\nb\n", { "a", "b" } }, SplitCase { "Cr", "a\rb\r", { "a", "b" } },
            SplitCase { "LastLineWithoutEnd", "a\r\nb", { "a", "b" } },
            SplitCase { "LfCrIsTwoEnds", "a\n\rb", { "a", "", "b" } },
            SplitCase { "CrCr", "a\r\rb", { "a", "", "b" } },
            SplitCase { "LfLf", "a\n\nb", { "a", "", "b" } },
            SplitCase { "CrLfCrLf", "a\r\n\r\nb", { "a", "", "b" } },
            SplitCase { "MixedEnds", "a\rb\nc\r\nd", { "a", "b", "c", "d" } },
            SplitCase { "OnlyCrLf", "\r\n", { "" } }, SplitCase { "OnlyLf", "\n", { "" } },
            SplitCase { "OnlyCr", "\r", { "" } }, SplitCase { "OnlyLfCr", "\n\r", { "", "" } },
            SplitCase { "EndAtTheEndAddsNoLine", "a\r\n", { "a" } },
            SplitCase { "EmptyLastLineKept", "a\r\n\r\n", { "a", "" } },
            SplitCase { "LeadingEmptyLine", "\r\n7:30:00=x\r\n", { "", "7:30:00=x" } },
            SplitCase { "NulEndsTheText", "a=1\r\nb=2\0c=3\r\n"s, { "a=1", "b=2" } },
            SplitCase { "NulAtTheStart", "\0a\r\n"s, {} },
            SplitCase { "NulAfterLineEnd", "a\r\n\0b"s, { "a" } },
            SplitCase { "NulBetweenCrAndLf", "a\r\0\nb"s, { "a" } },
            SplitCase { "ByteOrderMarkKept",
                "\xEF\xBB\xBF"
                "7:30:00=x\r\n",
                { "\xEF\xBB\xBF"
                  "7:30:00=x" } },
            SplitCase { "InvalidUtf8Kept", "\xFF\xFE=\x80\xC0\r\n", { "\xFF\xFE=\x80\xC0" } },
            SplitCase { "NothingTrimmed", " 7:30:00 = x \t\r\n", { " 7:30:00 = x \t" } }),
        [](const testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

    // The 10 MiB line also holds an '=' and a lone UTF-8 lead byte, so a length limit, a cut at
    // the '=' or a check of the encoding would all show up here.
    TEST(SplitLinesLarge, KeepsATenMegabyteLine)
    {
        std::string big(10 * 1024 * 1024, 'x');
        big[5] = '=';
        big[100] = '\xC3';
        const Lines lines = splitLines("a\r\n" + big + "\rb").lines();
        ASSERT_EQ(lines.size(), 3U);
        EXPECT_EQ(lines[0], "a");
        EXPECT_EQ(lines[1], big);
        EXPECT_EQ(lines[2], "b");
    }

    // CR LF follows each line instead of standing between lines. That keeps an empty list (no
    // bytes) distinct from a list with one empty line (two bytes). A NUL inside a line is written
    // as it is, although splitLines would stop there when reading it back.
    TEST(JoinLines, EndsEveryLineWithCrLf)
    {
        EXPECT_EQ(joinLines({}), "");
        EXPECT_EQ(joinLines({ "" }), "\r\n");
        EXPECT_EQ(joinLines({ "7:30:00=Meeting" }), "7:30:00=Meeting\r\n");
        EXPECT_EQ(joinLines({ "a", "", "b" }), "a\r\n\r\nb\r\n");
        EXPECT_EQ(joinLines({ "a\0b"s }), "a\0b\r\n"s);
    }

    // Joining and splitting undo each other as long as no line contains CR, LF or NUL. Because of
    // i % 24 the same 24 keys come back again and again, so merging or reordering equal keys would
    // be caught.
    TEST(JoinLines, RoundTripsManyLines)
    {
        Lines lines;
        lines.reserve(200'000);
        for (int i = 0; i < 200'000; ++i)
            lines.push_back(std::to_string(i % 24) + ":30:00=message number " + std::to_string(i));
        EXPECT_EQ(splitLines(joinLines(lines)).lines(), lines);
    }

    // ---- file location -------------------------------------------------------------------------

    TEST(AlarmsFilePath, IsInTheExecutablesFolder)
    {
        // Whatever follows the last slash is replaced by the file name, and dots in folder names
        // play no part. Without a slash the result is a bare relative name.
        EXPECT_EQ(alarmsFilePath("/opt/vexo/vexo-alarm"), "/opt/vexo/Alarms.alm");
        EXPECT_EQ(
            alarmsFilePath("/home/u/my.apps/v1.2/vexo.bin"), "/home/u/my.apps/v1.2/Alarms.alm");
        EXPECT_EQ(alarmsFilePath("/vexo-alarm"), "/Alarms.alm");
        EXPECT_EQ(alarmsFilePath("/dir/"), "/dir/Alarms.alm");
        EXPECT_EQ(alarmsFilePath("vexo-alarm"), "Alarms.alm");
        EXPECT_EQ(alarmsFilePath(""), "Alarms.alm");
    }

    // ---- load ----------------------------------------------------------------------------------

    TEST(LoadAlarmsFile, ReadsEveryLineUnchanged)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        // All three line ends occur, and the last line has none; it must still be returned.
        writeFile(path,
            "\xEF\xBB\xBF"
            "7:30:00=Meeting\r\n\r\nabc\n8:00:00=a=b\r9:00:00=");
        // The parentheses around the list are needed: braces do not group for the preprocessor, so
        // the commas inside would otherwise split the macro's arguments.
        EXPECT_EQ(loadAlarmsFile(path).lines(),
            (Lines { "\xEF\xBB\xBF"
                     "7:30:00=Meeting",
                "", "abc", "8:00:00=a=b", "9:00:00=" }));
    }

    TEST(LoadAlarmsFile, EmptyFileGivesNoLines)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "");
        EXPECT_TRUE(loadAlarmsFile(path).empty());
    }

    // errorOf returns "no error" when nothing is thrown, so the comparison also fails if a missing
    // file is taken for an empty list.
    TEST(LoadAlarmsFile, MissingFileFails)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        EXPECT_EQ(errorOf<FileError>([&] { loadAlarmsFile(path); }),
            "cannot load " + path + ": No such file or directory");
    }

    // On Linux a folder can be opened for reading and only the read itself fails, so a successful
    // open is not enough to accept the path.
    TEST(LoadAlarmsFile, FolderFails)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        fs::create_directory(path);
        EXPECT_EQ(errorOf<FileError>([&] { loadAlarmsFile(path); }),
            "cannot load " + path + ": Is a directory");
    }

    TEST(LoadAlarmsFile, UnreadableFileFails)
    {
        if (::geteuid() == 0)
            GTEST_SKIP() << "the superuser reads any file";
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "7:30:00=x\r\n");
        ::chmod(path.c_str(), 0);
        EXPECT_EQ(errorOf<FileError>([&] { loadAlarmsFile(path); }),
            "cannot load " + path + ": Permission denied");
    }

    TEST(LoadAlarmsFile, ReadsAFileWithoutAKnownSize)
    {
        // /proc files report a size of 0; the whole content is still read.
        const Lines lines = loadAlarmsFile("/proc/self/status").lines();
        // An ASSERT, because the next check indexes the first line and must not run on an empty
        // list.
        ASSERT_FALSE(lines.empty());
        // rfind with position 0 can match only at index 0, so this asks whether the line begins
        // with "Name:".
        EXPECT_EQ(lines[0].rfind("Name:", 0), 0U);
    }

    // ---- save ----------------------------------------------------------------------------------

    TEST(SaveAlarmsFile, WritesEveryLineWithCrLf)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        saveAlarmsFile(path, { "7:30:00=Meeting", "abc", "8:00:00=a=b" });
        EXPECT_EQ(readFile(path), "7:30:00=Meeting\r\nabc\r\n8:00:00=a=b\r\n");
        // The listing shows that no temporary file stays beside the target.
        EXPECT_EQ(folder.names(), Lines { "Alarms.alm" });
    }

    // Covers both ways to an empty file: creating one where nothing was, and emptying one that had
    // content.
    TEST(SaveAlarmsFile, NoEntriesGiveAZeroByteFile)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        saveAlarmsFile(path, {});
        EXPECT_TRUE(fs::exists(path));
        EXPECT_EQ(fs::file_size(path), 0U);
        writeFile(path, "7:30:00=x\r\n");
        saveAlarmsFile(path, {});
        EXPECT_EQ(fs::file_size(path), 0U);
    }

    // The new content is 5 bytes against 100000 old ones, so any old bytes left behind the new
    // ones would show in the comparison.
    TEST(SaveAlarmsFile, ReplacesAnExistingFile)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, std::string(100000, 'x'));
        saveAlarmsFile(path, { "a=1" });
        EXPECT_EQ(readFile(path), "a=1\r\n");
        EXPECT_EQ(folder.names(), Lines { "Alarms.alm" });
    }

    // Loading and saving normalises the file and is not lossless: LF and CR become CR LF, the
    // "\n\r" yields an empty line, and "e=5" is gone because the NUL before it ended the text.
    TEST(SaveAlarmsFile, OtherLineEndsComeBackAsCrLf)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "a=1\nb=2\rc=3\n\rd=4\0e=5"s);
        saveAlarmsFile(path, loadAlarmsFile(path));
        EXPECT_EQ(readFile(path), "a=1\r\nb=2\r\nc=3\r\n\r\nd=4\r\n");
    }

    TEST(SaveAlarmsFile, RoundTripsLargeAndOddLines)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        Lines lines { "\xEF\xBB\xBF"
                      "7:30:00=x",
            "\xFF\xFE\x80", "7:30:00=a=b", "", "=", std::string(10 * 1024 * 1024, 'm') };
        saveAlarmsFile(path, lines);
        EXPECT_EQ(loadAlarmsFile(path).lines(), lines);
    }

    // A new file gets 0666 minus the umask: 0666 without the bits of 027 is 0640, and with a mask
    // of 0 it stays 0666. A temporary file created with a private mode such as 0600 and moved into
    // place unchanged would fail both checks.
    TEST(SaveAlarmsFile, NewFileFollowsTheUmask)
    {
        TempDir folder;
        UmaskScope mask(027);
        const std::string path = folder.file("Alarms.alm");
        saveAlarmsFile(path, { "a=1" });
        EXPECT_EQ(modeOf(path), 0640U);
        const std::string other = folder.file("Other.alm");
        {
            UmaskScope open(0);
            saveAlarmsFile(other, { "a=1" });
        }
        EXPECT_EQ(modeOf(other), 0666U);
    }

    // Under mask 022 a new file would get 0644, so 0620 can only come from the old file. The group
    // write bit matters too: the mask would strip it if the mode were merely passed on creation.
    TEST(SaveAlarmsFile, KeepsThePermissionsOfTheFileItReplaces)
    {
        TempDir folder;
        UmaskScope mask(022);
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old\r\n");
        ::chmod(path.c_str(), 0620);
        saveAlarmsFile(path, { "new" });
        EXPECT_EQ(readFile(path), "new\r\n");
        EXPECT_EQ(modeOf(path), 0620U);
    }

    // Renaming a new file over the old one needs write permission on the folder only, so it would
    // succeed here. The save must respect the mode of the file itself and refuse.
    TEST(SaveAlarmsFile, ReadOnlyFileFailsAndStaysAsItWas)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old\r\n");
        ::chmod(path.c_str(), 0444);
        EXPECT_EQ(errorOf<FileError>([&] { saveAlarmsFile(path, { "new" }); }),
            "cannot save " + path + ": Permission denied");
        EXPECT_EQ(readFile(path), "old\r\n");
        EXPECT_EQ(modeOf(path), 0444U);
        EXPECT_EQ(folder.names(), Lines { "Alarms.alm" });
    }

    // The reverse case: the file may be writable, but no entry can be created or renamed in its
    // folder. Both an existing and a new target must fail.
    TEST(SaveAlarmsFile, ReadOnlyFolderFails)
    {
        TempDir folder;
        const std::string sub = folder.file("ro");
        fs::create_directory(sub);
        const std::string path = sub + "/Alarms.alm";
        writeFile(path, "old\r\n");
        ::chmod(sub.c_str(), 0555);
        EXPECT_EQ(errorOf<FileError>([&] { saveAlarmsFile(path, { "new" }); }),
            "cannot save " + path + ": Permission denied");
        const std::string fresh = sub + "/New.alm";
        EXPECT_EQ(errorOf<FileError>([&] { saveAlarmsFile(fresh, { "new" }); }),
            "cannot save " + fresh + ": Permission denied");
        ::chmod(sub.c_str(), 0755);
        // The folder is writable again by now; with mode 0555 nothing inside it could be deleted
        // later.
        EXPECT_EQ(readFile(path), "old\r\n");
        EXPECT_FALSE(fs::exists(fresh));
        EXPECT_EQ(fs::directory_iterator(sub)->path().filename(), "Alarms.alm");
    }

    // Saving does not create parent folders.
    TEST(SaveAlarmsFile, MissingFolderFails)
    {
        TempDir folder;
        const std::string path = folder.file("gone") + "/Alarms.alm";
        EXPECT_EQ(errorOf<FileError>([&] { saveAlarmsFile(path, { "a=1" }); }),
            "cannot save " + path + ": No such file or directory");
    }

    // The listing at the end matters as much as the message: a temporary file written before the
    // folder was noticed must be gone.
    TEST(SaveAlarmsFile, FolderInPlaceOfTheFileFails)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        fs::create_directory(path);
        EXPECT_EQ(errorOf<FileError>([&] { saveAlarmsFile(path, { "a=1" }); }),
            "cannot save " + path + ": Is a directory");
        EXPECT_EQ(folder.names(), Lines { "Alarms.alm" });
    }

    // The file to write is 102 bytes (100 plus CR LF) and the limit is 16, so the write fails with
    // "File too large". SIGXFSZ must be ignored first, because its default action ends the process
    // before the write can return an error.
    TEST(SaveAlarmsFile, FailedWriteLeavesTheOldFileAndNoTemporary)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old\r\n");
        // A file size limit makes the write of the temporary file fail part way.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit {};
        ::getrlimit(RLIMIT_FSIZE, &oldLimit);
        rlimit small = oldLimit;
        // Only the soft limit is lowered. The hard limit stays, so that an ordinary user can raise
        // the soft one again afterwards.
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The message is stored and compared later, once the limit and the signal handler are
        // restored, because both apply to the whole process, including output of the test
        // framework.
        const std::string error
            = errorOf<FileError>([&] { saveAlarmsFile(path, { std::string(100, 'x') }); });
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(error, "cannot save " + path + ": File too large");
        EXPECT_EQ(readFile(path), "old\r\n");
        EXPECT_EQ(folder.names(), Lines { "Alarms.alm" });
    }

    // A file newly created by the superuser would belong to user 0, so the owner and group have to
    // be carried over to the replacement.
    TEST(SaveAlarmsFile, KeepsTheOwnerOfTheFileItReplaces)
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only the superuser can give a file away";
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old\r\n");
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        saveAlarmsFile(path, { "new" });
        struct stat st { };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534U);
        EXPECT_EQ(st.st_gid, 65534U);
        EXPECT_EQ(readFile(path), "new\r\n");
    }

    // Renaming onto the link's own path would turn the link into a plain file and leave real.alm
    // with its old content. The save has to follow the link and replace its target, leaving no
    // extra file in the folder.
    TEST(SaveAlarmsFile, ReplacesTheFileBehindALink)
    {
        TempDir folder;
        const std::string real = folder.file("real.alm");
        const std::string link = folder.file("Alarms.alm");
        writeFile(real, "old\r\n");
        fs::create_symlink(real, link);
        saveAlarmsFile(link, { "new" });
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(readFile(real), "new\r\n");
        EXPECT_EQ(folder.names(), (Lines { "Alarms.alm", "real.alm" }));
    }

} // namespace
} // namespace vexo
