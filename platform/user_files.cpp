// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/user_files.h"

#include "platform/environment.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vexo {

namespace {

    // Looks up the effective user's entry in the password database and gives its home folder, or
    // an empty string when the lookup fails or finds no entry.
    std::string accountHome()
    {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf gives -1 when it knows no limit, hence the fallback size. The entry's strings
        // lie in this buffer, so the folder is copied into the returned string before the buffer
        // goes.
        std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
        struct passwd entry { };
        struct passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
            || !found->pw_dir)
            return {};
        return found->pw_dir;
    }

    // Whether the list open at fd holds line as one of its lines.
    bool listNames(int fd, std::string_view line)
    {
        // The whole list is gathered before the search, so a line cut by the end of a chunk is
        // still found.
        std::string bytes;
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        // A match must fill its line: "/usr/bin" is found at the start of "/usr/bin/env", but a
        // slash follows, so the search moves on by one byte.
        for (std::size_t at = 0; (at = bytes.find(line, at)) != std::string::npos; ++at) {
            const bool starts = at == 0 || bytes[at - 1] == '\n';
            const std::size_t end = at + line.size();
            if (starts && (end == bytes.size() || bytes[end] == '\n'))
                return true;
        }
        return false;
    }

} // namespace

bool dpkgOwns(const std::string& path, const std::string& infoFolder)
{
    // One trailing slash is dropped, so "/opt/x/" is sought as "/opt/x"; "//" becomes "/" and is
    // refused below.
    const std::string name
        = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    if (name.empty() || name == "/")
        return false;
    DIR* folder = ::opendir(infoFolder.c_str());
    if (!folder)
        return false;
    bool owned = false;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view file = entry->d_name;
        if (!file.ends_with(".list"))
            continue;
        // O_NOFOLLOW makes the open fail on a symbolic link, and that list is passed over.
        const int fd = ::openat(::dirfd(folder), entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        owned = listNames(fd, name);
        ::close(fd);
        if (owned)
            break;
    }
    ::closedir(folder);
    return owned;
}

PlaceFacts systemPlaceFacts()
{
    PlaceFacts facts;
    facts.userFolder = userFilesFolder(
        environmentVariable("XDG_DATA_HOME"), environmentVariable("HOME"), accountHome());
    facts.sharedFolder = kSharedFilesFolder;
    // The lists are read at each call of this function, not while the facts are gathered.
    facts.packageOwns = [](const std::string& folder) { return dpkgOwns(folder); };
    return facts;
}

FilePlaces filePlacesOnThisMachine(const std::string& executablePath)
{
    return filePlacesFor(executablePath, systemPlaceFacts());
}

} // namespace vexo
