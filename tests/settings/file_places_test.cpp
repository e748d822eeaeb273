// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/file_places.h"

#include "files/alarms_file.h"
#include "files/folders.h"
#include "files/path.h"
#include "settings/profile_file.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ios>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vexo {
namespace {

    namespace fs = std::filesystem;
    using test::readFile;
    using test::TempDir;
    using test::writeFile;

    // One row for userFilesFolder(): its three inputs in the order of the call, then the folder it
    // must give.
    struct FolderCase {
        const char* xdgDataHome;
        const char* home;
        const char* accountHome;
        const char* want;
    };

    // GoogleTest finds this overload by its name and prints the row with it when a case fails.
    void PrintTo(const FolderCase& c, std::ostream* os)
    {
        *os << "XDG_DATA_HOME=\"" << c.xdgDataHome << "\" HOME=\"" << c.home << "\" account=\""
            << c.accountHome << "\"";
    }

    class UserFilesFolder : public testing::TestWithParam<FolderCase> { };

    // The first absolute path among the three inputs wins. The XDG value gets only /vexo-alarm
    // added, while either home gets /.local/share/vexo-alarm. Closing slashes are not doubled:
    // "/data//" gives "/data/vexo-alarm" and "/" gives "/vexo-alarm".
    TEST_P(UserFilesFolder, FollowsTheXdgRules)
    {
        const FolderCase& c = GetParam();
        EXPECT_EQ(userFilesFolder(c.xdgDataHome, c.home, c.accountHome), c.want);
    }

    // A relative XDG value is invalid and passed over, as the base directory rules say.
    INSTANTIATE_TEST_SUITE_P(Cases, UserFilesFolder,
        testing::Values(FolderCase { "/data", "/home/u", "/acct", "/data/vexo-alarm" },
            FolderCase { "", "/home/u", "/acct", "/home/u/.local/share/vexo-alarm" },
            FolderCase { "data", "/home/u", "/acct", "/home/u/.local/share/vexo-alarm" },
            FolderCase { "", "", "/acct", "/acct/.local/share/vexo-alarm" },
            FolderCase { "", "home", "/acct", "/acct/.local/share/vexo-alarm" },
            FolderCase { "/data//", "", "", "/data/vexo-alarm" },
            FolderCase { "", "/", "", "/.local/share/vexo-alarm" },
            FolderCase { "/", "", "", "/vexo-alarm" }, FolderCase { "", "", "", "" }));

    mode_t modeOf(const std::string& path)
    {
        // The mask keeps the permission bits with the sticky, set-user and set-group bits and
        // drops the file type. A path that cannot be examined gives 0, which matches none of the
        // modes expected here.
        struct stat st { };
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    TEST(FilePlaces, WritableCopyKeepsBothFilesBesideItself)
    {
        TempDir dir;
        // Without a user folder the load and save paths are the same. The bin folder does not
        // exist, so the paths are given without looking for it.
        const FilePlaces places(dir / "bin/vexo-alarm");
        EXPECT_FALSE(places.perUser());
        EXPECT_EQ(places.alarmsForLoad(), dir / "bin/Alarms.alm");
        EXPECT_EQ(places.alarmsForSave(), dir / "bin/Alarms.alm");
        EXPECT_EQ(places.settingsForLoad(), dir / "bin/vexo-alarm.INI");
        EXPECT_EQ(places.settingsForSave(), dir / "bin/vexo-alarm.INI");
    }

    TEST(FilePlaces, ReadsTheUsersFileFirstThenTheOneBesideTheExecutable)
    {
        TempDir dir;
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "user");
        const FilePlaces places(dir / "bin/my.alarm", dir / "user/");
        EXPECT_TRUE(places.perUser());
        // Nothing at all yet: the user's own, which the load finds missing.
        EXPECT_EQ(places.alarmsForLoad(), dir / "user/Alarms.alm");
        EXPECT_EQ(places.settingsForLoad(), dir / "user/my.INI");
        // Nothing of the user's yet: the administrator's starting files.
        writeFile(dir / "bin/Alarms.alm", "");
        writeFile(dir / "bin/my.INI", "");
        EXPECT_EQ(places.alarmsForLoad(), dir / "bin/Alarms.alm");
        EXPECT_EQ(places.settingsForLoad(), dir / "bin/my.INI");
        writeFile(dir / "user/Alarms.alm", "");
        writeFile(dir / "user/my.INI", "");
        EXPECT_EQ(places.alarmsForLoad(), dir / "user/Alarms.alm");
        EXPECT_EQ(places.settingsForLoad(), dir / "user/my.INI");
    }

