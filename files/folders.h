// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vexo {

// Whether something is at path, even when it cannot be read: a name that lstat finds, or one
// that it cannot look at for another reason than its absence.
bool isThere(const std::string& path);

// Whether the running user may create and replace files in folder. A folder without any write
// permission bit counts as read-only for every user, the superuser included, as the saves treat
// it.
bool folderWritable(const std::string& folder);

// Whether users other than its owner may write in folder: a group or other write bit, with the
// sticky bit or without. Files in such a folder can be planted or swapped by others.
bool othersMayWrite(const std::string& folder);

// Why someone other than the running user (and root, where rootToo) could change what stands at
// path, named `what` in the answer: another user owns it, or others may write it (a group or
// other write bit). Empty when nobody could; the system's reason when it cannot be looked at.
std::string othersCanChange(const std::string& path, const std::string& what, bool rootToo);

// Whether root owns what stands at path (links followed).
bool rootOwns(const std::string& path);

// 0 when a folder stands at path (links followed), else why not: ENOENT for nothing there,
// ENOTDIR for something else, or the error that kept it from being looked at.
int folderProblem(const std::string& path);

// Whether every user may reach what lies in folder: it and every folder above it up to "/" give
// search permission to others. False when one of them cannot be looked at.
bool everyoneCanReach(const std::string& folder);

// Makes folder and any missing parent with mode 0700 (less the umask); an existing folder is
// left as it is. Returns 0, or the errno of the step that failed.
int makePrivateFolder(const std::string& folder);

} // namespace vexo
