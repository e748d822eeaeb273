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

    // A keeper of the files beside a program in a fresh folder, with what it says collected.
    struct Keeper {
        test::TempDir dir;
        Lines said;
        FileKeeper keeper { FilePlaces(dir / "vexo-alarm"),
            [this](std::string_view line) { said.emplace_back(line); } };
        std::string alarms() const { return dir / "Alarms.alm"; }
    };

    TEST(FileKeeper, MissingAlarmsFileFailsTheLoadWithoutAWord)
    {
        Keeper k;
        EXPECT_FALSE(k.keeper.loadAlarms());
        EXPECT_TRUE(k.said.empty());
        EXPECT_TRUE(k.keeper.save({ "7:30:00=a" }, [] {}));
        EXPECT_EQ(test::readFile(k.alarms()), "7:30:00=a\r\n");
        EXPECT_EQ(k.dir.names(), Lines { "Alarms.alm" });
        EXPECT_TRUE(k.said.empty());
    }

    TEST(FileKeeper, AlarmsFileThatWouldNotLoadIsSaidAndKeptAsideOnce)
    {
        Keeper k;
        // Too large to load, and sparse, so it costs no disk.
        test::writeFile(k.alarms(), "");
        fs::resize_file(k.alarms(), (std::uintmax_t { 256 } << 20) + 1);
        EXPECT_FALSE(k.keeper.loadAlarms());
        EXPECT_EQ(k.said, Lines { "cannot load " + k.alarms() + ": larger than 256 MiB" });

        EXPECT_TRUE(k.keeper.save({ "7:30:00=a" }, [] {}));
        EXPECT_EQ(test::readFile(k.alarms()), "7:30:00=a\r\n");
        EXPECT_EQ(fs::file_size(k.alarms() + ".bak"), (std::uintmax_t { 256 } << 20) + 1);
        ASSERT_EQ(k.said.size(), 2U);
        EXPECT_EQ(k.said[1],
            k.alarms() + " could not be loaded at start; it is kept as " + k.alarms() + ".bak");

        // A later save (a session checkpoint, then the close) replaces the new list only.
        EXPECT_TRUE(k.keeper.save({ "8:00:00=b" }, [] {}));
        EXPECT_EQ(fs::file_size(k.alarms() + ".bak"), (std::uintmax_t { 256 } << 20) + 1);
        EXPECT_EQ(k.said.size(), 2U);
    }

    TEST(FileKeeper, FailedAlarmsSaveIsSaidAndSkipsTheSettings)
    {
        Keeper k;
        test::writeFile(k.alarms(), "old\r\n");
        ::chmod(k.dir.path().c_str(), 0555);
        bool settingsSaved = false;
        EXPECT_FALSE(k.keeper.save({ "new" }, [&] { settingsSaved = true; }));
        ::chmod(k.dir.path().c_str(), 0700);
        EXPECT_FALSE(settingsSaved);
        EXPECT_EQ(test::readFile(k.alarms()), "old\r\n");
        EXPECT_EQ(k.said, Lines { "cannot save " + k.alarms() + ": Permission denied" });
    }

    TEST(FileKeeper, FailedSettingsSaveIsSaidWithItsReason)
    {
        Keeper k;
        EXPECT_FALSE(k.keeper.save({},
            [] { throw EIniFileException("Unable to write to /x/vexo-alarm.INI", "disk full"); }));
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
        EXPECT_FALSE(keeper.loadAlarms());
        EXPECT_FALSE(keeper.save({ "8:00:00=b" }, [] {}));
        EXPECT_EQ(test::readFile(user + "/Alarms.alm"), "7:30:00=planted\r\n");
        EXPECT_EQ(said,
            (Lines { "others may write in the folder " + user + "; its files are not used",
                "cannot save " + user + "/Alarms.alm: others may write in the folder " + user }));
    }

} // namespace
} // namespace vexo