    TEST(FilePlaces, UsersFileThatCannotBeReadIsStillTheOneLoaded)
    {
        // Falling back to the administrator's copy would hide the user's own alarms, and the
        // next save would replace them with the starting list.
        TempDir dir;
        fs::create_directories(dir / "user");
        // A link to nothing is an entry that exists but cannot be opened. A check that follows
        // links, such as fs::exists(), would call it missing and choose the copy beside the
        // program.
        fs::create_symlink(dir / "nowhere", dir / "user/Alarms.alm");
        const FilePlaces places(dir / "bin/vexo-alarm", dir / "user");
        EXPECT_EQ(places.alarmsForLoad(), dir / "user/Alarms.alm");
    }

    TEST(FilePlaces, SaveMakesThePrivateFolderWithItsParents)
    {
        TempDir dir;
        // Under a mask of 022 a folder made with the usual 0777 would end up as 0755, so the 0700
        // below has to be asked for by the code. The mask belongs to the whole process and is put
        // back right after the call that makes the folders.
        const mode_t oldMask = ::umask(022);
        const FilePlaces places(dir / "bin/vexo-alarm", dir / "home/.local/share/vexo-alarm");
        const std::string alarms = places.alarmsForSave();
        ::umask(oldMask);
        EXPECT_EQ(alarms, dir / "home/.local/share/vexo-alarm/Alarms.alm");
        EXPECT_EQ(places.settingsForSave(), dir / "home/.local/share/vexo-alarm/vexo-alarm.INI");
        for (const char* folder :
            { "home", "home/.local", "home/.local/share", "home/.local/share/vexo-alarm" })
            EXPECT_EQ(modeOf(dir / folder), 0700u) << folder;
        // Making the folder writes no file: a save that fails later leaves nothing behind.
        EXPECT_TRUE(fs::is_empty(dir / "home/.local/share/vexo-alarm"));
    }

    TEST(FilePlaces, ExistingFolderKeepsItsMode)
    {
        TempDir dir;
        fs::create_directories(dir / "user");
        ::chmod((dir / "user").c_str(), 0750);
        // 0750 lets the group read but not write, so the folder is accepted, and it is not
        // tightened to the 0700 that a new folder gets.
        const FilePlaces places(dir / "bin/vexo-alarm", dir / "user");
        places.alarmsForSave();
        EXPECT_EQ(modeOf(dir / "user"), 0750u);
    }

    TEST(FilePlaces, FirstSettingsSaveStartsFromTheAdministratorsFile)
    {
        TempDir dir;
        fs::create_directories(dir / "bin");
        const std::string shipped
            = "; for everyone\r\n[Settings]\r\nBeepTone=1200\r\n[Site]\r\nRoom=4\r\n";
        writeFile(dir / "bin/vexo-alarm.INI", shipped);
        const FilePlaces places(dir / "bin/vexo-alarm", dir / "user");

        // ProfileFile is given nothing but the returned path, so the comment line and the [Site]
        // section can reach the user's file only through a copy that settingsForSave() has put
        // there.
        ProfileFile ini(places.settingsForSave(), ProfileFile::Writes::OnFlush);
        ini.writeInteger("Settings", "BeepTone", 900);
        ini.flush();
        EXPECT_EQ(readFile(dir / "user/vexo-alarm.INI"),
            "; for everyone\r\n[Settings]\r\nBeepTone=900\r\n[Site]\r\nRoom=4\r\n");
        EXPECT_EQ(readFile(dir / "bin/vexo-alarm.INI"), shipped);

        // Later saves change the user's file only; the administrator's is not copied again.
        ProfileFile again(places.settingsForSave(), ProfileFile::Writes::OnFlush);
        // The shipped file still says 1200. BeepTone=800 with the rest unchanged shows that the
        // second save worked on the user's own file.
        again.writeInteger("Settings", "BeepTone", 800);
        again.flush();
        EXPECT_EQ(readFile(dir / "user/vexo-alarm.INI"),
            "; for everyone\r\n[Settings]\r\nBeepTone=800\r\n[Site]\r\nRoom=4\r\n");
    }

