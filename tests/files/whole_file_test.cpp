// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/whole_file.h"

#include "tests/files/file_fixture.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

// A recording shim over the few calls whose order makes a replace safe. The test binary's own
// definitions take the place of the C library's for every caller in it, the file module among
// them; while a test records, each call is noted before it is passed on.
namespace {

// Checks reading a whole file and replacing one, by what is left on disk: bytes, owners, modes,
// links, leftover names and the exact error text. The globals here steer the wrapped system calls:
// a list that collects call names, a switch that refuses unnamed temporaries and a hook that runs
// in the middle of a save. Tests set them just before a save and clear them after it, and as they
// have no lock, the saves must run on the test's own thread. Cases that need files or links of
// another user skip themselves unless the superuser runs them.
std::vector<std::string>* recordedCalls = nullptr;
// While set, open and openat both fail for O_TMPFILE, which drives a save to its named temporary.
bool refuseUnnamedFiles = false;
// Run once at the next sync of a file: the moment between writing the new content and naming it.
std::function<void()> atFileSync;

// RTLD_NEXT searches the libraries loaded after this binary, so it finds the C library's function.
// Calling the plain name from a wrapper would only call the wrapper again.
template <typename F> F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Outside a recording this does nothing, so the wrappers can stay in place for the whole run.
void note(const char* call)
{
    if (recordedCalls)
        recordedCalls->push_back(call);
}

} // namespace

// One call syncs both files and folders, so fstat tells them apart. A descriptor that fstat
// refuses is not noted, but still goes to the real call, which reports the error.
extern "C" int fsync(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) == 0)
        note(S_ISDIR(st.st_mode) ? "sync folder" : "sync file");
    // The exchange empties the hook before running it, so a file sync inside the hook could not
    // start it again. Folder syncs leave it waiting.
    if (atFileSync && ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode))
        std::exchange(atFileSync, nullptr)();
    // The lookup is done at the first call and kept for later ones.
    static const auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

// Noted before the real call, so a rename that fails is in the record too.
extern "C" int renameat(int fromFd, const char* from, int toFd, const char* to) noexcept
{
    note("rename");
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(fromFd, from, toFd, to);
}

// An O_TMPFILE file gets its first name through linkat, so this note tells a save with an unnamed
// temporary from one with a named one.
extern "C" int linkat(int fromFd, const char* from, int toFd, const char* to, int flags) noexcept
{
    note("name the file");
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(fromFd, from, toFd, to, flags);
}

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    // O_TMPFILE contains the bit of O_DIRECTORY, so the whole mask has to match. Testing for any
    // common bit would take a plain folder open for an unnamed file, and read a mode that the
    // caller never passed.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        // The third argument exists only with these flags; reading it without them would be
        // undefined.
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    // What a file system without unnamed files answers.
    if (refuseUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    // Mode is 0 here when the caller gave none, and the real call ignores it without the creating
    // flags.
    return real(path, flags, mode);
}

