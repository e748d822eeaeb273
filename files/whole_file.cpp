// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/whole_file.h"

#include "files/path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace vexo {

namespace {

    // A temporary that nobody holds locked and that has not been written for this long is left
    // over from a crash; a program writing one locks it right after creating it.
    constexpr std::time_t kStaleSeconds = 10;
    constexpr int kMaxLinkHops = 40;
    constexpr std::size_t kRandomChars = 6;
    constexpr const char* kForeignLink = "a symbolic link that another user owns";

    [[noreturn]] void fail(const char* what, const std::string& path, int code,
        const std::string& reason = std::string())
    {
        throw FileError(std::string(what) + " " + path + ": "
                + (reason.empty() ? std::string(std::strerror(code)) : reason),
            code);
    }

    std::string sizeText(std::size_t bytes)
    {
        constexpr std::size_t mib = std::size_t { 1 } << 20;
        if (bytes % mib == 0)
            return std::to_string(bytes / mib) + " MiB";
        return std::to_string(bytes) + " bytes";
    }

    // The file that a name stands for: the name itself, or where the links at it lead.
    struct Resolved {
        std::string path;
        bool exists = false;
        struct stat st { };
    };

    Resolved resolve(const std::string& path, Links links, const char* what)
    {
        Resolved at { path };
        for (int hops = 0;; ++hops) {
            if (::lstat(at.path.c_str(), &at.st) != 0) {
                if (errno != ENOENT)
                    fail(what, path, errno);
                at.exists = false;
                return at;
            }
            at.exists = true;
            if (!S_ISLNK(at.st.st_mode) || links == Links::Replace)
                return at;
            // In a folder that others may write, a link they planted would make this program
            // read or overwrite any file it can reach.
            if (at.st.st_uid != ::geteuid() && at.st.st_uid != 0)
                fail(what, path, EPERM, kForeignLink);
            if (hops == kMaxLinkHops)
                fail(what, path, ELOOP);
            std::string target(
                static_cast<std::size_t>(std::max<off_t>(at.st.st_size, 0)) + 256, '\0');
            const ssize_t length = ::readlink(at.path.c_str(), target.data(), target.size());
            if (length < 0)
                fail(what, path, errno);
            target.resize(static_cast<std::size_t>(length));
            at.path
                = (!target.empty() && target.front() == '/') ? target : folderOf(at.path) + target;
        }
    }

    // A descriptor closed with its holder.
    struct Fd {
        int fd = -1;
        Fd() = default;
        explicit Fd(int value)
            : fd(value)
        {
        }
        Fd(const Fd&) = delete;
        Fd& operator=(const Fd&) = delete;
        Fd& operator=(Fd&& other) noexcept
        {
            std::swap(fd, other.fd);
            return *this;
        }
        ~Fd()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };

    // The folder at path opened with no symbolic link followed on the way, as the kernel resolves
    // it in one step; ENOSYS where it cannot, ELOOP when a link is on the way.
    int openFolderWithoutLinks(const std::string& path)
    {
        struct open_how how { };
        how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS;
        return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
    }

