#include "files/whole_file.h"

#include "files/path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vexo {

namespace {

    // A temporary that nobody holds locked and that has not been written for this long is left
    // over from a crash; a program writing one locks it right after creating it.
    constexpr std::time_t kStaleSeconds = 10;
    constexpr int kMaxLinkHops = 40;
    constexpr std::size_t kRandomChars = 6;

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
                fail(what, path, EPERM, "a symbolic link that another user owns");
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

    // Gives a name in folder to something not yet there: link(name) is called with fresh
    // temporary names until one is free. Returns the name, or an empty string with errno set.
    template <typename Link>
    std::string linkUnderTemporaryName(
        const std::string& folder, const std::string& name, Link link)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = folder + "." + name + "." + randomSuffix();
            if (link(candidate) == 0)
                return candidate;
            if (errno != EEXIST)
                return {};
        }
        errno = EEXIST;
        return {};
    }

    void removeStaleTemporaries(const std::string& folder, const std::string& name)
    {
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!dir)
            return; // nothing to tidy where nothing can be listed; the save itself goes on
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
        int fd = -1;
        std::string path; // empty while it has no name
        ~Temporary()
        {
            if (!path.empty())
                ::unlink(path.c_str());
            if (fd >= 0)
                ::close(fd);
        }
    };

    // Opens the temporary file; returns 0 or the errno.
    int openTemporary(
        Temporary& temporary, const std::string& folder, const std::string& name, mode_t mode)
    {
        const std::string where = folder.empty() ? std::string(".") : folder;
        temporary.fd = ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (temporary.fd < 0) {
            // File systems without unnamed files say so in one of these ways.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
            temporary.path = linkUnderTemporaryName(folder, name, [&](const std::string& path) {
                temporary.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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
    int nameTemporary(Temporary& temporary, const std::string& folder, const std::string& name)
    {
        if (!temporary.path.empty())
            return 0;
        const std::string self = "/proc/self/fd/" + std::to_string(temporary.fd);
        temporary.path = linkUnderTemporaryName(folder, name, [&](const std::string& path) {
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return 0;
            // Without /proc only a privileged process can name the file through its descriptor.
            if (errno != ENOENT)
                return -1;
            return ::linkat(temporary.fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
        });
        return temporary.path.empty() ? errno : 0;
    }

    // Extended attributes, the ACL among them, of the file being replaced. An ACL that cannot be
    // carried over fails the save, since the new file would grant other rights than the old one;
    // attributes that the system sets itself (security labels) may refuse and are left to it.
    int copyExtendedAttributes(const std::string& from, int to)
    {
        ssize_t size = ::llistxattr(from.c_str(), nullptr, 0);
        if (size <= 0)
            return 0;
        std::string names(static_cast<std::size_t>(size), '\0');
        size = ::llistxattr(from.c_str(), names.data(), names.size());
        if (size < 0)
            return 0;
        names.resize(static_cast<std::size_t>(size));
        for (std::size_t at = 0; at < names.size();) {
            const std::string attribute = names.c_str() + at;
            at += attribute.size() + 1;
            ssize_t length = ::lgetxattr(from.c_str(), attribute.c_str(), nullptr, 0);
            if (length < 0)
                continue;
            std::string value(static_cast<std::size_t>(length), '\0');
            length = ::lgetxattr(from.c_str(), attribute.c_str(), value.data(), value.size());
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
    int keepOld(const std::string& target, const std::string& folder, const std::string& name,
        const std::string& backup)
    {
        const std::string linked = linkUnderTemporaryName(folder, name,
            [&](const std::string& path) { return ::link(target.c_str(), path.c_str()); });
        if (!linked.empty()) {
            if (::rename(linked.c_str(), backup.c_str()) == 0)
                return 0;
            const int error = errno;
            ::unlink(linked.c_str());
            return error;
        }
        return ::rename(target.c_str(), backup.c_str()) == 0 ? 0 : errno;
    }

} // namespace

int writeRefusal(const std::string& path, const struct stat& st)
{
    // A file is made in a folder through its name, which needs search permission too.
    const int wanted = S_ISDIR(st.st_mode) ? W_OK | X_OK : W_OK;
    if (::faccessat(AT_FDCWD, path.c_str(), wanted, AT_EACCESS) != 0)
        return errno;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    return 0;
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
    const Resolved file = resolve(path, options.links, what);
    const std::string& target = file.path;
    const std::string folder = folderOf(target);
    const std::string name = target.substr(folder.size());
    if (name.empty())
        fail(what, path, EISDIR);

    // Under Links::Replace a link at the name is no file of ours: it is replaced, never kept.
    const bool exists = file.exists && !S_ISLNK(file.st.st_mode);
    if (exists) {
        if (S_ISDIR(file.st.st_mode))
            fail(what, path, EISDIR);
        if (!S_ISREG(file.st.st_mode))
            fail(what, path, EINVAL, "not a regular file");
        // A read-only file refuses the save, as a plain overwrite would.
        if (!options.mode) {
            if (const int error = writeRefusal(target, file.st))
                fail(what, path, error);
        }
    }
    const std::string folderPath = folder.empty() ? std::string(".") : folder;
    struct stat folderStat { };
    if (::stat(folderPath.c_str(), &folderStat) != 0)
        fail(what, path, errno);
    if (const int error = writeRefusal(folderPath, folderStat))
        fail(what, path, error);

    removeStaleTemporaries(folder, name);

    Temporary temporary;
    int error = openTemporary(temporary, folder, name, options.mode.value_or(0666));
    if (error == 0) {
        if (options.mode) {
            if (::fchmod(temporary.fd, *options.mode) != 0)
                error = errno;
        } else if (exists) {
            // The new file is the old one's successor: same owner where this user may give it,
            // same rights. chown may clear set-id bits, so the mode comes last.
            if ((file.st.st_uid != ::geteuid() || file.st.st_gid != ::getegid())
                && ::fchown(temporary.fd, file.st.st_uid, file.st.st_gid) != 0) {
                // Only the superuser may give a file away; this user's own file is as good.
            }
            error = copyExtendedAttributes(target, temporary.fd);
            if (error == 0 && ::fchmod(temporary.fd, file.st.st_mode & 07777) != 0)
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
    // The content reaches the disk before any name points at it: after a power loss the name
    // must lead to the old file or to the whole new one.
    if (error == 0 && ::fsync(temporary.fd) != 0)
        error = errno;
    if (error == 0)
        error = nameTemporary(temporary, folder, name);
    const bool keep = exists && !options.keepOldAs.empty();
    if (error == 0 && keep)
        error = keepOld(target, folder, name, target + options.keepOldAs);
    if (error == 0 && ::rename(temporary.path.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
        fail(what, path, error);
    temporary.path.clear();

    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        // The new file is in place; a folder that cannot be synced changes nothing of that.
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return keep;
}

} // namespace vexo
