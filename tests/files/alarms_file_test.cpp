// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/alarm_lines.h"
#include "files/alarms_file.h"
#include "tests/files/file_fixture.h"
#include "tests/list_lines.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ios>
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

    // The file holds the lines that the engine splits and joins.
    AlarmList loadLines(const std::string& path)
    {
        // A FileError from the load passes through to the caller, which lets the failure tests
        // below catch it around this one call.
        return splitLines(loadAlarmsFile(path));
    }
    void saveLines(const std::string& path, const AlarmList& lines)
    {
        // Joining ends every line with CR LF, the last one included, so an empty list becomes an
        // empty text and not a lone line end.
        saveAlarmsFile(path, joinLines(lines));
    }

    // ---- file location -------------------------------------------------------------------------

    TEST(AlarmsFilePath, IsInTheExecutablesFolder)
    {
        // Everything after the last slash is replaced by the file's name, and the slash itself
        // stays.
        EXPECT_EQ(alarmsFilePath("/opt/vexo/vexo-alarm"), "/opt/vexo/Alarms.alm");
        // Dots in folder names or in the program's name play no part; only the last slash decides.
        EXPECT_EQ(
            alarmsFilePath("/home/u/my.apps/v1.2/vexo.bin"), "/home/u/my.apps/v1.2/Alarms.alm");
        // A program in the root folder must keep the slash, or the path would turn into a relative
        // one.
        EXPECT_EQ(alarmsFilePath("/vexo-alarm"), "/Alarms.alm");
        EXPECT_EQ(alarmsFilePath("/dir/"), "/dir/Alarms.alm");
        // Without a slash there is no folder to keep, so the result is relative to the current
        // folder.
        EXPECT_EQ(alarmsFilePath("vexo-alarm"), "Alarms.alm");
        EXPECT_EQ(alarmsFilePath(""), "Alarms.alm");
    }

    // ---- load ----------------------------------------------------------------------------------

    TEST(LoadAlarmsFile, ReadsEveryLineUnchanged)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        // Mixes the three line ends CR LF, LF and CR, and leaves the last line without one. The
        // byte order mark is a literal of its own because the "7" after it is a hex digit and
        // would be read as part of the escape.
        writeFile(path,
            "\xEF\xBB\xBF"
            "7:30:00=Meeting\r\n\r\nabc\n8:00:00=a=b\r9:00:00=");
        // The mark stays at the front of the first line, the blank line is kept as an entry, and
        // the unfinished last line counts as a line.
        EXPECT_EQ(linesOf(loadLines(path)),
            (Lines { "\xEF\xBB\xBF"
                     "7:30:00=Meeting",
                "", "abc", "8:00:00=a=b", "9:00:00=" }));
    }

    TEST(LoadAlarmsFile, EmptyFileGivesNoLines)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "");
        // No bytes means no lines, not one blank line, which matches what saving an empty list
        // writes.
        EXPECT_TRUE(loadLines(path).empty());
    }

    TEST(LoadAlarmsFile, MissingFileFails)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        // The message is made of the action, the path and the system's own text for the error.
        EXPECT_EQ(errorOf<FileError>([&] { loadLines(path); }),
            "cannot load " + path + ": No such file or directory");
    }

    TEST(LoadAlarmsFile, FolderFails)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        fs::create_directory(path);
        // Linux lets a program open a folder for reading, so a successful open does not yet mean
        // that there is a file to read.
        EXPECT_EQ(errorOf<FileError>([&] { loadLines(path); }),
            "cannot load " + path + ": Is a directory");
    }

    TEST(LoadAlarmsFile, UnreadableFileFails)
    {
        // Permission bits do not hold the superuser back, so the load would succeed and the check
        // below would fail.
        if (::geteuid() == 0)
            GTEST_SKIP() << "the superuser reads any file";
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "7:30:00=x\r\n");
        ::chmod(path.c_str(), 0);
        EXPECT_EQ(errorOf<FileError>([&] { loadLines(path); }),
            "cannot load " + path + ": Permission denied");
    }

    TEST(LoadAlarmsFile, ReadsAFileWithoutAKnownSize)
    {
        // /proc files report a size of 0; the whole content is still read.
        const Lines lines = linesOf(loadLines("/proc/self/status"));
        // Must stop the test when it fails, because lines[0] of an empty vector is undefined.
        ASSERT_FALSE(lines.empty());
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with "Name:".
        EXPECT_EQ(lines[0].rfind("Name:", 0), 0U);
    }

    // ---- save ----------------------------------------------------------------------------------

    TEST(SaveAlarmsFile, WritesEveryLineWithCrLf)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        saveLines(path, { "7:30:00=Meeting", "abc", "8:00:00=a=b" });
        EXPECT_EQ(readFile(path), "7:30:00=Meeting\r\nabc\r\n8:00:00=a=b\r\n");
        // The folder holds the saved file alone, so no temporary file was left behind.
        EXPECT_EQ(folder.names(), Lines { "Alarms.alm" });
    }

    TEST(SaveAlarmsFile, NoEntriesGiveAZeroByteFile)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        saveLines(path, {});
        EXPECT_TRUE(fs::exists(path));
        EXPECT_EQ(fs::file_size(path), 0U);
        // The second round starts from a file with content, which the save of an empty list has to
        // cut to nothing.
        writeFile(path, "7:30:00=x\r\n");
        saveLines(path, {});
        EXPECT_EQ(fs::file_size(path), 0U);
    }

    TEST(SaveAlarmsFile, ReplacesAnExistingFile)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        // The old content is far longer than the new, so any part of it that survived the save
        // would show up after "a=1".
        writeFile(path, std::string(100000, 'x'));
        saveLines(path, { "a=1" });
        EXPECT_EQ(readFile(path), "a=1\r\n");
        EXPECT_EQ(folder.names(), Lines { "Alarms.alm" });
    }

    TEST(SaveAlarmsFile, OtherLineEndsComeBackAsCrLf)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        // The s suffix makes a std::string of the full length; a plain literal would end at the
        // zero byte, and "e=5" would never reach the file.
        writeFile(path, "a=1\nb=2\rc=3\n\rd=4\0e=5"s);
        saveLines(path, loadLines(path));
        // LF followed by CR is two line ends, not one, hence the blank line before "d=4". Loading
        // stops at the zero byte, so "e=5" is gone from the saved file.
        EXPECT_EQ(readFile(path), "a=1\r\nb=2\r\nc=3\r\n\r\nd=4\r\n");
    }

    TEST(SaveAlarmsFile, RoundTripsLargeAndOddLines)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        // Bytes that are not valid UTF-8, a blank line, an empty key and a single line of 10 MiB
        // must all come back exactly as they went in.
        Lines lines { "\xEF\xBB\xBF"
                      "7:30:00=x",
            "\xFF\xFE\x80", "7:30:00=a=b", "", "=", std::string(10 * 1024 * 1024, 'm') };
        saveLines(path, lines);
        EXPECT_EQ(linesOf(loadLines(path)), lines);
    }

    TEST(SaveAlarmsFile, NewFileFollowsTheUmask)
    {
        TempDir folder;
        UmaskScope mask(027);
        const std::string path = folder.file("Alarms.alm");
        saveLines(path, { "a=1" });
        // A new file asks for mode 0666 and the umask takes its bits away: 0666 without 027 leaves
        // 0640.
        EXPECT_EQ(modeOf(path), 0640U);
        const std::string other = folder.file("Other.alm");
        {
            // With nothing masked the full 0666 has to appear, which shows that the save brings no
            // restriction of its own.
            UmaskScope open(0);
            saveLines(other, { "a=1" });
        }
        EXPECT_EQ(modeOf(other), 0666U);
    }

    TEST(SaveAlarmsFile, KeepsThePermissionsOfTheFileItReplaces)
    {
        TempDir folder;
        // This umask would turn 0620 into 0600, so the old mode survives only if the save sets it
        // explicitly instead of relying on how the new file is created.
        UmaskScope mask(022);
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old\r\n");
        ::chmod(path.c_str(), 0620);
        saveLines(path, { "new" });
        EXPECT_EQ(readFile(path), "new\r\n");
        EXPECT_EQ(modeOf(path), 0620U);
    }

    // Set-group-ID, set-user-ID and sticky bits are the user's choice as much as the others.
    TEST(SaveAlarmsFile, KeepsTheSpecialModeBitsOfTheFileItReplaces)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        for (const mode_t mode : { 02660, 04640, 01644 }) {
            writeFile(path, "old\r\n");
            // The mode is set after the content is written, since on Linux a write can clear the
            // set-user-ID bit. The same holds inside a save: a write or a change of owner that
            // came after setting the mode could lose these bits.
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            saveLines(path, { "new" });
            EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
        }
    }

    // What a save writes, the next load can read: a list larger than a load takes in is no save,
    // and the old file stays.
    TEST(SaveAlarmsFile, ListLargerThanALoadTakesInFailsAndKeepsTheOldFile)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old\r\n");
        // One byte above the limit. The text goes straight to saveAlarmsFile, as joining lines
        // would add line ends to the size.
        const std::string huge(kMaxFileSize + 1, 'a');
        EXPECT_EQ(errorOf<FileError>([&] { saveAlarmsFile(path, huge); }),
            "cannot save " + path + ": the list is larger than 256 MiB, more than a load takes in");
        EXPECT_EQ(readFile(path), "old\r\n");
        EXPECT_EQ(folder.names(), std::vector<std::string> { "Alarms.alm" });
    }

    // Replacing a file by a rename needs write permission on the folder only, so the file's own
    // read-only mode would not stop it. The save has to respect that mode itself, and report it
    // before anything changes.
    TEST(SaveAlarmsFile, ReadOnlyFileFailsAndStaysAsItWas)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old\r\n");
        ::chmod(path.c_str(), 0444);
        EXPECT_EQ(errorOf<FileError>([&] { saveLines(path, { "new" }); }),
            "cannot save " + path + ": Permission denied");
        EXPECT_EQ(readFile(path), "old\r\n");
        EXPECT_EQ(modeOf(path), 0444U);
        EXPECT_EQ(folder.names(), Lines { "Alarms.alm" });
    }

    TEST(SaveAlarmsFile, ReadOnlyFolderFails)
    {
        TempDir folder;
        // A folder inside the temporary one is made read-only, so the outer folder keeps its
        // permissions.
        const std::string sub = folder.file("ro");
        fs::create_directory(sub);
        const std::string path = sub + "/Alarms.alm";
        // The file has to be written before the folder loses its write permission, or it could not
        // be created.
        writeFile(path, "old\r\n");
        ::chmod(sub.c_str(), 0555);
        EXPECT_EQ(errorOf<FileError>([&] { saveLines(path, { "new" }); }),
            "cannot save " + path + ": Permission denied");
        // The second path has no file yet, so this covers creating one as well as replacing one.
        const std::string fresh = sub + "/New.alm";
        EXPECT_EQ(errorOf<FileError>([&] { saveLines(fresh, { "new" }); }),
            "cannot save " + fresh + ": Permission denied");
        ::chmod(sub.c_str(), 0755);
        EXPECT_EQ(readFile(path), "old\r\n");
        EXPECT_FALSE(fs::exists(fresh));
        EXPECT_EQ(fs::directory_iterator(sub)->path().filename(), "Alarms.alm");
    }

    TEST(SaveAlarmsFile, MissingFolderFails)
    {
        TempDir folder;
        // The "gone" folder is never created, and a save does not create it either: it reports the
        // missing folder.
        const std::string path = folder.file("gone") + "/Alarms.alm";
        EXPECT_EQ(errorOf<FileError>([&] { saveLines(path, { "a=1" }); }),
            "cannot save " + path + ": No such file or directory");
    }

    TEST(SaveAlarmsFile, FolderInPlaceOfTheFileFails)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        fs::create_directory(path);
        // The folder must neither be replaced nor have a file put into it, and the check after
        // this one shows that no temporary file stays beside it.
        EXPECT_EQ(errorOf<FileError>([&] { saveLines(path, { "a=1" }); }),
            "cannot save " + path + ": Is a directory");
        EXPECT_EQ(folder.names(), Lines { "Alarms.alm" });
    }

    TEST(SaveAlarmsFile, FailedWriteLeavesTheOldFileAndNoTemporary)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old\r\n");
        // A file size limit makes the write of the temporary file fail part way.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit oldLimit {};
        ::getrlimit(RLIMIT_FSIZE, &oldLimit);
        // Copying the old limits keeps the hard limit as it was. A process without privileges may
        // raise its soft limit again only up to the hard one, so lowering both would make the
        // change permanent.
        rlimit small = oldLimit;
        // The joined text is 100 characters plus CR LF, 102 bytes, so it passes the limit of 16
        // whatever the sizes of the single writes.
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The error is only stored here and checked after the limit is lifted, because test output
        // sent to a file would be subject to the same limit.
        const std::string error
            = errorOf<FileError>([&] { saveLines(path, { std::string(100, 'x') }); });
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        // The handler comes back after the limit does. The default action of SIGXFSZ ends the
        // process, so it must stay ignored for as long as a write could exceed the small limit.
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(error, "cannot save " + path + ": File too large");
        EXPECT_EQ(readFile(path), "old\r\n");
        EXPECT_EQ(folder.names(), Lines { "Alarms.alm" });
    }

    TEST(SaveAlarmsFile, KeepsTheOwnerOfTheFileItReplaces)
    {
        // Linux lets only a privileged process change a file's owner, so the setup below could not
        // be done by an ordinary user.
        if (::geteuid() != 0)
            GTEST_SKIP() << "only the superuser can give a file away";
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old\r\n");
        // A file newly made by the superuser would belong to user 0, so finding 65534 afterwards
        // shows that the save carried the owner over.
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        saveLines(path, { "new" });
        struct stat st { };
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534U);
        EXPECT_EQ(st.st_gid, 65534U);
        EXPECT_EQ(readFile(path), "new\r\n");
    }

    TEST(SaveAlarmsFile, ReplacesTheFileBehindALink)
    {
        TempDir folder;
        const std::string real = folder.file("real.alm");
        const std::string link = folder.file("Alarms.alm");
        writeFile(real, "old\r\n");
        fs::create_symlink(real, link);
        // The save is given the link's path. Renaming a new file onto that path would replace the
        // link itself and leave real.alm with its old content, so the link has to be followed
        // first.
        saveLines(link, { "new" });
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(readFile(real), "new\r\n");
        // Both names are still there and nothing else is, so the temporary file is gone here too.
        EXPECT_EQ(folder.names(), (Lines { "Alarms.alm", "real.alm" }));
    }

} // namespace
} // namespace vexo
