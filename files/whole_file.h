// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace vexo {

// A file that could not be read or replaced. The message names the file and the reason; code is
// the errno behind it (ENOENT for a file that is not there).
class FileError : public std::runtime_error {
public:
    FileError(const std::string& message, int code)
        : std::runtime_error(message)
        , m_code(code)
    {
    }
    int code() const { return m_code; }

private:
    int m_code;
};

// The most a read takes in: room for millions of alarms, and a bound on what a runaway file or a
// link to a device can cost in memory.
inline constexpr std::size_t kMaxFileSize = std::size_t { 256 } << 20;

enum class Links {
    // A symbolic link at the name is followed when the running user or root owns it; one that
    // anyone else owns refuses the read or the replace, and link and target stay as they are.
    FollowOwn,
    // A symbolic link at the name is replaced by the new file, never written through.
    Replace,
};

struct ReplaceOptions {
    // Unset: a file that is there keeps its mode, owner, ACL and extended attributes, and refuses
    // the replace when it has no write permission bit (also for root); a new file gets 0666 less
    // the umask and the owner and group of its folder. Set: the file gets exactly these
    // permission bits whatever the umask, and the running user as its owner.
    std::optional<mode_t> mode;
    Links links = Links::FollowOwn;
    // When not empty, the file being replaced stays beside the new one under its own name with
    // this suffix, replacing an older file of that name.
    std::string keepOldAs;
};

// 0 when the running user may write the file or folder at path (st is its stat; for a folder:
// create and replace files in it), else the errno that says why not. A file or folder with no
// write permission bit is read-only for every user, the superuser included, as the read-only
// attribute is on Windows.
int writeRefusal(const std::string& path, const struct stat& st);

// The bytes of the regular file at path. Never blocks on a FIFO or a device and never reads more
// than limit bytes. Throws FileError("cannot load <path>: <reason>") when the file is missing
// (code ENOENT), is no regular file, is larger than limit, is reached through a link that
// someone else owns, or cannot be read.
std::string readWholeFile(const std::string& path, std::size_t limit = kMaxFileSize);

// The bytes of the file, or nothing when there is none (nor its folder). A file that is there but
// cannot be read throws as readWholeFile does: a caller about to write must not replace it with a
// file that lost its content.
std::optional<std::string> readFileIfThere(
    const std::string& path, std::size_t limit = kMaxFileSize);

// Replaces the file at path with bytes so that every reader and every crash sees either the old
// file or the new one, whole: the bytes go to a temporary file in the same folder, which is
// synced and then renamed over the file, and the folder is synced after. A crash leaves no
// temporary file behind where the file system allows; temporaries that an earlier crash left
// are removed, never one that another program is still writing. The folder is opened once, with
// no symbolic link followed on the way but the running user's or root's (another user's fails
// the save), and every step names files relative to it. The file must be a regular file or
// missing. Returns whether a file was kept under keepOldAs. Throws
// FileError("cannot save <path>: <reason>").
bool replaceWholeFile(
    const std::string& path, std::string_view bytes, const ReplaceOptions& options = {});

} // namespace vexo
