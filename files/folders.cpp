// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/folders.h"

#include "files/path.h"
#include "files/whole_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vexo {

// Looks at a path afresh on each call and keeps nothing between calls, so an answer may be
// outdated once it is used. isThere uses lstat and so finds a dangling link too; the other
// functions use stat and judge what a link leads to. System errors are folded into the returned
// bool, errno or text.
bool isThere(const std::string& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool folderWritable(const std::string& folder)
{
    struct stat st { };
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && writeRefusal(folder, st) == 0;
}

bool othersMayWrite(const std::string& folder)
{
    struct stat st { };
    return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string othersCanChange(const std::string& path, const std::string& what, bool rootToo)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return what + ": " + std::strerror(errno);
    // The owner comes before the mode bits, since an owner can change those bits at will.
    if (st.st_uid != ::geteuid() && !(rootToo && st.st_uid == 0))
        return "another user owns " + what;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others may write " + std::string(S_ISDIR(st.st_mode) ? "in " : "to ") + what;
    return {};
}

bool rootOwns(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && st.st_uid == 0;
}

int folderProblem(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool everyoneCanReach(const std::string& folder)
{
    if (folder.empty() || folder.front() != '/')
        return false;
    std::string at = withoutTrailingSlashes(folder);
    for (;;) {
        struct stat st { };
        if (::stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IXOTH) == 0)
            return false;
        // Tested after the stat, so "/" is checked too. folderOf("/") is "/" again, so the walk
        // must end here: "/opt/vexo/" is checked as "/opt/vexo", "/opt", "/".
        if (at == "/")
            return true;
        at = withoutTrailingSlashes(folderOf(at));
    }
}

int makePrivateFolder(const std::string& folder)
{
    if (folder.empty())
        return 0;
    struct stat st { };
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const std::string parent = withoutTrailingSlashes(folderOf(withoutTrailingSlashes(folder)));
    // The recursion ends at an existing ancestor, at a bare name, whose parent is empty, or at
    // "/", which is its own parent.
    if (!parent.empty() && parent != withoutTrailingSlashes(folder)) {
        if (const int error = makePrivateFolder(parent))
            return error;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

} // namespace vexo
