// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/autostart_registry.h"

#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vexo {
namespace {

    using test::readFile;
    using test::TempDir;
    using test::writeFile;

    // Runs AutostartRegistry against real folders in a TempDir and checks the desktop file it
    // writes there, byte by byte or through small readers that undo the file's escaping. A
    // registry must be opened, with openKey or openOrCreateKey, before it can find, write or
    // delete an entry. Most tests pass kAnyProgram, so that the named program need not exist; the
    // machine-wide tests leave it out and build a real program whose owner, modes and folders
    // decide whether the write goes through. Cases that need root, or a process without root's
    // rights, skip themselves or fork a child.
    const std::string kName(kRunValueName);
    // The entry's format and the key's rules, for paths that need not exist.
    constexpr auto kAnyProgram = AutostartRegistry::Programs::Any;

    // A string value as a desktop file's reader takes it: the escapes undone. nullopt for an
    // escape that has no meaning.
    std::optional<std::string> unescapedString(const std::string& value)
    {
        // Works from left to right and uses up both characters of an escape at once. Two
        // backslashes followed by s therefore give a backslash and an s, not a backslash and a
        // blank.
        std::string unescaped;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] != '\\') {
                unescaped += value[i];
                continue;
            }
            // Moves on to the character after the backslash, which the switch then reads. A
            // backslash that ends the value has no such character.
            if (++i == value.size())
                return std::nullopt;
            switch (value[i]) {
            case 's':
                unescaped += ' ';
                break;
            case 'n':
                unescaped += '\n';
                break;
            case 't':
                unescaped += '\t';
                break;
            case 'r':
                unescaped += '\r';
                break;
            case '\\':
                unescaped += '\\';
                break;
            default:
                return std::nullopt;
            }
        }
        return unescaped;
    }

    // Reads the Exec value back the way a launcher does: undo the string escapes, then the doubled
    // percent signs, then the quoting of the one argument. nullopt for anything a launcher would
    // reject or read as more than one argument.
    std::optional<std::string> execArgument(const std::string& value)
    {
        // The layers come off in the reverse order of writing. One backslash in the path is four
        // in the file: this step leaves two, and the unquoting loop below leaves one.
        const auto string = unescapedString(value);
        if (!string)
            return std::nullopt;
        const std::string& unescaped = *string;
        std::string command;
        for (std::size_t i = 0; i < unescaped.size(); ++i) {
            // The increment moves to the second character of the pair, so %% adds a single %
            // below: "a%%b" becomes "a%b". At a % that ends the string, i reaches the size and the
            // first test stops the read past the end.
            if (unescaped[i] == '%' && (++i == unescaped.size() || unescaped[i] != '%'))
                return std::nullopt; // a field code, or a lone %
            command += unescaped[i];
        }
        // The length is checked as well because a lone quote is both the front and the back of a
        // one-character string.
        if (command.size() < 2 || command.front() != '"' || command.back() != '"')
            return std::nullopt;
        std::string argument;
        // Visits only what lies between the outer quotes; the last index visited is size - 2.
        for (std::size_t i = 1; i + 1 < command.size(); ++i) {
            const char c = command[i];
            if (c == '"' || c == '`' || c == '$')
                return std::nullopt; // would end the quotes, or is reserved, unescaped
            if (c == '\\') {
                // Here the backslash stands right before the closing quote and would escape it,
                // leaving the argument open. For the four characters "a\" the backslash is at i =
                // 2, and 2 + 2 equals the size.
                if (i + 2 == command.size())
                    return std::nullopt;
                const char next = command[++i];
                if (next != '"' && next != '`' && next != '$' && next != '\\')
                    return std::nullopt;
                argument += next;
                continue;
            }
            argument += c;
        }
        return argument;
    }

    // The value of key in the [Desktop Entry] group of a desktop file, without the blanks after
    // the equals sign, which readers ignore.
    std::optional<std::string> desktopKey(const std::string& file, const std::string& key)
    {
        // The header has to be the very first line, so a file with other content, such as "old",
        // has no keys at all.
        if (file.rfind("[Desktop Entry]\n", 0) != 0)
            return std::nullopt;
        std::size_t start = 0;
        while (start < file.size()) {
            std::size_t end = file.find('\n', start);
            // A last line without a line end still counts. start then becomes size + 1, which ends
            // the loop.
            if (end == std::string::npos)
                end = file.size();
            const std::string line = file.substr(start, end - start);
            // Matches only at the start of the line and with the equals sign, so that asking for
            // Exec does not find the TryExec line that comes before it.
            if (line.rfind(key + "=", 0) == 0) {
                // A key with nothing but blanks after it gives an empty string, while a missing
                // key gives nullopt. Since leading blanks are dropped here, a TryExec path that
                // begins with a blank reads back whole only if that blank was written as an
                // escape.
                const std::size_t value = line.find_first_not_of(' ', key.size() + 1);
                return value == std::string::npos ? std::string() : line.substr(value);
            }
            start = end + 1;
        }
        return std::nullopt;
    }

    // Gives bare names in a set, so the order in which the directory lists them does not matter.
    // Hidden files are listed too, so a leftover temporary file shows up even if its name starts
    // with a dot.
    std::set<std::string> namesIn(const std::filesystem::path& dir)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Adds the outer quotes and escapes nothing. A path that holds quotes or backslashes reaches
    // writeString raw, and the escaping is left to the code under test.
    std::string quoted(const std::string& path)
    {
        return "\"" + path + "\"";
    }

    TEST(AutostartEntry, IsExactlyTheMinimalEntry)
    {
        TempDir dir;
        writeFile(dir / "vexo-alarm.desktop", "old content that is replaced");
        AutostartRegistry registry(dir.path().string(), kAnyProgram);
        ASSERT_TRUE(registry.openKey());
        registry.writeString(kName, "\"/opt/vexo/vexo-alarm\"");

        EXPECT_EQ(readFile(dir / "vexo-alarm.desktop"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Vexo alarm\n"
            "TryExec=/opt/vexo/vexo-alarm\n"
            "Exec=\"/opt/vexo/vexo-alarm\"\n"
            "X-GNOME-Autostart-enabled=true\n");
        // lstat looks at the name itself; stat would follow a link and report on its target.
        struct stat st { };
        ASSERT_EQ(lstat((dir / "vexo-alarm.desktop").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // The mask drops the file type and keeps the permission bits along with set-user-ID,
        // set-group-ID and sticky. An entry of mode 0644 can be read by other users' sessions.
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        // No temporary file is left behind.
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string> { "vexo-alarm.desktop" });
    }

    TEST(AutostartEntry, OneBackslashIsFourInTheFile)
    {
        // In these C++ literals each backslash is itself doubled: the input holds one and the
        // expected value four. Quoting the argument makes two of one, and the string escape of the
        // desktop file makes four of two.
        EXPECT_EQ(desktopExecValue("\"/opt/a\\b\""), "\"/opt/a\\\\\\\\b\"");
    }

    class ExecQuoting : public testing::TestWithParam<const char*> { };

    TEST_P(ExecQuoting, ReadsBackAsThePath)
    {
        // The parameter is the plain path, without quotes or escapes, and is also the result that
        // both Exec and TryExec must read back as.
        const std::string path = GetParam();
        TempDir dir;
        AutostartRegistry registry(dir.path().string(), kAnyProgram);
        ASSERT_TRUE(registry.openKey());
        registry.writeString(kName, quoted(path));

        const std::string file = readFile(dir / "vexo-alarm.desktop");
        const auto exec = desktopKey(file, "Exec");
        ASSERT_TRUE(exec);
        // Compares the optional itself, so a value that a launcher would reject is nullopt and
        // fails here without being dereferenced.
        EXPECT_EQ(execArgument(*exec), path) << "Exec=" << *exec;
        // Sessions look for the program at TryExec's path, a plain string, to skip an entry
        // whose program is gone.
        const auto tryExec = desktopKey(file, "TryExec");
        ASSERT_TRUE(tryExec);
        // TryExec has only the string escapes, no quotes and no doubled percent signs. A backslash
        // in the path is therefore two in this value but four in Exec.
        EXPECT_EQ(unescapedString(*tryExec), path) << "TryExec=" << *tryExec;
        EXPECT_EQ(desktopKey(file, "Name"), "Vexo alarm");

#ifdef VEXO_DESKTOP_FILE_VALIDATE
        // The single quotes keep the file's path one word for the shell, and 2>&1 brings the error
        // output into the pipe, where it can be shown and compared.
        const std::string command = std::string(VEXO_DESKTOP_FILE_VALIDATE) + " '"
            + (dir / "vexo-alarm.desktop") + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string output;
        char buffer[256];
        while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        // Comes after the output has been read to its end; pclose waits for the command and
        // returns its status.
        const int status = pclose(pipe);
        EXPECT_EQ(status, 0) << output;
        // Output must be empty as well, so a mere warning fails the test even when the command
        // exits with 0.
        EXPECT_EQ(output, "");
#endif
    }

    // The paths put characters that mean something to one of the layers in different places:
    // blanks, quotes, $, backquotes and backslashes, one of them at the very end, where it meets
    // the closing quote. The others hold characters that need no escape but must survive, among
    // them UTF-8 sequences of two, three and four bytes.
    INSTANTIATE_TEST_SUITE_P(Paths, ExecQuoting,
        testing::Values("/opt/vexo/vexo-alarm", "/home/ann/My Programs/vexo alarm",
            "/opt/say \"hi\"/vexo", "/opt/back\\slash/vexo\\", "/opt/$HOME/vexo", "/opt/`id`/vexo",
            "/opt/a=b;c#d/vexo", "/opt/it's/vexo", "/home/jürgen/Wecker/vexo", "/opt/目覚まし/vexo",
            "/opt/🔔/vexo", " /leading and trailing blanks "));

    class RefusedPath : public testing::TestWithParam<const char*> { };

    TEST_P(RefusedPath, FailsTheWriteAndLeavesTheOldEntry)
    {
        // An old entry is put in place first, so that a write which empties or replaces the file
        // before it checks the path is noticed.
        TempDir dir;
        writeFile(dir / "vexo-alarm.desktop", "old");
        AutostartRegistry registry(dir.path().string(), kAnyProgram);
        ASSERT_TRUE(registry.openKey());
        try {
            registry.writeString(kName, quoted(GetParam()));
            // Records the failure without leaving the test, so the checks of the folder below
            // still run.
            ADD_FAILURE() << "the write was not refused";
        } catch (const ERegistryException& e) {
            EXPECT_STREQ(e.what(), "Failed to set data for 'Vexo alarm'");
        }
        EXPECT_EQ(readFile(dir / "vexo-alarm.desktop"), "old");
        // The old entry must be the only name left: a refused write may not leave a temporary file
        // either.
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string> { "vexo-alarm.desktop" });
    }

    // Control characters and broken UTF-8 come first. The sequence c0 af spells a slash in two
    // bytes, ed a0 80 is the surrogate U+D800, e3 81 lacks its third byte, and f4 90 80 80 is
    // U+110000, one past the last code point. The character after each hex escape is no hex digit,
    // or it would become part of the escape.
    INSTANTIATE_TEST_SUITE_P(Paths, RefusedPath,
        testing::Values("/opt/line\nbreak/vexo", "/opt/tab\there/vexo", "/opt/cr\r/vexo",
            "/opt/del\x7f/vexo", "/opt/esc\x1b[0m/vexo",
            "/opt/latin1-\xe4/vexo", // ä in Latin-1, not UTF-8
            "/opt/overlong-\xc0\xaf/vexo", "/opt/surrogate-\xed\xa0\x80/vexo",
            "/opt/cut-\xe3\x81/vexo", "/opt/beyond-\xf4\x90\x80\x80/vexo",
            // Valid as %%, but GLib-based sessions refuse to start such an entry.
            "/opt/100%/vexo", "/opt/%f %%u/vexo%"));

    TEST(AutostartEntry, EmbeddedZeroByteIsRefused)
    {
        EXPECT_EQ(desktopExecValue(std::string_view("\"/opt/a\0b\"", 9)), std::nullopt);
    }

    TEST(AutostartRegistry, AnyFileOrLinkOfThatNameIsPresent)
    {
        TempDir dir;
        AutostartRegistry registry(dir.path().string(), kAnyProgram);
        ASSERT_TRUE(registry.openKey());
        EXPECT_FALSE(registry.valueExists(kName));

        writeFile(dir / "vexo-alarm.desktop", "");
        EXPECT_TRUE(registry.valueExists(kName)) << "empty file";
        // The length is given because the first byte is zero: built from the bare literal, the
        // string would be empty. It counts three bytes and the seven characters of " binary".
        writeFile(dir / "vexo-alarm.desktop", std::string("\x00\xff\xfe binary", 10));
        EXPECT_TRUE(registry.valueExists(kName)) << "binary file";
        // The file has to go first, since create_symlink fails on a name that exists.
        std::filesystem::remove(dir / "vexo-alarm.desktop");
        std::filesystem::create_symlink(dir / "nowhere", dir / "vexo-alarm.desktop");
        // A check that follows links would look for "nowhere" and answer no. The link itself takes
        // up the entry's name, so it counts.
        EXPECT_TRUE(registry.valueExists(kName)) << "dangling link";

        EXPECT_FALSE(registry.valueExists("Other program"));
    }

    TEST(AutostartRegistry, WriteReplacesAPlantedLinkWithoutWritingThroughIt)
    {
        TempDir dir;
        writeFile(dir / "victim", "keep me");
        std::filesystem::create_symlink(dir / "victim", dir / "vexo-alarm.desktop");
        AutostartRegistry registry(dir.path().string(), kAnyProgram);
        ASSERT_TRUE(registry.openKey());
        // Opening the existing name for writing would follow the link and put the entry into
        // "victim".
        registry.writeString(kName, "\"/opt/vexo\"");

        EXPECT_EQ(readFile(dir / "victim"), "keep me");
        struct stat st { };
        // Must not follow links: "victim" is a regular file too, so stat would pass even with the
        // link still there.
        ASSERT_EQ(lstat((dir / "vexo-alarm.desktop").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(desktopKey(readFile(dir / "vexo-alarm.desktop"), "Exec"), "\"/opt/vexo\"");
    }

    TEST(AutostartRegistry, DeleteRemovesTheEntryAndAMissingOneIsNoError)
    {
        TempDir dir;
        AutostartRegistry registry(dir.path().string(), kAnyProgram);
        ASSERT_TRUE(registry.openKey());
        registry.writeString(kName, "\"/opt/vexo\"");
        EXPECT_TRUE(registry.deleteValue(kName));
        // symlink_status does not follow links, so even a dangling link left at this name would
        // count as existing.
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::symlink_status(dir / "vexo-alarm.desktop")));
        // The entry is already gone: the result is false, and nothing is thrown.
        EXPECT_NO_THROW(EXPECT_FALSE(registry.deleteValue(kName)));
    }

    TEST(AutostartRegistry, AKeyThatIsNotOpenDoesNothing)
    {
        TempDir dir;
        writeFile(dir / "vexo-alarm.desktop", "old");
        AutostartRegistry registry(dir.path().string(), kAnyProgram);
        // The same four checks serve a key that was never opened and one that was closed. Looking
        // for a value and deleting it answer false, but writing throws, so the caller learns that
        // no entry was made. The file is read last, to show what the three calls did to it.
        const auto check = [&](const char* when) {
            EXPECT_FALSE(registry.valueExists(kName)) << when;
            EXPECT_FALSE(registry.deleteValue(kName)) << when;
            EXPECT_THROW(registry.writeString(kName, "\"/opt/vexo\""), ERegistryException) << when;
            EXPECT_EQ(readFile(dir / "vexo-alarm.desktop"), "old") << when;
        };
        check("never opened");
        ASSERT_TRUE(registry.openKey());
        registry.closeKey();
        check("closed");
    }

    TEST(AutostartRegistry, WriteFailsWhenTheDirectoryWentAway)
    {
        TempDir dir;
        const std::string autostart = dir / "autostart";
        AutostartRegistry registry(autostart, kAnyProgram);
        ASSERT_TRUE(registry.openOrCreateKey());
        // Works because the new folder is still empty; remove does not delete a folder with files
        // in it. The key stays open, yet the write has to report the loss.
        std::filesystem::remove(autostart);
        EXPECT_THROW(registry.writeString(kName, "\"/opt/vexo\""), ERegistryException);
    }

    TEST(AutostartRegistry, OpenOrCreateMakesTheDirectoryButNotItsParent)
    {
        TempDir dir;
        const std::string autostart = dir / "autostart";
        {
            // This registry ends with its block; the folder is created by another one below.
            AutostartRegistry registry(autostart, kAnyProgram);
            EXPECT_FALSE(registry.openKey());
            EXPECT_FALSE(std::filesystem::exists(autostart)) << "open alone creates nothing";
        }
        // The mask of a careful administrator must not hide the entries from every session.
        const mode_t oldMask = umask(077);
        AutostartRegistry registry(autostart, kAnyProgram);
        const bool created = registry.openOrCreateKey();
        // The mask belongs to the whole process, so it is put back before the first check: an
        // ASSERT that returned early would leave 077 in force for the tests that follow.
        umask(oldMask);
        EXPECT_TRUE(created);
        struct stat st { };
        ASSERT_EQ(stat(autostart.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // With mask 077 a plain mkdir could give at most 0700, so 0755 shows that the mode does
        // not depend on the mask.
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_NO_THROW(registry.writeString(kName, "\"/opt/vexo\""));

        const std::string deep = dir / "missing/autostart";
        // Two levels are missing here. Only the last may be created, so the call fails and
        // "missing" does not appear either.
        AutostartRegistry orphan(deep, kAnyProgram);
        EXPECT_FALSE(orphan.openOrCreateKey());
        EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    }

    TEST(AutostartRegistry, AFileInPlaceOfTheDirectoryIsNoKey)
    {
        TempDir dir;
        // The name exists but is no directory, so openOrCreateKey may not take "already there" for
        // success.
        writeFile(dir / "autostart", "");
        AutostartRegistry registry(dir / "autostart", kAnyProgram);
        EXPECT_FALSE(registry.openKey());
        EXPECT_FALSE(registry.openOrCreateKey());
    }

    // Which of the two directories (read-only, writable) this process may open as a key, as bits.
    int openableKeys(const std::string& readOnly, const std::string& writable)
    {
        AutostartRegistry a(readOnly);
        AutostartRegistry b(readOnly);
        AutostartRegistry c(writable);
        // One number carries all three answers through a child's exit status. If only the writable
        // folder opens, the result is 0 | 0 | 4 = 4; a read-only folder accepted by openKey would
        // make it 5.
        return (a.openKey() ? 1 : 0) | (b.openOrCreateKey() ? 2 : 0) | (c.openKey() ? 4 : 0);
    }

    TEST(AutostartRegistry, AReadOnlyDirectoryGivesNoFullAccess)
    {
        TempDir dir;
        const std::string readOnly = dir / "read-only";
        const std::string writable = dir / "writable";
        std::filesystem::create_directory(readOnly);
        std::filesystem::create_directory(writable);
        // Has to be written before the permissions below take away the right to add files.
        writeFile(readOnly + "/vexo-alarm.desktop", "");
        using std::filesystem::perms;
        std::filesystem::permissions(readOnly,
            perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec
                | perms::others_read | perms::others_exec);

        // An ordinary user is bound by the permission bits, so the check can run in this process.
        if (geteuid() != 0) {
            EXPECT_EQ(openableKeys(readOnly, writable), 4);
            return;
        }
        // Root may write anywhere, so the check runs in a child that has become an ordinary user.
        std::filesystem::permissions(dir.path(), perms::all);
        // Root owns this folder, so the child, as another user, can write to it only through the
        // bits for others.
        std::filesystem::permissions(writable, perms::all);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const gid_t nogroup = 65534;
            const uid_t nobody = 65534;
            // The user is changed last: once root's rights are gone, setgroups and setgid would
            // fail. Status 100 lies outside the results 0 to 7, so the parent can tell a failed
            // switch from an answer.
            if (setgroups(0, nullptr) != 0 || setgid(nogroup) != 0 || setuid(nobody) != 0)
                _exit(100);
            // Ends the child at once. Returning would go on with the test program in a second
            // process, and exit would run the exit handlers and flush the output copied from the
            // parent.
            _exit(openableKeys(readOnly, writable));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status to read.
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 100)
            GTEST_SKIP() << "running as root, which may write to a read-only directory, and cannot "
                            "switch to an ordinary user here";
        EXPECT_EQ(WEXITSTATUS(status), 4);
    }

    // ---- which program a machine-wide entry may name
    // ---------------------------------------------

    // A program at <temp>/bin/vexo-alarm, root's all the way up, that each case spoils in one way.
    struct TrustCase {
        // Becomes the last part of the test's name, so it may hold only letters and digits.
        const char* name;
        // Receives the bin folder, not the program, and runs after the tree has been set up in its
        // good state. A case can also reach the folder above through parent_path.
        std::function<void(const std::filesystem::path& bin)> spoil;
        // The expected answer of fitForEveryLogin, and also whether writeString accepts the
        // program.
        bool trusted;
    };

    class MachineWideEntry : public testing::TestWithParam<TrustCase> { };

    // A folder for the test under which every folder up to "/" is root's alone to write and
    // open to every user: the temporary folder (/tmp) is writable by all, sticky, and so no place
    // for a trusted program.
    std::string rootOnlyFolder()
    {
        for (const char* candidate : { "/run", "/var/lib" }) {
            struct stat st { };
            // Owned by root, not writable by group or others, and open for others to pass through.
            // A candidate that fails one of these would spoil the cases that expect true.
            if (::stat(candidate, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0
                && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (st.st_mode & S_IXOTH) != 0)
                return candidate;
        }
        // Empty tells the caller to skip the test.
        return {};
    }

    // A TempDir made under folder.
    std::unique_ptr<TempDir> tempDirUnder(const std::string& folder)
    {
        const char* old = std::getenv("TMPDIR");
        // Copied before setenv, which may overwrite or release the string that getenv pointed to.
        // Afterwards old serves only to tell a variable that was set, even to nothing, from one
        // that was not.
        const std::string kept = old ? old : "";
        ::setenv("TMPDIR", folder.c_str(), 1);
        auto dir = std::make_unique<TempDir>();
        if (old)
            ::setenv("TMPDIR", kept.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        return dir;
    }

    TEST_P(MachineWideEntry, NamesOnlyAProgramThatNoUserButRootCanReplace)
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "the rule is about files that root owns";
        const std::string base = rootOnlyFolder();
        if (base.empty())
            GTEST_SKIP() << "no folder here that only root may write";
        const std::unique_ptr<TempDir> made = tempDirUnder(base);
        const TempDir& dir = *made;
        // The modes are set with chmod here and below because the process's mask would cut those
        // given at creation. Starting from 0755 throughout, the one thing a case spoils is the
        // only reason for a refusal.
        chmod(dir.path().c_str(), 0755);
        const auto bin = dir.path() / "bin";
        std::filesystem::create_directory(bin);
        chmod(bin.c_str(), 0755);
        writeFile(bin / "vexo-alarm", "program");
        chmod((bin / "vexo-alarm").c_str(), 0755);
        GetParam().spoil(bin);
        const std::string program = (bin / "vexo-alarm").string();
        // Asks the rule directly; the rest of the test shows that writing an entry follows the
        // same answer.
        EXPECT_EQ(fitForEveryLogin(program), GetParam().trusted);

        const auto autostart = dir.path() / "autostart";
        std::filesystem::create_directory(autostart);
        writeFile(autostart / "vexo-alarm.desktop", "old");
        // Without kAnyProgram, so the write looks at the program that the entry names.
        AutostartRegistry registry(autostart.string());
        ASSERT_TRUE(registry.openKey());
        if (GetParam().trusted) {
            registry.writeString(kName, quoted(program));
            EXPECT_EQ(
                desktopKey(readFile(autostart / "vexo-alarm.desktop"), "Exec"), quoted(program));
        } else {
            EXPECT_THROW(registry.writeString(kName, quoted(program)), ERegistryException);
            EXPECT_EQ(readFile(autostart / "vexo-alarm.desktop"), "old");
        }
    }

    // Uses lchown, which changes a link itself and not its target. A failed ASSERT returns only
    // from this function; the test goes on but is marked as failed.
    void own(const std::filesystem::path& path, uid_t uid, gid_t gid)
    {
        ASSERT_EQ(lchown(path.c_str(), uid, gid), 0);
    }

    // What counts is who can change the program, not whose name is on it: another group is
    // harmless at mode 0755, while 0775 lets the group write. An owner other than root can always
    // change the mode, so that case fails at any level. The sticky bit does not make up for a
    // folder writable by all. For running, others need only the execute bit, so a program of mode
    // 0711 passes and one of 0750 does not.
    INSTANTIATE_TEST_SUITE_P(Cases, MachineWideEntry,
        testing::Values(TrustCase { "RootsAllTheWay", [](const auto&) {}, true },
            TrustCase { "ProgramOfAnotherUser",
                [](const auto& bin) { own(bin / "vexo-alarm", 65534, 0); }, false },
            TrustCase { "ProgramInAnotherUsersGroup",
                [](const auto& bin) { own(bin / "vexo-alarm", 0, 65534); }, true },
            TrustCase { "ProgramWritableByItsGroup",
                [](const auto& bin) { chmod((bin / "vexo-alarm").c_str(), 0775); }, false },
            TrustCase {
                "FolderOfAnotherUser", [](const auto& bin) { own(bin, 65534, 65534); }, false },
            TrustCase { "FolderAboveOfAnotherUser",
                [](const auto& bin) { own(bin.parent_path(), 65534, 65534); }, false },
            TrustCase {
                "FolderWritableByAll", [](const auto& bin) { chmod(bin.c_str(), 0777); }, false },
            TrustCase { "StickyFolderWritableByAll",
                [](const auto& bin) { chmod(bin.c_str(), 01777); }, false },
            TrustCase { "LinkOnTheWay",
                [](const auto& bin) {
                    // The old path still leads to the same program with the same modes, so the
                    // link is the only reason to refuse it.
                    std::filesystem::rename(bin, bin.parent_path() / "real");
                    std::filesystem::create_symlink(bin.parent_path() / "real", bin);
                },
                false },
            TrustCase { "Missing",
                [](const auto& bin) { std::filesystem::remove(bin / "vexo-alarm"); }, false },
            // Every other user's log-in would fail to start it.
            TrustCase { "FolderAboveClosedToOthers",
                [](const auto& bin) { chmod(bin.parent_path().c_str(), 0710); }, false },
            TrustCase {
                "FolderClosedToOthers", [](const auto& bin) { chmod(bin.c_str(), 0750); }, false },
            TrustCase { "ProgramNotRunnableByOthers",
                [](const auto& bin) { chmod((bin / "vexo-alarm").c_str(), 0750); }, false },
            TrustCase { "ProgramRunnableButNotReadableByOthers",
                [](const auto& bin) { chmod((bin / "vexo-alarm").c_str(), 0711); }, true },
            TrustCase { "FolderWhereTheProgramShouldBe",
                [](const auto& bin) {
                    std::filesystem::remove(bin / "vexo-alarm");
                    std::filesystem::create_directory(bin / "vexo-alarm");
                    // Gives the folder the same mode as a good program. Its execute bits mean
                    // passage, so only the file type tells the two apart.
                    chmod((bin / "vexo-alarm").c_str(), 0755);
                },
                false }),
        [](const auto& row) { return std::string(row.param.name); });

    TEST(MachineWideEntry, NeedsAnAbsolutePath)
    {
        // A relative name would depend on the working directory of whoever starts it.
        EXPECT_FALSE(fitForEveryLogin("vexo-alarm"));
        EXPECT_FALSE(fitForEveryLogin(""));
    }

} // namespace
} // namespace vexo
