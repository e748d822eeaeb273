// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/file_keeper.h"

#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vexo {
namespace {

    namespace fs = std::filesystem;
    using Lines = std::vector<std::string>;
    using namespace std::string_literals;

    void writeFive(ProfileFile& ini);
    extern const std::string kFive;
    ProfileSection loadFive(FileKeeper& keeper);

    // A keeper of the files beside a program in a fresh folder, with what it says collected.
    struct Keeper {
        // The order of the members matters: keeper is built from dir and its callback appends to
        // said, so both must be constructed before it and destroyed after it.
        test::TempDir dir;
        Lines said;
        FileKeeper keeper { FilePlaces(dir / "vexo-alarm"),
            [this](std::string_view line) { said.emplace_back(line); } };
        std::string alarms() const { return dir / "Alarms.alm"; }
        std::string settings() const { return dir / "vexo-alarm.INI"; }
    };

    TEST(FileKeeper, MissingAlarmsFileFailsTheLoadWithoutAWord)
    {
        // A missing file makes loadAlarms() return false, as a broken one does, but it is no
        // error: nothing is said, and the save that follows has nothing to keep aside, so the
        // folder holds Alarms.alm alone.
        Keeper k;
        EXPECT_FALSE(k.keeper.loadAlarms());
        EXPECT_TRUE(k.said.empty());
        EXPECT_TRUE(k.keeper.save({ "7:30:00=a" }, [](ProfileFile&) {}));
        EXPECT_EQ(test::readFile(k.alarms()), "7:30:00=a\r\n");
        EXPECT_EQ(k.dir.names(), Lines { "Alarms.alm" });
        EXPECT_TRUE(k.said.empty());
    }

    TEST(FileKeeper, AlarmsFileThatWouldNotLoadIsSaidAndKeptAsideOnce)
    {
        Keeper k;
        // Too large to load, and sparse, so it costs no disk.
        test::writeFile(k.alarms(), "");
        // 256 << 20 is 268435456 bytes; the one byte more is what puts the file over the limit.
        // The same size is looked for in the .bak below, which shows that the very file was moved
        // aside.
        fs::resize_file(k.alarms(), (std::uintmax_t { 256 } << 20) + 1);
        EXPECT_FALSE(k.keeper.loadAlarms());
        EXPECT_EQ(k.said, Lines { "cannot load " + k.alarms() + ": larger than 256 MiB" });

        EXPECT_TRUE(k.keeper.save({ "7:30:00=a" }, [](ProfileFile&) {}));
        EXPECT_EQ(test::readFile(k.alarms()), "7:30:00=a\r\n");
        EXPECT_EQ(fs::file_size(k.alarms() + ".bak"), (std::uintmax_t { 256 } << 20) + 1);
        ASSERT_EQ(k.said.size(), 2U);
        EXPECT_EQ(k.said[1],
            k.alarms() + " could not be loaded at start; it is kept as " + k.alarms() + ".bak");

        // A later save (a session checkpoint, then the close) replaces the new list only.
        EXPECT_TRUE(k.keeper.save({ "8:00:00=b" }, [](ProfileFile&) {}));
        // If the second save made a backup again, the .bak would now hold the short list
        // "7:30:00=a" and the original would be lost.
        EXPECT_EQ(fs::file_size(k.alarms() + ".bak"), (std::uintmax_t { 256 } << 20) + 1);
        EXPECT_EQ(k.said.size(), 2U);
    }

