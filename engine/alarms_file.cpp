#include "engine/alarms_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo {

std::vector<std::string> splitLines(std::string_view bytes)
{
    // The first NUL ends the text; the bytes before it on its line still form a line.
    if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size()))
        bytes = bytes.substr(0, static_cast<const char*>(nul) - bytes.data());

    std::vector<std::string> lines;
    if (bytes.empty())
        return lines;
    const auto lf = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    const auto cr = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r'));
    lines.reserve(std::max(lf, cr) + 1);

    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    // The next CR and the next LF at or after the scan position, each found once by memchr.
    auto next = [end](const char* from, char c) {
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* nextCr = next(begin, '\r');
    const char* nextLf = next(begin, '\n');

    const char* pos = begin;
    while (pos < end) {
        if (nextCr < pos)
            nextCr = next(pos, '\r');
        if (nextLf < pos)
            nextLf = next(pos, '\n');
        const char* lineEnd = std::min(nextCr, nextLf);
        lines.emplace_back(pos, lineEnd);
        if (lineEnd == end)
            break;
        // A CR LF pair is one line end; LF CR is two, with an empty line between.
        pos = lineEnd + 1;
        if (*lineEnd == '\r' && pos < end && *pos == '\n')
            ++pos;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 2;
    std::string bytes;
    bytes.reserve(total);
    for (const auto& line : lines) {
        bytes.append(line);
        bytes.append("\r\n");
    }
    return bytes;
}

std::string alarmsFilePath(std::string_view executablePath)
{
    const auto slash = executablePath.rfind('/');
    std::string path;
    if (slash != std::string_view::npos)
        path.assign(executablePath.substr(0, slash + 1));
    path.append("Alarms.alm");
    return path;
}

namespace {

    [[noreturn]] void fail(const char* what, const std::string& path, int error)
    {
        throw FileError(std::string(what) + " " + path + ": " + std::strerror(error));
    }

    // Whether this user may write path; 0 or the errno that says why not. A file or folder
    // without any write permission bit is read-only for every user, the superuser included, as
    // the read-only attribute is on Windows.
    int writeRefusal(const std::string& path, const struct stat& st)
    {
        if (::access(path.c_str(), W_OK) != 0)
            return errno;
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return EACCES;
        return 0;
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

    // Creates a new file "<folder>.<name>.XXXXXX" beside target with mode 0666, so that the
    // umask and the folder's default ACL apply as to any new file. Returns the descriptor, or -1
    // with errno set.
    int createTemporary(const std::string& folder, const std::string& name, std::string& tempPath)
    {
        static const char kChars[]
            = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        static std::mt19937_64 random { std::random_device {}()
            ^ static_cast<unsigned>(::getpid()) };
        std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            tempPath = folder + "." + name + ".";
            for (int i = 0; i < 6; ++i)
                tempPath.push_back(kChars[pick(random)]);
            const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        errno = EEXIST;
        return -1;
    }

} // namespace

std::vector<std::string> loadAlarmsFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot load", path, errno);
    struct stat st { };
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        fail("cannot load", path, error);
    }

    std::string bytes;
    // The size is only a hint: the file may grow or shrink while it is read.
    std::size_t capacity = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
    for (;;) {
        const std::size_t used = bytes.size();
        if (capacity <= used)
            capacity = used * 2;
        bytes.resize(capacity);
        const ssize_t got = ::read(fd, bytes.data() + used, capacity - used);
        if (got < 0) {
            if (errno == EINTR) {
                bytes.resize(used);
                continue;
            }
            const int error = errno;
            ::close(fd);
            fail("cannot load", path, error);
        }
        bytes.resize(used + static_cast<std::size_t>(got));
        if (got == 0)
            break;
    }
    ::close(fd);
    return splitLines(bytes);
}

void saveAlarmsFile(const std::string& path, const std::vector<std::string>& lines)
{
    replaceFileAtomically(path, joinLines(lines));
}

void replaceFileAtomically(const std::string& path, std::string_view bytes)
{
    // A link is kept: the file it points to is the one replaced.
    std::string target = path;
    struct stat st { };
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }

    const auto slash = target.rfind('/');
    const std::string folder
        = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty())
        fail("cannot save", path, EISDIR);

    // A read-only file or folder refuses the save, as a plain overwrite would.
    struct stat existing { };
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode))
            fail("cannot save", path, EISDIR);
        if (const int error = writeRefusal(target, existing))
            fail("cannot save", path, error);
    }
    struct stat folderStat { };
    const std::string folderPath = folder.empty() ? std::string(".") : folder;
    if (::stat(folderPath.c_str(), &folderStat) != 0)
        fail("cannot save", path, errno);
    if (const int error = writeRefusal(folderPath, folderStat))
        fail("cannot save", path, error);

    std::string tempPath;
    const int fd = createTemporary(folder, name, tempPath);
    if (fd < 0)
        fail("cannot save", path, errno);

    int error = 0;
    if (exists) {
        // The new file keeps the old one's permissions and, where allowed, its owner.
        if (::fchmod(fd, existing.st_mode & 07777) != 0)
            error = errno;
        else if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            && ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            // Only the superuser may give the file away; a new owner is no reason to fail.
        }
    }
    if (error == 0 && !writeAll(fd, bytes))
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(tempPath.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(tempPath.c_str());
        fail("cannot save", path, error);
    }

    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(
            folderFd); // the new file is in place; a folder that cannot be synced changes nothing
        ::close(folderFd);
    }
}

} // namespace vexo