// Needs the same handling as open, as a file can be made relative to an open folder too.
extern "C" int openat(int folder, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (refuseUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(folder, path, flags, mode);
}

namespace vexo {
namespace {

    using namespace test;
    using Names = std::vector<std::string>;
    namespace fs = std::filesystem;

    // A user other than root, and other than the one running the tests. chown takes bare numbers,
    // so no such account has to exist.
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;

    // Collects the calls made during its lifetime. The destructor's body runs before the members
    // are destroyed, so the global pointer is cleared while the list still exists. It resets to
    // null, not to an earlier recording, so two must not overlap.
    struct Recording {
        std::vector<std::string> calls;
        Recording() { recordedCalls = &calls; }
        ~Recording() { recordedCalls = nullptr; }
    };

    // Switches the refusal on for one scope, also when a failed assertion leaves the test early.
    // It ends with false whatever was set before, so it is not for nesting.
    struct NoUnnamedFiles {
        NoUnnamedFiles() { refuseUnnamedFiles = true; }
        ~NoUnnamedFiles() { refuseUnnamedFiles = false; }
    };

    // Uses lstat, so for a link it gives the link's own owner and type, not the target's.
    struct stat statOf(const std::string& path)
    {
        struct stat st { };
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st;
    }

    // lchown changes the link and leaves the target's owner alone. The ASSERT leaves only this
    // helper, so the calling test goes on after a failure.
    void linkOwnedBy(const std::string& target, const std::string& link, uid_t owner)
    {
        fs::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
    }

    // ---- reading ----------------------------------------------------------------------------

    TEST(ReadWholeFile, RefusesWhatIsNoRegularFileWithoutBlocking)
    {
        // The link to /dev/zero belongs to the running user and is therefore followed; it is
        // refused for what it leads to. A folder fails with the system's own text instead of "not
        // a regular file".
        TempDir folder;
        const std::string fifo = folder.file("fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        const std::string zero = folder.file("zero");
        fs::create_symlink("/dev/zero", zero);
        // A FIFO without a writer would hang a blocking open; /dev/zero would fill the memory.
        for (const std::string& path : { fifo, zero })
            EXPECT_EQ(errorOf<FileError>([&] { readWholeFile(path); }),
                "cannot load " + path + ": not a regular file");
        EXPECT_EQ(errorOf<FileError>([&] { readWholeFile(folder.path().string()); }),
            "cannot load " + folder.path().string() + ": Is a directory");
    }

    // The limit itself is allowed: 16 bytes pass with a limit of 16, and 17 do not.
    TEST(ReadWholeFile, ReadsUpToTheLimitAndRefusesMore)
    {
        TempDir folder;
        const std::string path = folder.file("f");
        writeFile(path, std::string(16, 'x'));
        EXPECT_EQ(readWholeFile(path, 16), std::string(16, 'x'));
        writeFile(path, std::string(17, 'x'));
        EXPECT_EQ(errorOf<FileError>([&] { readWholeFile(path, 16); }),
            "cannot load " + path + ": larger than 16 bytes");

        // A sparse file just past the default limit is refused from its size, without reading it.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxFileSize) + 1), 0);
        EXPECT_EQ(errorOf<FileError>([&] { readWholeFile(path); }),
            "cannot load " + path + ": larger than 256 MiB");
    }

    // "None" is for a file that is not there, also when a file stands where its folder should
    // (ENOTDIR); one that is there but cannot be read throws, so that no caller replaces it.
    TEST(ReadFileIfThere, NoneOnlyForWhatIsNotThere)
    {
        TempDir folder;
        EXPECT_EQ(readFileIfThere(folder.file("gone")), std::nullopt);
        EXPECT_EQ(readFileIfThere(folder.file("gone/x")), std::nullopt);
        writeFile(folder.file("file"), "bytes");
        EXPECT_EQ(readFileIfThere(folder.file("file/x")), std::nullopt);
        EXPECT_EQ(readFileIfThere(folder.file("file")), "bytes");
        // The file has 5 bytes and the limit is 2. That must throw, because "none" would tell the
        // caller that nothing is there.
        EXPECT_THROW(readFileIfThere(folder.file("file"), 2), FileError);
        EXPECT_THROW(readFileIfThere(folder.path().string()), FileError);
    }

    TEST(ReadWholeFile, AFileThatGrowsPastTheLimitWhileReadIsRefused)
    {
        // /proc files report no size; what counts is what the read brings.
        EXPECT_EQ(errorOf<FileError>([] { readWholeFile("/proc/self/maps", 8); }),
            "cannot load /proc/self/maps: larger than 8 bytes");
    }

    // ---- links --------------------------------------------------------------------------------

    struct LinkCase {
        const char* name;
        // The owner of the link alone; what it points to stays the running user's.
        uid_t owner;
        bool followed;
    };

    class LinkOwner : public testing::TestWithParam<LinkCase> { };

    // Reading and saving must decide alike, or a program could load through a link and then fail
    // to save. In both outcomes the link stays a link with its owner, and no temporary is left
    // beside it.
    TEST_P(LinkOwner, DecidesWhetherReadAndSaveFollowTheLink)
    {
        const LinkCase& c = GetParam();
        // A normal user can make only links of their own, so for them the "RunningUser" row is the
        // one that runs.
        if (::geteuid() != 0 && c.owner != ::geteuid())
            GTEST_SKIP() << "only the superuser can make a link that another user owns";
        TempDir folder;
        const std::string target = folder.file("target");
        const std::string link = folder.file("Alarms.alm");
        writeFile(target, "old\r\n");
        linkOwnedBy(target, link, c.owner);

        if (c.followed) {
            EXPECT_EQ(readWholeFile(link), "old\r\n");
            replaceWholeFile(link, "new\r\n");
            EXPECT_EQ(readFile(target), "new\r\n");
        } else {
            const std::string refused = ": a symbolic link that another user owns";
            EXPECT_EQ(
                errorOf<FileError>([&] { readWholeFile(link); }), "cannot load " + link + refused);
            EXPECT_EQ(errorOf<FileError>([&] { replaceWholeFile(link, "new\r\n"); }),
                "cannot save " + link + refused);
            EXPECT_EQ(readFile(target), "old\r\n");
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(statOf(link).st_uid, c.owner);
        EXPECT_EQ(folder.names(), (Names { "Alarms.alm", "target" }));
    }

    // For the superuser the first two rows are the same case. They differ only for a normal user,
    // where "Root" is skipped.
    INSTANTIATE_TEST_SUITE_P(Owners, LinkOwner,
        testing::Values(LinkCase { "RunningUser", ::geteuid(), true }, LinkCase { "Root", 0, true },
            LinkCase { "AnotherUser", kNobody, false }),
        [](const auto& row) { return std::string(row.param.name); });

    // A link on the way to the file's folder, as a home reached through a link: followed when it
    // is the running user's or root's, as a link at the name is; another user's refuses the save.
    class FolderLinkOwner : public testing::TestWithParam<LinkCase> { };

    // The link is in the middle of the path: shared/home leads to private, so the file belongs in
    // private/app.
    TEST_P(FolderLinkOwner, DecidesWhetherTheSaveGoesThroughIt)
    {
        const LinkCase& c = GetParam();
        if (::geteuid() != 0 && c.owner != ::geteuid())
            GTEST_SKIP() << "only the superuser can make a link that another user owns";
        TempDir folder;
        fs::create_directories(folder.file("private/app"));
        fs::create_directory(folder.file("shared"));
        linkOwnedBy(folder.file("private"), folder.file("shared/home"), c.owner);
        const std::string path = folder.file("shared/home/app/Alarms.alm");
        if (c.followed) {
            replaceWholeFile(path, "new");
            EXPECT_EQ(readFile(folder.file("private/app/Alarms.alm")), "new");
        } else {
            EXPECT_EQ(errorOf<FileError>([&] { replaceWholeFile(path, "new"); }),
                "cannot save " + path + ": a symbolic link that another user owns");
            // The refusal has to come before anything is written, so not even a temporary may be
            // there.
            EXPECT_TRUE(fs::is_empty(folder.file("private/app")));
        }
    }

    INSTANTIATE_TEST_SUITE_P(Owners, FolderLinkOwner,
        testing::Values(LinkCase { "RunningUser", ::geteuid(), true }, LinkCase { "Root", 0, true },
            LinkCase { "AnotherUser", kNobody, false }),
        [](const auto& row) { return std::string(row.param.name); });

    // The folder is opened once, at the start of the save: one swapped for a link while the new
    // content is written cannot send the file, the old one kept aside or the temporary elsewhere.
    // A normal user's save path through a folder link of root's (a home reached through a link
    // that the administrator made) is followed. Only root can make one: the run as a user is
    // given it (tests/run_as_user.sh).
    TEST(FolderLinkOwner, RootsLinkOnANormalUsersSavePathIsFollowed)
    {
        // The variable holds the path of the link. Without it, or as the superuser, the case would
        // prove nothing about root's link and is skipped.
        const char* link = std::getenv("VEXO_ROOT_FOLDER_LINK");
        if (!link || ::geteuid() == 0)
            GTEST_SKIP() << "run as a normal user with a link of root's";
        ASSERT_EQ(statOf(link).st_uid, 0U);
        const std::string path = std::string(link) + "/Alarms.alm";
        replaceWholeFile(path, "new");
        EXPECT_EQ(readWholeFile(path), "new");
        // Read through the link's target as well, to show that the file went into the real folder.
        EXPECT_EQ(readFile(fs::read_symlink(link) / "Alarms.alm"), "new");
        // This folder was given from outside the test, so the file is removed by hand.
        fs::remove(fs::read_symlink(link) / "Alarms.alm");
    }

    // Both kinds of temporary are tried, as each is named in its own way and either could go by
    // the path again instead of by the open folder.
    TEST(ReplaceWholeFile, AFolderSwappedForALinkDuringTheSaveDoesNotRedirectIt)
    {
        for (const bool unnamed : { true, false }) {
            SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
            TempDir folder;
            fs::create_directory(folder.file("app"));
            fs::create_directory(folder.file("elsewhere"));
            const std::string path = folder.file("app/Alarms.alm");
            writeFile(path, "old");
            // The optional lets the refusal start on a condition and still last to the end of this
            // round.
            std::optional<NoUnnamedFiles> fallback;
            if (!unnamed)
                fallback.emplace();
            // Runs when the content is written but not yet in place: the real folder moves to
            // "moved", and its old name becomes a link to "elsewhere". A save that looked up "app"
            // again would land there.
            atFileSync = [&] {
                fs::rename(folder.file("app"), folder.file("moved"));
                fs::create_directory_symlink(folder.file("elsewhere"), folder.file("app"));
            };
            const ReplaceOptions keep {
                .mode = {}, .links = Links::FollowOwn, .keepOldAs = ".bak"
            };
            EXPECT_TRUE(replaceWholeFile(path, "new", keep));
            // Already empty if the hook ran. If the save synced no file, this drops a lambda that
            // refers to locals of this round.
            atFileSync = nullptr;
            EXPECT_TRUE(fs::is_empty(folder.file("elsewhere")));
            EXPECT_EQ(readFile(folder.file("moved/Alarms.alm")), "new");
            EXPECT_EQ(readFile(folder.file("moved/Alarms.alm.bak")), "old");
            Names moved;
            for (const auto& entry : fs::directory_iterator(folder.file("moved")))
                moved.push_back(entry.path().filename().string());
            // A folder is listed in no fixed order, so the names are sorted before comparing.
            std::sort(moved.begin(), moved.end());
            EXPECT_EQ(moved, (Names { "Alarms.alm", "Alarms.alm.bak" }));
        }
    }

    // Each relative target counts from the folder of its own link: Alarms.alm leads to sub/second,
    // and "real" there means sub/real, not a file beside Alarms.alm.
    TEST(ReplaceWholeFile, FollowsAChainOfRelativeLinksToItsEnd)
    {
        TempDir folder;
        fs::create_directory(folder.file("sub"));
        writeFile(folder.file("sub/real"), "old");
        fs::create_symlink("real", folder.file("sub/second"));
        fs::create_symlink("sub/second", folder.file("Alarms.alm"));
        replaceWholeFile(folder.file("Alarms.alm"), "new");
        EXPECT_EQ(readFile(folder.file("sub/real")), "new");
        EXPECT_TRUE(fs::is_symlink(folder.file("sub/second")));
        EXPECT_EQ(folder.names(), (Names { "Alarms.alm", "sub" }));
    }

    // The link belongs to the running user and would be followed under FollowOwn, so the option
    // alone decides here. The new file takes the link's name and the target keeps its bytes.
    TEST(ReplaceWholeFile, ALinkForReplacingIsReplacedNotFollowed)
    {
        TempDir folder;
        writeFile(folder.file("victim"), "keep me");
        linkOwnedBy(folder.file("victim"), folder.file("entry"), ::geteuid());
        replaceWholeFile(folder.file("entry"), "new",
            { .mode = 0644, .links = Links::Replace, .keepOldAs = {} });
        EXPECT_EQ(readFile(folder.file("victim")), "keep me");
        EXPECT_TRUE(S_ISREG(statOf(folder.file("entry")).st_mode));
        EXPECT_EQ(readFile(folder.file("entry")), "new");
    }

    // A rename would quietly put a file over the FIFO, so the save has to look at the type first.
    // The list of names shows that no temporary stays behind.
    TEST(ReplaceWholeFile, RefusesToReplaceAFifo)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        EXPECT_EQ(errorOf<FileError>([&] { replaceWholeFile(path, "new"); }),
            "cannot save " + path + ": not a regular file");
        EXPECT_TRUE(S_ISFIFO(statOf(path).st_mode));
        EXPECT_EQ(folder.names(), Names { "Alarms.alm" });
    }

    // ---- owner, mode, ACL and attributes
    // -----------------------------------------------------------

    TEST(ReplaceWholeFile, ANewFileGetsItsFoldersOwnerAndGroup)
    {
        // The file is made by root, so without a change of owner it would belong to root in
        // another user's folder, and that user could not write it.
        if (::geteuid() != 0)
            GTEST_SKIP() << "only the superuser can make a file another user's";
        TempDir folder;
        ASSERT_EQ(::chown(folder.path().c_str(), kNobody, kNogroup), 0);
        const std::string path = folder.file("Alarms.alm");
        replaceWholeFile(path, "new");
        EXPECT_EQ(statOf(path).st_uid, kNobody);
        EXPECT_EQ(statOf(path).st_gid, kNogroup);
    }

    struct OwnerCase {
        const char* name;
        uid_t uid;
        gid_t gid;
    };

    // Runs once for each mix of owner and group below.
    class ExistingOwner : public testing::TestWithParam<OwnerCase> { };

    // Each part of the owner counts by itself: a user and a group of their own, or a group
    // shared with others, are both common.
    TEST_P(ExistingOwner, IsKeptByTheNewFile)
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only the superuser can give a file away";
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old");
        ASSERT_EQ(::chown(path.c_str(), GetParam().uid, GetParam().gid), 0);
        replaceWholeFile(path, "new");
        EXPECT_EQ(statOf(path).st_uid, GetParam().uid);
        EXPECT_EQ(statOf(path).st_gid, GetParam().gid);
        EXPECT_EQ(readFile(path), "new");
    }

    // A file made by root usually has user 0 and group 0 already. The last two rows change one
    // half each, so a save that kept only the user, or only the group, fails one of them.
    INSTANTIATE_TEST_SUITE_P(Owners, ExistingOwner,
        testing::Values(OwnerCase { "OtherUserAndGroup", kNobody, kNogroup },
            OwnerCase { "OtherUserOnly", kNobody, 0 }, OwnerCase { "OtherGroupOnly", 0, kNogroup }),
        [](const auto& row) { return std::string(row.param.name); });

    // A minimal access ACL as the kernel stores it: user::rw-, user:nobody:rw-, group::r--,
    // mask::rw-, other::---.
    std::string aclGrantingNobody()
    {
        // The result is 44 bytes: 4 for the version and 8 for each of five entries. It is compared
        // whole later, so the entries stand in the order in which the kernel wants and returns
        // them.
        std::string acl;
        // Writes the lowest byte first whatever the machine's own order: 2 becomes 02 00 00 00.
        auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                acl.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        // Two bytes of tag, two of permissions and four of id. Permissions add up as in a mode, so
        // 6 is read and write. The id counts only for a named user or group; the others carry all
        // ones.
        auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
            acl.push_back(static_cast<char>(tag & 0xFF));
            acl.push_back(static_cast<char>(tag >> 8));
            acl.push_back(static_cast<char>(perm & 0xFF));
            acl.push_back(static_cast<char>(perm >> 8));
            put32(id);
        };
        put32(2); // version
        entry(0x01, 6, 0xFFFFFFFF); // user::rw-
        entry(0x02, 6, kNobody); // user:nobody:rw-
        entry(0x04, 4, 0xFFFFFFFF); // group::r--
        entry(0x10, 6, 0xFFFFFFFF); // mask::rw-
        entry(0x20, 0, 0xFFFFFFFF); // other::---
        return acl;
    }

    TEST(ReplaceWholeFile, KeepsTheAclAndExtendedAttributes)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old");
        const std::string acl = aclGrantingNobody();
        // Both attributes must be accepted for the test to mean anything, so it is skipped when
        // either is refused.
        if (::setxattr(path.c_str(), "user.vexo.note", "kept", 4, 0) != 0
            || ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
            GTEST_SKIP() << "the temporary folder's file system has no ACLs or user attributes";
        // Taken after the ACL is set, because setting it changes the mode: the group bits then
        // show the mask, which gives 0660 here.
        const unsigned mode = modeOf(path);

        replaceWholeFile(path, "new");
        // The value is stored without a closing zero; the zeros in the array end the string for
        // the comparison.
        char note[16] = {};
        EXPECT_EQ(::getxattr(path.c_str(), "user.vexo.note", note, sizeof note), 4);
        EXPECT_STREQ(note, "kept");
        // Sixteen bytes of room to spare, so an ACL that came back longer is read and shown as
        // different, not refused for a short buffer.
        std::string after(acl.size() + 16, '\0');
        const ssize_t length
            = ::getxattr(path.c_str(), "system.posix_acl_access", after.data(), after.size());
        ASSERT_GT(length, 0);
        after.resize(static_cast<std::size_t>(length));
        EXPECT_EQ(after, acl);
        EXPECT_EQ(modeOf(path), mode);
    }

    // The umask would cut 0644 to 0600, so the first save shows that the umask has no say. The
    // second starts from a file with 0600, which must not carry over.
    TEST(ReplaceWholeFile, AFixedModeIsExactWhateverTheUmaskOrTheOldFile)
    {
        TempDir folder;
        UmaskScope mask(077);
        const std::string path = folder.file("entry");
        const ReplaceOptions fixed { .mode = 0644, .links = Links::Replace, .keepOldAs = {} };
        replaceWholeFile(path, "one", fixed);
        EXPECT_EQ(modeOf(path), 0644U);
        ::chmod(path.c_str(), 0600);
        replaceWholeFile(path, "two", fixed);
        EXPECT_EQ(modeOf(path), 0644U);
    }

    // ---- the old file kept aside ----------------------------------------------------------------

    TEST(ReplaceWholeFile, KeepsTheOldFileAsideByteForByte)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        const ReplaceOptions keep { .mode = {}, .links = Links::FollowOwn, .keepOldAs = ".bak" };
        // The return value says whether an old file was kept. On a first save there is none, and
        // no empty backup may appear.
        EXPECT_FALSE(replaceWholeFile(path, "first", keep)) << "nothing was there to keep";
        EXPECT_EQ(folder.names(), Names { "Alarms.alm" });

        // An earlier backup is replaced, and must not stop the save.
        writeFile(folder.file("Alarms.alm.bak"), "an older backup");
        // The length is given because the text starts with a zero byte, which would end it at
        // once. The whole is 14 + 100000 bytes.
        const std::string old = std::string("\0\xFF old bytes\r\n", 14) + std::string(100000, 'z');
        writeFile(path, old);
        ::chmod(path.c_str(), 0604);
        // Taken before the save, as afterwards the path leads to a new file with another inode.
        const ino_t oldInode = statOf(path).st_ino;
        EXPECT_TRUE(replaceWholeFile(path, "second", keep));
        EXPECT_EQ(readFile(path), "second");
        EXPECT_EQ(readFile(path + ".bak"), old);
        EXPECT_EQ(statOf(path + ".bak").st_ino, oldInode) << "the very file, not a copy";
        EXPECT_EQ(modeOf(path + ".bak"), 0604U);
        EXPECT_EQ(folder.names(), (Names { "Alarms.alm", "Alarms.alm.bak" }));
    }

    // ---- temporaries ----------------------------------------------------------------------------

    TEST(ReplaceWholeFile, TheFileSyncsBeforeItIsNamedAndTheFolderAfter)
    {
        // Syncing the content first means that a crash cannot leave the name on a file without its
        // bytes; syncing the folder last makes the rename itself last. linkat cannot replace an
        // existing name, so an unnamed file gets a temporary name first and is then renamed over
        // the old one.
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        writeFile(path, "old");
        {
            Recording recording;
            replaceWholeFile(path, "new");
            EXPECT_EQ(
                recording.calls, (Names { "sync file", "name the file", "rename", "sync folder" }));
        }
        {
            // A named temporary has its name from the start, so the naming step is missing and the
            // rest of the order stays.
            NoUnnamedFiles fallback;
            Recording recording;
            replaceWholeFile(path, "newer");
            EXPECT_EQ(recording.calls, (Names { "sync file", "rename", "sync folder" }));
        }
        EXPECT_EQ(readFile(path), "newer");
        EXPECT_EQ(folder.names(), Names { "Alarms.alm" });
    }

    // Sets the access and modification times 60 seconds back, so a file made just now passes for a
    // leftover.
    void makeOld(const std::string& path)
    {
        const timespec minuteAgo[2]
            = { { std::time(nullptr) - 60, 0 }, { std::time(nullptr) - 60, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), minuteAgo, 0), 0);
    }

    // Of these only ".Alarms.alm.Crash1" may go. Its name is a dot, the target's name, a dot and
    // six characters; "abc" and "backup2026" have the wrong length, and the last two lack the
    // right beginning.
    TEST(ReplaceWholeFile, RemovesStaleTemporariesButNotOnesInUse)
    {
        TempDir folder;
        const std::string path = folder.file("Alarms.alm");
        // Left by a crash: unlocked. In use: another program holds its lock. Young: made a moment
        // ago by a program that has not locked it yet. The others only look alike.
        const Names made { ".Alarms.alm.Crash1", ".Alarms.alm.InUse2", ".Alarms.alm.abc",
            ".Alarms.alm.backup2026", ".Alarms.alm.bak", ".Other.alm.Crash3", "Alarms.alm.Crash4" };
        for (const auto& name : made)
            writeFile(folder.file(name), "left");
        // A flock belongs to the open file, not to the process, so this descriptor holds off the
        // save in the same process as another program would.
        const int held = ::open(folder.file(".Alarms.alm.InUse2").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);

        // Ageing comes after the writing, which would set the time to now again. Young5 is made
        // after this loop and so stays new.
        for (const auto& name : made)
            makeOld(folder.file(name));
        writeFile(folder.file(".Alarms.alm.Young5"), "just made");

        replaceWholeFile(path, "new");
        ::close(held);
        EXPECT_EQ(folder.names(),
            (Names { ".Alarms.alm.InUse2", ".Alarms.alm.Young5", ".Alarms.alm.abc",
                ".Alarms.alm.backup2026", ".Alarms.alm.bak", ".Other.alm.Crash3", "Alarms.alm",
                "Alarms.alm.Crash4" }));
    }

    // The bare name has no folder part, so the save must take the current folder. That is shared
    // by the whole process, and so it is put back before the checks.
    TEST(ReplaceWholeFile, WorksInTheCurrentFolderAndWritesTheBytesExactly)
    {
        TempDir folder;
        const fs::path before = fs::current_path();
        fs::current_path(folder.path());
        // Counted as 25 so that the zero byte and the 0xFF after the 23 characters of text are
        // included. The line ends must come through unchanged too.
        const std::string bytes = std::string("[Settings]\r\nMessage=1\r\n\0\xFF", 25);
        replaceWholeFile("Vexo.INI", bytes);
        fs::current_path(before);
        EXPECT_EQ(readFile(folder.file("Vexo.INI")), bytes);
        EXPECT_EQ(folder.names(), Names { "Vexo.INI" });
    }

} // namespace
} // namespace vexo