    // What the list leaves out (everything from a NUL on) is not lost at the close: the file as
    // it was is kept aside by the first save, with a line at the load and one at the save.
    TEST(FileKeeper, AlarmsFileLoadedOnlyInPartIsKeptAsideOnce)
    {
        Keeper k;
        const std::string bytes
            = "07:00:00=wake up\r\n07:30:00=bus\0\r\n08:00:00=meeting\r\n12:00:00=lunch\r\n"s;
        test::writeFile(k.alarms(), bytes);
        const std::optional<AlarmList> loaded = k.keeper.loadAlarms();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(*loaded, (AlarmList { "07:00:00=wake up", "07:30:00=bus" }));
        EXPECT_EQ(k.said,
            Lines { k.alarms()
                + ": a NUL byte at byte 31 ends the alarms that are loaded; the 37 bytes from it "
                  "on are left out" });

        EXPECT_TRUE(k.keeper.save(*loaded, [](ProfileFile&) {}));
        EXPECT_EQ(test::readFile(k.alarms()), "07:00:00=wake up\r\n07:30:00=bus\r\n");
        EXPECT_EQ(test::readFile(k.alarms() + ".bak"), bytes);
        ASSERT_EQ(k.said.size(), 2U);
        EXPECT_EQ(k.said[1],
            k.alarms() + " was loaded only in part at start; it is kept as " + k.alarms() + ".bak");

        // The next save replaces the new list only: the kept file stays as it was.
        EXPECT_TRUE(k.keeper.save({ "8:00:00=b" }, [](ProfileFile&) {}));
        EXPECT_EQ(test::readFile(k.alarms() + ".bak"), bytes);
        EXPECT_EQ(k.said.size(), 2U);
    }

    TEST(FileKeeper, WholeAlarmsFileIsReplacedWithNothingKeptAside)
    {
        Keeper k;
        test::writeFile(k.alarms(), "7:30:00=a\r\n");
        ASSERT_TRUE(k.keeper.loadAlarms());
        EXPECT_TRUE(k.keeper.save({ "7:30:00=b" }, [](ProfileFile&) {}));
        EXPECT_EQ(k.dir.names(), Lines { "Alarms.alm" });
        EXPECT_TRUE(k.said.empty());
    }

    // Files beside a program in a folder that others may write are passed over with a line each,
    // said once for both loads.
    TEST(FileKeeper, PlantedStartingFilesAreSaidOnceAndSeedNothing)
    {
        test::TempDir dir;
        std::filesystem::create_directories(dir / "bin");
        test::writeFile(dir / "bin/Alarms.alm", "12:00:00=PLANTED BY MALLORY\r\n");
        test::writeFile(dir / "bin/vexo-alarm.INI", "[Settings]\r\nBeepTone=1999\r\nOdd=1\r\n");
        ::chmod((dir / "bin").c_str(), 01777);
        PlaceFacts facts;
        facts.userFolder = dir / "data/vexo-alarm";
        Lines said;
        FileKeeper keeper(filePlacesFor(dir / "bin/vexo-alarm", facts),
            [&](std::string_view line) { said.emplace_back(line); });
        EXPECT_FALSE(keeper.loadAlarms());
        EXPECT_EQ(loadFive(keeper).readInteger("BeepTone", 700), 700);
        EXPECT_EQ(said.size(), 2U);
        EXPECT_TRUE(keeper.save({ "7:00:00=mine" }, writeFive));
        EXPECT_EQ(test::readFile(dir / "data/vexo-alarm/Alarms.alm"), "7:00:00=mine\r\n");
        EXPECT_EQ(test::readFile(dir / "data/vexo-alarm/vexo-alarm.INI"), kFive);
        EXPECT_EQ(said.size(), 2U);
    }

    TEST(FileKeeper, FailedAlarmsSaveIsSaidAndSkipsTheSettings)
    {
        Keeper k;
        test::writeFile(k.alarms(), "old\r\n");
        ::chmod(k.dir.path().c_str(), 0555);
        // The folder has lost its write permission, so the alarms cannot be replaced. The flag
        // shows whether save() still went on to call the settings function, which it must not do
        // after a failed alarms save.
        bool settingsSaved = false;
        EXPECT_FALSE(k.keeper.save({ "new" }, [&](ProfileFile&) { settingsSaved = true; }));
        ::chmod(k.dir.path().c_str(), 0700);
        EXPECT_FALSE(settingsSaved);
        EXPECT_EQ(test::readFile(k.alarms()), "old\r\n");
        EXPECT_EQ(k.said, Lines { "cannot save " + k.alarms() + ": Permission denied" });
    }

    TEST(FileKeeper, FailedSettingsSaveIsSaidWithItsReason)
    {
        Keeper k;
        // The function throws in place of a real write error. save() turns the exception into
        // false and one line, with the reason in brackets after the message. The alarms were
        // written before that, so an empty list has already left an empty file.
        EXPECT_FALSE(k.keeper.save({}, [](ProfileFile&) {
            throw EIniFileException("Unable to write to /x/vexo-alarm.INI", "disk full");
        }));
        EXPECT_EQ(test::readFile(k.alarms()), "");
        EXPECT_EQ(k.said, Lines { "Unable to write to /x/vexo-alarm.INI (disk full)" });
    }

