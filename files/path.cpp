// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/path.h"

namespace vexo {

// Cuts paths purely as text, without asking the file system, so ".." and links stay unresolved.
// For one path, folderOf followed by nameOf gives the path back.
std::string folderOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string_view nameOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string withoutTrailingSlashes(std::string_view path)
{
    // "/opt//" becomes "/opt" and "//" becomes "/".
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

} // namespace vexo