    // The folder at path opened one component after another, each with O_NOFOLLOW. A symbolic
    // link on the way is followed only when the running user or root owns it, as for a link at a
    // file's name: a folder link that someone else swaps in cannot lead a save elsewhere. Returns
    // the descriptor, or -1 with errno set (EPERM with foreign set for someone else's link).
    int openFolderByComponents(const std::string& path, bool& foreign)
    {
        std::vector<std::string> left;
        auto push = [&](const std::string& text) {
            // Components are taken from the back, so the ones still to walk are pushed reversed.
            std::vector<std::string> parts;
            std::size_t at = 0;
            while (at <= text.size()) {
                const std::size_t end = std::min(text.find('/', at), text.size());
                if (end > at)
                    parts.emplace_back(text.substr(at, end - at));
                at = end + 1;
            }
            left.insert(left.end(), parts.rbegin(), parts.rend());
        };
        auto openStart = [](const std::string& text) {
            return ::open(
                !text.empty() && text.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        };
        Fd at(openStart(path));
        if (at.fd < 0)
            return -1;
        push(path);
        int hops = 0;
        while (!left.empty()) {
            const std::string name = std::move(left.back());
            left.pop_back();
            if (name == ".")
                continue;
            Fd next(::openat(at.fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.fd >= 0) {
                at = std::move(next);
                continue;
            }
            if (errno != ENOTDIR && errno != ELOOP)
                return -1;
            struct stat st { };
            if (::fstatat(at.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return -1;
            if (!S_ISLNK(st.st_mode)) {
                errno = ENOTDIR;
                return -1;
            }
            if (st.st_uid != ::geteuid() && st.st_uid != 0) {
                foreign = true;
                errno = EPERM;
                return -1;
            }
            if (++hops > kMaxLinkHops) {
                errno = ELOOP;
                return -1;
            }
            std::string target(
                static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 256, '\0');
            const ssize_t length = ::readlinkat(at.fd, name.c_str(), target.data(), target.size());
            if (length < 0)
                return -1;
            target.resize(static_cast<std::size_t>(length));
            if (!target.empty() && target.front() == '/') {
                Fd root(openStart(target));
                if (root.fd < 0)
                    return -1;
                at = std::move(root);
            }
            push(target);
        }
        return ::openat(at.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }

    // The folder a save works in, opened once: every later step names files relative to it.
    int openSaveFolder(const std::string& folder, const char* what, const std::string& path)
    {
        const std::string where = folder.empty() ? std::string(".") : folder;
        int fd = openFolderWithoutLinks(where);
        if (fd >= 0)
            return fd;
        // ENOSYS: a kernel without openat2; EPERM: a sandbox that refuses it; ELOOP: a link on
        // the way, which is followed when it is the user's or root's.
        if (errno != ENOSYS && errno != EPERM && errno != ELOOP)
            fail(what, path, errno);
        bool foreign = false;
        fd = openFolderByComponents(where, foreign);
        if (fd < 0)
            fail(what, path, errno, foreign ? kForeignLink : std::string());
        return fd;
    }

    bool writeAll(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    std::string randomSuffix()
    {
        static const char kChars[]
            = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        static std::mt19937_64 random { std::random_device {}()
            ^ static_cast<unsigned>(::getpid()) };
        std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
        std::string suffix;
        for (std::size_t i = 0; i < kRandomChars; ++i)
            suffix.push_back(kChars[pick(random)]);
        return suffix;
    }

    // Temporaries are named "." + the file's name + "." + six letters or digits.
    bool isTemporaryName(std::string_view entry, std::string_view prefix)
    {
        if (entry.size() != prefix.size() + kRandomChars || !entry.starts_with(prefix))
            return false;
        return std::all_of(
            entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            });
    }

    // Gives a name in the folder to something not yet there: link(name) is called with fresh
    // temporary names until one is free. Returns the name, or an empty string with errno set.
    template <typename Link> std::string linkUnderTemporaryName(const std::string& name, Link link)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = "." + name + "." + randomSuffix();
            if (link(candidate) == 0)
                return candidate;
            if (errno != EEXIST)
                return {};
        }
        errno = EEXIST;
        return {};
    }

    void removeStaleTemporaries(int folder, const std::string& name)
    {
        const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!dir) {
            if (listed >= 0)
                ::close(listed);
            return; // nothing to tidy where nothing can be listed; the save itself goes on
        }
        const std::string prefix = "." + name + ".";
        const std::time_t now = std::time(nullptr);
        while (const dirent* entry = ::readdir(dir)) {
            if (!isTemporaryName(entry->d_name, prefix))
                continue;
            const int fd = ::openat(::dirfd(dir), entry->d_name,
                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat st { };
            struct stat named { };
            // The lock tells a temporary that another program is writing from one that a crash
            // left; the age covers the moment between a writer's create and its lock.
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
                && now - st.st_mtime > kStaleSeconds
                && ::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
                && named.st_ino == st.st_ino && named.st_dev == st.st_dev)
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
            ::close(fd);
        }
        ::closedir(dir);
    }

    // The new file's content before it has its final name. Where the file system allows it has
    // no name at all until the end, so that a crash leaves nothing behind.
    struct Temporary {
        int folder = -1;
        int fd = -1;
        std::string path; // its name in the folder; empty while it has none
        ~Temporary()
        {
            if (!path.empty())
                ::unlinkat(folder, path.c_str(), 0);
            if (fd >= 0)
                ::close(fd);
        }
    };

    // Opens the temporary file; returns 0 or the errno.
    int openTemporary(Temporary& temporary, const std::string& name, mode_t mode)
    {
        temporary.fd = ::openat(temporary.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (temporary.fd < 0) {
            // File systems without unnamed files say so in one of these ways.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
            temporary.path = linkUnderTemporaryName(name, [&](const std::string& path) {
                temporary.fd = ::openat(temporary.folder, path.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
                return temporary.fd < 0 ? -1 : 0;
            });
            if (temporary.path.empty())
                return errno;
        }
        // Held until the file has its final name: a save elsewhere never takes it for stale.
        if (::flock(temporary.fd, LOCK_EX) != 0)
            return errno;
        return 0;
    }

    // Gives the unnamed temporary a name in the folder, ready for the rename.
    int nameTemporary(Temporary& temporary, const std::string& name)
    {
        if (!temporary.path.empty())
            return 0;
        const std::string self = "/proc/self/fd/" + std::to_string(temporary.fd);
        temporary.path = linkUnderTemporaryName(name, [&](const std::string& path) {
            if (::linkat(AT_FDCWD, self.c_str(), temporary.folder, path.c_str(), AT_SYMLINK_FOLLOW)
                == 0)
                return 0;
            // Without /proc only a privileged process can name the file through its descriptor.
            if (errno != ENOENT)
                return -1;
            return ::linkat(temporary.fd, "", temporary.folder, path.c_str(), AT_EMPTY_PATH);
        });
        return temporary.path.empty() ? errno : 0;
    }

    // Extended attributes, the ACL among them, of the file being replaced. An ACL that cannot be
    // carried over fails the save, since the new file would grant other rights than the old one;
    // attributes that the system sets itself (security labels) may refuse and are left to it.
    int copyExtendedAttributes(int folder, const std::string& name, int to)
    {
        // The old file as found in the folder already open, never through its path again: by a
        // descriptor where it may be read, else by the folder's descriptor under /proc.
        Fd old(::openat(
            folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        const std::string through = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
        auto list = [&](char* names, std::size_t size) {
            return old.fd >= 0 ? ::flistxattr(old.fd, names, size)
                               : ::llistxattr(through.c_str(), names, size);
        };
        auto get = [&](const char* attribute, void* value, std::size_t size) {
            return old.fd >= 0 ? ::fgetxattr(old.fd, attribute, value, size)
                               : ::lgetxattr(through.c_str(), attribute, value, size);
        };
        ssize_t size = list(nullptr, 0);
        if (size <= 0)
            return 0;
        std::string names(static_cast<std::size_t>(size), '\0');
        size = list(names.data(), names.size());
        if (size < 0)
            return 0;
        names.resize(static_cast<std::size_t>(size));
        for (std::size_t at = 0; at < names.size();) {
            const std::string attribute = names.c_str() + at;
            at += attribute.size() + 1;
            ssize_t length = get(attribute.c_str(), nullptr, 0);
            if (length < 0)
                continue;
            std::string value(static_cast<std::size_t>(length), '\0');
            length = get(attribute.c_str(), value.data(), value.size());
            if (length < 0)
                continue;
            if (::fsetxattr(
                    to, attribute.c_str(), value.data(), static_cast<std::size_t>(length), 0)
                    != 0
                && attribute.starts_with("system.posix_acl_"))
                return errno;
        }
        return 0;
    }

    // Keeps the file at target under backup as well: a second link while the new file takes its
    // place, or, where links are refused, the file itself moved there first.
    int keepOld(int folder, const std::string& name, const std::string& backup)
    {
        const std::string linked = linkUnderTemporaryName(name, [&](const std::string& path) {
            return ::linkat(folder, name.c_str(), folder, path.c_str(), 0);
        });
        if (!linked.empty()) {
            if (::renameat(folder, linked.c_str(), folder, backup.c_str()) == 0)
                return 0;
            const int error = errno;
            ::unlinkat(folder, linked.c_str(), 0);
            return error;
        }
        return ::renameat(folder, name.c_str(), folder, backup.c_str()) == 0 ? 0 : errno;
    }

} // namespace

namespace {

    // writeRefusal for name in an open folder (".": the folder itself).
    int writeRefusalAt(int folder, const char* name, const struct stat& st)
    {
        // A file is made in a folder through its name, which needs search permission too.
        const int wanted = S_ISDIR(st.st_mode) ? W_OK | X_OK : W_OK;
        if (::faccessat(folder, name, wanted, AT_EACCESS) != 0)
            return errno;
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return EACCES;
        return 0;
    }

} // namespace

int writeRefusal(const std::string& path, const struct stat& st)
{
    return writeRefusalAt(AT_FDCWD, path.c_str(), st);
}

std::string readWholeFile(const std::string& path, std::size_t limit)
{
    constexpr const char* what = "cannot load";
    const Resolved file = resolve(path, Links::FollowOwn, what);
    if (!file.exists)
        fail(what, path, ENOENT);
    // Decided before the open: opening a FIFO or a device may block or act on the device.
    if (S_ISDIR(file.st.st_mode))
        fail(what, path, EISDIR);
    if (!S_ISREG(file.st.st_mode))
        fail(what, path, EINVAL, "not a regular file");

    // O_NOFOLLOW and O_NONBLOCK: something swapped in since the check neither leads elsewhere nor
    // hangs the open.
    const int fd
        = ::open(file.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail(what, path, errno);
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer { fd };
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        fail(what, path, errno);
    if (!S_ISREG(st.st_mode))
        fail(what, path, EINVAL, "not a regular file");
    const std::string tooLarge = "larger than " + sizeText(limit);
    if (static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) > limit)
        fail(what, path, EFBIG, tooLarge);

    std::string bytes;
    // The size is only a hint: the file may grow or shrink while it is read, and files under
    // /proc report none.
    std::size_t capacity = static_cast<std::size_t>(st.st_size) + 1;
    if (st.st_size == 0)
        capacity = 65536;
    for (;;) {
        const std::size_t used = bytes.size();
        if (used > limit)
            fail(what, path, EFBIG, tooLarge);
        if (capacity <= used)
            capacity = std::min(used * 2, limit + 1);
        bytes.resize(capacity);
        const ssize_t got = ::read(fd, bytes.data() + used, capacity - used);
        if (got < 0) {
            bytes.resize(used);
            if (errno == EINTR)
                continue;
            fail(what, path, errno);
        }
        bytes.resize(used + static_cast<std::size_t>(got));
        if (got == 0)
            break;
    }
    return bytes;
}

std::optional<std::string> readFileIfThere(const std::string& path, std::size_t limit)
{
    try {
        return readWholeFile(path, limit);
    } catch (const FileError& e) {
        if (e.code() == ENOENT || e.code() == ENOTDIR)
            return std::nullopt;
        throw;
    }
}

bool replaceWholeFile(
    const std::string& path, std::string_view bytes, const ReplaceOptions& options)
{
    constexpr const char* what = "cannot save";
    const Resolved resolved = resolve(path, options.links, what);
    const std::string& target = resolved.path;
    const std::string folder = folderOf(target);
    const std::string name = target.substr(folder.size());
    if (name.empty())
        fail(what, path, EISDIR);

    // Every step from here works in this folder as it is now: a folder link swapped in on the way
    // during the save cannot send the files elsewhere.
    const Fd folderFd(openSaveFolder(folder, what, path));
    struct stat st { };
    bool exists = ::fstatat(folderFd.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        fail(what, path, errno);
    // Under Links::Replace a link at the name is no file of ours: it is replaced, never kept.
    // Under Links::FollowOwn one is there only when it was swapped in since it was followed.
    if (exists && S_ISLNK(st.st_mode)) {
        if (options.links != Links::Replace)
            fail(what, path, ELOOP);
        exists = false;
    }
    if (exists) {
        if (S_ISDIR(st.st_mode))
            fail(what, path, EISDIR);
        if (!S_ISREG(st.st_mode))
            fail(what, path, EINVAL, "not a regular file");
        // A read-only file refuses the save, as a plain overwrite would.
        if (!options.mode) {
            if (const int error = writeRefusalAt(folderFd.fd, name.c_str(), st))
                fail(what, path, error);
        }
    }
    struct stat folderStat { };
    if (::fstat(folderFd.fd, &folderStat) != 0)
        fail(what, path, errno);
    if (const int error = writeRefusalAt(folderFd.fd, ".", folderStat))
        fail(what, path, error);

    removeStaleTemporaries(folderFd.fd, name);

    Temporary temporary;
    temporary.folder = folderFd.fd;
    int error = openTemporary(temporary, name, options.mode.value_or(0666));
    if (error == 0) {
        if (options.mode) {
            if (::fchmod(temporary.fd, *options.mode) != 0)
                error = errno;
        } else if (exists) {
            // The new file is the old one's successor: same owner where this user may give it,
            // same rights. chown may clear set-id bits, so the mode comes last; and so does a
            // write by anyone but root, so the set-id bits come once the bytes are written.
            if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid())
                && ::fchown(temporary.fd, st.st_uid, st.st_gid) != 0) {
                // Only the superuser may give a file away; this user's own file is as good.
            }
            error = copyExtendedAttributes(folderFd.fd, name, temporary.fd);
            if (error == 0 && ::fchmod(temporary.fd, st.st_mode & 0777) != 0)
                error = errno;
        } else if (folderStat.st_uid != ::geteuid() || folderStat.st_gid != ::getegid()) {
            // A copy that root starts in a user's folder must not lock that user out of its files.
            if (::fchown(temporary.fd, folderStat.st_uid, folderStat.st_gid) != 0) {
                // An ordinary user cannot give a file away; it stays theirs, as any new file.
            }
        }
    }
    if (error == 0 && !writeAll(temporary.fd, bytes))
        error = errno;
    if (error == 0 && !options.mode && exists && (st.st_mode & 07000) != 0
        && ::fchmod(temporary.fd, st.st_mode & 07777) != 0)
        error = errno;
    // The content reaches the disk before any name points at it: after a power loss the name
    // must lead to the old file or to the whole new one.
    if (error == 0 && ::fsync(temporary.fd) != 0)
        error = errno;
    if (error == 0)
        error = nameTemporary(temporary, name);
    const bool keep = exists && !options.keepOldAs.empty();
    if (error == 0 && keep)
        error = keepOld(folderFd.fd, name, name + options.keepOldAs);
    if (error == 0
        && ::renameat(folderFd.fd, temporary.path.c_str(), folderFd.fd, name.c_str()) != 0)
        error = errno;
    if (error != 0)
        fail(what, path, error);
    temporary.path.clear();

    // The rename itself reaches the disk with the folder; a folder that cannot be synced changes
    // nothing of the new file being in place.
    ::fsync(folderFd.fd);
    return keep;
}

} // namespace vexo