    TEST(FileKeeper, SharedUserFolderFailsTheLoadAndTheSaveWithALineEach)
    {
        test::TempDir dir;
        const std::string user = dir / "data/vexo-alarm";
        fs::create_directories(user);
        fs::create_directories(dir / "bin");
        test::writeFile(user + "/Alarms.alm", "7:30:00=planted\r\n");
        ::chmod(user.c_str(), 0777);
        Lines said;
        FileKeeper keeper(FilePlaces(dir / "bin/vexo-alarm", user),
            [&](std::string_view line) { said.emplace_back(line); });
        // The load and the save each refuse the folder for themselves. The save stops at the
        // alarms, so there is a line for Alarms.alm and none for the settings.
        EXPECT_FALSE(keeper.loadAlarms());
        EXPECT_FALSE(keeper.save({ "8:00:00=b" }, [](ProfileFile&) {}));
        EXPECT_EQ(test::readFile(user + "/Alarms.alm"), "7:30:00=planted\r\n");
        EXPECT_EQ(said,
            (Lines { "others may write in the folder " + user + "; its files are not used",
                "cannot save " + user + "/Alarms.alm: others may write in the folder " + user }));
    }

    // Five keys as the window writes them at the close.
    void writeFive(ProfileFile& ini)
    {
        ini.writeBool("Settings", "Message", true);
        ini.writeInteger("Settings", "FormTop", 10);
        ini.writeInteger("Settings", "FormLeft", 10);
        ini.writeInteger("Settings", "BeepTone", 900);
        ini.writeString("Settings", "LastMessage", "");
    }
    // The bytes of a file written from nothing: the keys stand in the order of the calls in
    // writeFive(), so a change there must be made here too.
    const std::string kFive = "[Settings]\r\nMessage=1\r\nFormTop=10\r\nFormLeft=10\r\n"
                              "BeepTone=900\r\nLastMessage=\r\n";

    // A settings file of exactly size bytes: line ends, then a section with BeepTone=800.
    std::string settingsOfSize(std::size_t size)
    {
        // The keys take 26 bytes, 12 for the section line and 14 for BeepTone=800, and line ends
        // fill the rest. A size below 26 would wrap around in the subtraction.
        const std::string keys = "[Settings]\r\nBeepTone=800\r\n";
        return std::string(size - keys.size(), '\n') + keys;
    }

    ProfileSection loadFive(FileKeeper& keeper)
    {
        return keeper.loadSettings(
            "Settings", { "Message", "FormTop", "FormLeft", "BeepTone", "LastMessage" });
    }

    // What a save writes, the next start can load: a file at the limit loads, but a save that
    // would take it past the limit fails with its line, and the file stays as it was.
    TEST(FileKeeper, SettingsFileAtTheLimitLoadsAndIsUpdatedOnlyWithinIt)
    {
        Keeper k;
        const std::string before = settingsOfSize(kMaxProfileFileSize);
        test::writeFile(k.settings(), before);
        EXPECT_EQ(loadFive(k.keeper).readInteger("BeepTone", 700), 800);
        EXPECT_FALSE(k.keeper.save({}, writeFive));
        // Compared whole: a diff of two files of a MiB would take gtest minutes to print.
        EXPECT_TRUE(test::readFile(k.settings()) == before) << "the file changed";
        EXPECT_EQ(k.said,
            Lines { "Unable to write to " + k.settings()
                + " (larger than 1 MiB, more than a load takes in)" });

        Keeper roomy;
        test::writeFile(roomy.settings(), settingsOfSize(kMaxProfileFileSize - 60));
        EXPECT_EQ(loadFive(roomy.keeper).readInteger("BeepTone", 700), 800);
        EXPECT_TRUE(roomy.keeper.save({}, writeFive));
        EXPECT_EQ(test::readFile(roomy.settings()),
            std::string(kMaxProfileFileSize - 60 - 26, '\n')
                + "[Settings]\r\nBeepTone=900\r\nMessage=1\r\nFormTop=10\r\nFormLeft=10\r\n"
                  "LastMessage=\r\n");
        EXPECT_EQ(roomy.dir.names(), (Lines { "Alarms.alm", "vexo-alarm.INI" }));
        EXPECT_TRUE(roomy.said.empty());
    }