    // The user's own settings file is the one a save updates: what the program does not write
    // stays, and the administrator's file is never copied over it.
    TEST(FilePlaces, SaveUpdatesTheUsersOwnSettingsFile)
    {
        TempDir dir;
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "user");
        const std::string shipped = "[Settings]\r\nBeepTone=1200\r\n[Site]\r\nRoom=4\r\n";
        writeFile(dir / "bin/vexo-alarm.INI", shipped);
        writeFile(dir / "user/vexo-alarm.INI",
            "[Mine]\r\nColour=red\r\n[Settings]\r\nBeepTone=500\r\nExtra=1\r\n");
        const FilePlaces places(dir / "bin/vexo-alarm", dir / "user");
        EXPECT_EQ(places.settingsForLoad(), dir / "user/vexo-alarm.INI");
        ProfileFile ini(places.settingsForSave(), ProfileFile::Writes::OnFlush);
        ini.writeInteger("Settings", "BeepTone", 900);
        ini.writeString("Settings", "LastMessage", "x");
        ini.flush();
        EXPECT_EQ(readFile(dir / "user/vexo-alarm.INI"),
            "[Mine]\r\nColour=red\r\n[Settings]\r\nBeepTone=900\r\nExtra=1\r\nLastMessage=x\r\n");
        EXPECT_EQ(readFile(dir / "bin/vexo-alarm.INI"), shipped);
    }

    TEST(FilePlaces, FolderThatCannotBeMadeFailsTheSaveNamingTheFile)
    {
        TempDir dir;
        // A plain file stands where a parent folder is needed, so making the folder fails with
        // "Not a directory".
        writeFile(dir / "home", "a file where the home folder should be");
        const FilePlaces places(dir / "bin/vexo-alarm", dir / "home/vexo-alarm");
        try {
            // The two save calls fail with different types: FileError carries the system's reason
            // in what(), while the what() of EIniFileException names only the file.
            places.alarmsForSave();
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()),
                "cannot save " + (dir / "home/vexo-alarm/Alarms.alm") + ": Not a directory");
        }
        try {
            places.settingsForSave();
            ADD_FAILURE() << "no EIniFileException";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(std::string(e.what()),
                "Unable to write to " + (dir / "home/vexo-alarm/vexo-alarm.INI"));
        }
    }

    TEST(FilePlaces, UnknownProgramPathReadsAndWritesTheUsersFilesOnly)
    {
        TempDir dir;
        // With no program path there is no folder to fall back to, so the user's paths come back
        // for loading although nothing exists there yet.
        const FilePlaces places("", dir / "data/vexo-alarm");
        EXPECT_EQ(places.alarmsForLoad(), dir / "data/vexo-alarm/Alarms.alm");
        EXPECT_EQ(places.settingsForLoad(), dir / "data/vexo-alarm/vexo-alarm.INI");
        EXPECT_EQ(places.alarmsForSave(), dir / "data/vexo-alarm/Alarms.alm");
        EXPECT_EQ(places.settingsForSave(), dir / "data/vexo-alarm/vexo-alarm.INI");
        // The save calls made the folder, and with no shipped settings to copy they left it empty.
        EXPECT_TRUE(fs::is_empty(dir / "data/vexo-alarm"));
    }

    // A program at /vexo-alarm has its files at the root too.
    TEST(FilePlaces, ProgramAtTheRootKeepsItsFilesAtTheRoot)
    {
        const FilePlaces places("/vexo-alarm");
        EXPECT_EQ(places.alarmsForLoad(), "/Alarms.alm");
        EXPECT_EQ(places.settingsForLoad(), "/vexo-alarm.INI");
        EXPECT_EQ(places.alarmsForSave(), "/Alarms.alm");
        EXPECT_EQ(places.settingsForSave(), "/vexo-alarm.INI");
    }

    // A data folder that is not the user's alone: another user owns it, or others may write in
    // it. Nothing in it is read and nothing is written there, nor anywhere else.
    struct RefusedCase {
        // Also serves as the test's name through the generator below, so it must be unique and
        // made of letters, digits or underscores.
        const char* name;
        mode_t mode;
        bool otherOwner;
        // The start of the refusal text; the test adds the folder's path to it.
        const char* reason;
    };

    void PrintTo(const RefusedCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class RefusedUserFolder : public testing::TestWithParam<RefusedCase> { };

    TEST_P(RefusedUserFolder, IsNeitherReadNorWritten)
    {
        const RefusedCase& c = GetParam();
        // Changing an owner needs root, so this row is skipped for other users instead of failing.
        if (c.otherOwner && ::geteuid() != 0)
            GTEST_SKIP() << "only root can give a folder to another user";
        TempDir dir;
        const std::string user = dir / "data/vexo-alarm";
        fs::create_directories(user);
        fs::create_directories(dir / "bin");
        writeFile(user + "/Alarms.alm", "7:30:00=planted\r\n");
        writeFile(user + "/vexo-alarm.INI", "[Settings]\r\nBeepTone=37\r\n");
        // A shipped alarms file is present on purpose: the empty load path below shows that a
        // refused folder does not lead to the fallback beside the program either.
        writeFile(dir / "bin/Alarms.alm", "8:00:00=shipped\r\n");
        ::chmod(user.c_str(), c.mode);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(user.c_str(), 65534, 65534), 0);
        }
        const FilePlaces places(dir / "bin/vexo-alarm", user);
        const std::string reason = std::string(c.reason) + user;

        EXPECT_EQ(places.userFolderRefusal(), reason);
        EXPECT_EQ(places.alarmsForLoad(), "");
        EXPECT_EQ(places.settingsForLoad(), "");
        // Reading through the refused path must give the fallback of 700 and not the 37 in the
        // planted file.
        EXPECT_EQ(
            ProfileFile(places.settingsForLoad()).readInteger("Settings", "BeepTone", 700), 700);
        try {
            places.alarmsForSave();
            ADD_FAILURE() << "no FileError";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "cannot save " + user + "/Alarms.alm: " + reason);
        }
        try {
            places.settingsForSave();
            ADD_FAILURE() << "no EIniFileException";
        } catch (const EIniFileException& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + user + "/vexo-alarm.INI");
            // The reason is kept apart from what() here, while the FileError above holds it in its
            // message.
            EXPECT_EQ(e.reason(), reason);
        }
        // A refusal must leave no trace: the mode is not repaired, both planted files keep their
        // bytes, no third entry appears in the folder, and bin still holds only its Alarms.alm.
        EXPECT_EQ(modeOf(user), c.mode);
        EXPECT_EQ(readFile(user + "/Alarms.alm"), "7:30:00=planted\r\n");
        EXPECT_EQ(readFile(user + "/vexo-alarm.INI"), "[Settings]\r\nBeepTone=37\r\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 2);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "bin"), fs::directory_iterator()), 1);
    }

    // Write permission for the group alone is enough for a refusal. The sticky bit of 01777 does
    // not help, since it limits deleting and renaming but still lets others create files. The last
    // row has a harmless mode, so there the owner alone decides.
    INSTANTIATE_TEST_SUITE_P(Cases, RefusedUserFolder,
        testing::Values(
            RefusedCase { "WritableByAll", 0777, false, "others may write in the folder " },
            RefusedCase { "WritableByTheGroup", 0770, false, "others may write in the folder " },
            RefusedCase { "StickyAndShared", 01777, false, "others may write in the folder " },
            RefusedCase { "AnotherUsers", 0700, true, "another user owns the folder " }),
        [](const auto& row) { return std::string(row.param.name); });

    // ---- the rule: where the files lie, and what a user may start from

    struct Machine {
        TempDir dir;
        std::vector<std::string> asked; // the folders whose package was asked for
        std::vector<std::string> packaged;
        PlaceFacts facts() // a fresh one per rule, as the program makes one
        {
            PlaceFacts f;
            f.userFolder = dir / "data/vexo-alarm";
            f.sharedFolder = dir / "shared";
            f.packageOwns = [this](const std::string& folder) {
                asked.push_back(folder);
                return std::find(packaged.begin(), packaged.end(), folder) != packaged.end();
            };
            return f;
        }
        // A program folder of the given mode, with an alarms file and a settings file in it.
        std::string program(mode_t mode, bool withFiles = true)
        {
            fs::create_directories(dir / "bin");
            if (withFiles) {
                writeFile(dir / "bin/Alarms.alm", "12:00:00=PLANTED\r\n");
                writeFile(dir / "bin/vexo-alarm.INI", "[Settings]\r\nBeepTone=1999\r\n");
            }
            ::chmod((dir / "bin").c_str(), mode);
            return dir / "bin/vexo-alarm";
        }
    };

    TEST(FilePlacesRule, FolderOfTheUsersAloneKeepsTheFilesBeside)
    {
        Machine m;
        const FilePlaces places = filePlacesFor(m.program(0755), m.facts());
        EXPECT_FALSE(places.perUser());
        EXPECT_EQ(places.alarmsForSave(), m.dir / "bin/Alarms.alm");
        // A folder of the user's own (a temporary one) is no package's: not even asked.
        EXPECT_TRUE(m.asked.empty() || ::geteuid() == 0);
    }

    // Beside a program in a folder that others may write, anyone may have planted the files:
    // each user's files are their own, and start from nothing, with a line for each.
    TEST(FilePlacesRule, PlantedFilesInASharedFolderSeedNobody)
    {
        for (const mode_t mode : { 01777, 0777, 0775 }) {
            Machine m;
            const FilePlaces places = filePlacesFor(m.program(mode), m.facts());
            EXPECT_EQ(places.userFolder(), m.dir / "data/vexo-alarm") << std::oct << mode;
            EXPECT_EQ(places.alarmsForLoad(), m.dir / "data/vexo-alarm/Alarms.alm");
            EXPECT_EQ(places.settingsForLoad(), m.dir / "data/vexo-alarm/vexo-alarm.INI");
            const std::string why = " is not used: others may write in the folder " + m.dir / "bin";
            EXPECT_EQ(places.ignoredFiles(),
                (std::vector<std::string> {
                    m.dir / "bin/Alarms.alm" + why, m.dir / "bin/vexo-alarm.INI" + why }));
            // Nor does the first settings save copy the planted file.
            EXPECT_EQ(places.settingsForSave(), m.dir / "data/vexo-alarm/vexo-alarm.INI");
            EXPECT_FALSE(fs::exists(m.dir / "data/vexo-alarm/vexo-alarm.INI"));
        }
    }

    TEST(FilePlacesRule, StartingFileThatOthersMayWriteSeedsNobody)
    {
        Machine m;
        const std::string exe = m.program(0555);
        ::chmod((m.dir / "bin/Alarms.alm").c_str(), 0666);
        const FilePlaces places = filePlacesFor(exe, m.facts());
        EXPECT_EQ(places.alarmsForLoad(), m.dir / "data/vexo-alarm/Alarms.alm");
        EXPECT_EQ(places.settingsForLoad(), m.dir / "bin/vexo-alarm.INI");
        EXPECT_EQ(places.ignoredFiles(),
            std::vector<std::string> { m.dir / "bin/Alarms.alm"
                + " is not used: others may write to " + m.dir / "bin/Alarms.alm" });
    }

    // Root may write there, but nobody else: an administrator's starting files.
    TEST(FilePlacesRule, ReadOnlyFolderOfRootsOrTheUsersStartsTheUsersFiles)
    {
        Machine m;
        const FilePlaces places = filePlacesFor(m.program(0555), m.facts());
        EXPECT_EQ(places.userFolder(), m.dir / "data/vexo-alarm");
        EXPECT_EQ(places.alarmsForLoad(), m.dir / "bin/Alarms.alm");
        EXPECT_EQ(places.settingsForLoad(), m.dir / "bin/vexo-alarm.INI");
        EXPECT_TRUE(places.ignoredFiles().empty());
    }

    TEST(FilePlacesRule, StartingFilesOfAnotherUserSeedNobody)
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can give files to another user";
        Machine m;
        const std::string exe = m.program(0555);
        ASSERT_EQ(::chown((m.dir / "bin").c_str(), 65534, 65534), 0);
        const FilePlaces places = filePlacesFor(exe, m.facts());
        EXPECT_EQ(places.alarmsForLoad(), m.dir / "data/vexo-alarm/Alarms.alm");
        EXPECT_EQ(places.ignoredFiles().size(), 2U);
        EXPECT_EQ(places.ignoredFiles()[0],
            m.dir / "bin/Alarms.alm" + " is not used: another user owns the folder "
                + m.dir / "bin");
    }

    // A program that a package put in place: nothing is written beside it, for root as for
    // anyone, and what a root run left there seeds nobody. A user starts from the shared folder
    // that an administrator fills on purpose.
    TEST(FilePlacesRule, ProgramInAPackagesFolderNeverUsesTheFilesBesideIt)
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "a package's folder is root's";
        Machine m;
        ::chmod(m.dir.path().c_str(), 0755);
        const std::string exe = m.program(0755);
        fs::create_directories(m.dir / "shared");
        writeFile(m.dir / "shared/Alarms.alm", "6:30:00=for everyone\r\n");
        m.packaged.push_back(m.dir / "bin");
        const std::string tmp = withoutTrailingSlashes(folderOf(m.dir.path().string()));
        if (!everyoneCanReach(tmp))
            GTEST_SKIP() << "the temporary folder is closed to others";
        const FilePlaces places = filePlacesFor(exe, m.facts());
        EXPECT_EQ(m.asked, std::vector<std::string> { m.dir / "bin" });
        EXPECT_EQ(places.userFolder(), m.dir / "data/vexo-alarm");
        EXPECT_EQ(places.alarmsForLoad(), m.dir / "shared/Alarms.alm");
        EXPECT_EQ(places.settingsForLoad(), m.dir / "data/vexo-alarm/vexo-alarm.INI");
        const std::string why = " is not used: beside a program in a system folder no file is the "
                                "program's";
        EXPECT_EQ(places.ignoredFiles(),
            (std::vector<std::string> {
                m.dir / "bin/Alarms.alm" + why, m.dir / "bin/vexo-alarm.INI" + why }));
        EXPECT_EQ(places.alarmsForSave(), m.dir / "data/vexo-alarm/Alarms.alm");
        EXPECT_EQ(places.settingsForSave(), m.dir / "data/vexo-alarm/vexo-alarm.INI");
        EXPECT_FALSE(fs::exists(m.dir / "data/vexo-alarm/vexo-alarm.INI"));
    }

    struct SystemCase {
        const char* folder;
        bool system;
    };

    class SystemFolder : public testing::TestWithParam<SystemCase> { };

    // Everything under /usr is the system's, whoever runs the program; no package is asked.
    TEST_P(SystemFolder, IsUsrOrAPackages)
    {
        Machine m;
        PlaceFacts facts = m.facts();
        EXPECT_EQ(isSystemFolder(GetParam().folder, facts), GetParam().system);
        EXPECT_TRUE(m.asked.empty());
    }

    INSTANTIATE_TEST_SUITE_P(Cases, SystemFolder,
        testing::Values(SystemCase { "/usr/bin", true }, SystemCase { "/usr/bin/", true },
            SystemCase { "/usr/local/bin", true }, SystemCase { "/usr", true },
            SystemCase { "/usrx/bin", false }, SystemCase { "/missing/folder", false }));

    // A normal user starts from root's files beside a program in a folder of root's: the run as
    // a normal user (tests/run_as_user.sh) is given one, with an alarms file in it.
    TEST(FilePlacesRule, NormalUserStartsFromRootsFiles)
    {
        const char* folder = std::getenv("VEXO_ROOT_FOLDER");
        if (!folder || ::geteuid() == 0)
            GTEST_SKIP() << "run as a normal user with a folder of root's";
        Machine m;
        const FilePlaces places = filePlacesFor(std::string(folder) + "/vexo-alarm", m.facts());
        EXPECT_EQ(places.userFolder(), m.dir / "data/vexo-alarm");
        EXPECT_EQ(places.alarmsForLoad(), std::string(folder) + "/Alarms.alm");
        EXPECT_TRUE(places.ignoredFiles().empty());
    }

    // A program at "/" and a bare name: the per-user rule with no folder to start from.
    TEST(FilePlacesRule, ProgramWithoutAFolderStartsFromNothing)
    {
        Machine m;
        const FilePlaces bare = filePlacesFor("vexo-alarm", m.facts());
        EXPECT_EQ(bare.userFolder(), m.dir / "data/vexo-alarm");
        EXPECT_TRUE(bare.startingFolders().empty());
        const FilePlaces top = filePlacesFor("/vexo-alarm", m.facts());
        if (folderWritable("/") && !othersMayWrite("/"))
            EXPECT_FALSE(top.perUser());
        else
            EXPECT_EQ(top.startingFolders(), std::vector<std::string> { "/" });
    }

} // namespace
} // namespace vexo