    // One byte more fails the load as an unreadable file does: the defaults, a line on stderr, and
    // the very file kept aside by the first save, which writes the keys afresh.
    TEST(FileKeeper, SettingsFileOverTheLimitIsSaidAndKeptAsideOnce)
    {
        Keeper k;
        const std::string before = settingsOfSize(kMaxProfileFileSize + 1);
        test::writeFile(k.settings(), before);
        // A backup from earlier is already in the way; the first save must replace it with the
        // file that would not load.
        test::writeFile(k.settings() + ".bak", "older\r\n");
        const ProfileSection loaded = loadFive(k.keeper);
        EXPECT_EQ(loaded.readInteger("BeepTone", 700), 700);
        EXPECT_EQ(k.said, Lines { "cannot load " + k.settings() + ": larger than 1 MiB" });

        EXPECT_TRUE(k.keeper.save({}, writeFive));
        EXPECT_EQ(test::readFile(k.settings()), kFive);
        EXPECT_EQ(test::readFile(k.settings() + ".bak"), before);
        ASSERT_EQ(k.said.size(), 2U);
        EXPECT_EQ(k.said[1],
            k.settings() + " could not be loaded at start; it is kept as " + k.settings() + ".bak");

        // A later save (a session checkpoint, then the close) updates the new file only.
        EXPECT_TRUE(k.keeper.save(
            {}, [](ProfileFile& ini) { ini.writeInteger("Settings", "BeepTone", 1000); }));
        // The load failure has been dealt with by the first save, so this one neither touches the
        // .bak nor adds a line.
        EXPECT_EQ(test::readFile(k.settings() + ".bak"), before);
        EXPECT_EQ(test::readFile(k.settings()),
            "[Settings]\r\nMessage=1\r\nFormTop=10\r\nFormLeft=10\r\nBeepTone=1000\r\n"
            "LastMessage=\r\n");
        EXPECT_EQ(k.said.size(), 2U);
    }

    // A copy installed for everyone: the user's own file over the limit is kept aside in the
    // user's folder; one over the limit beside the program (an administrator's) is left alone,
    // and the user's file starts afresh instead of as its copy.
    TEST(FileKeeper, PerUserSettingsOverTheLimit)
    {
        // Only one of the two files exists in each round, so the load meets the oversized one
        // either as the user's own or as the fallback beside the program.
        for (const bool own : { true, false }) {
            SCOPED_TRACE(own ? "the user's own file" : "the administrator's file");
            test::TempDir dir;
            fs::create_directories(dir / "bin");
            fs::create_directories(dir / "user");
            Lines said;
            FileKeeper keeper(FilePlaces(dir / "bin/vexo-alarm", dir / "user"),
                [&](std::string_view line) { said.emplace_back(line); });
            const std::string ownFile = dir / "user/vexo-alarm.INI";
            const std::string shipped = dir / "bin/vexo-alarm.INI";
            const std::string big = settingsOfSize(kMaxProfileFileSize + 1);
            test::writeFile(own ? ownFile : shipped, big);

            EXPECT_EQ(loadFive(keeper).readInteger("BeepTone", 700), 700);
            // In the second round the oversized shipped file must not become the start of the
            // user's file. The result is therefore kFive in both rounds, without the filling line
            // ends.
            EXPECT_TRUE(keeper.save({}, writeFive));
            EXPECT_EQ(test::readFile(ownFile), kFive);
            const std::string failed = own ? ownFile : shipped;
            Lines want { "cannot load " + failed + ": larger than 1 MiB" };
            // Only the user's own file is moved aside, so only that round expects a second line;
            // the shipped file must keep its bytes and its place.
            if (own) {
                EXPECT_EQ(test::readFile(ownFile + ".bak"), big);
                want.push_back(
                    ownFile + " could not be loaded at start; it is kept as " + ownFile + ".bak");
            } else {
                EXPECT_EQ(test::readFile(shipped), big);
                EXPECT_FALSE(fs::exists(ownFile + ".bak"));
            }
            EXPECT_EQ(said, want);
        }
    }

} // namespace
} // namespace vexo
