// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_path.h"

namespace vexo {

std::string settingsPathFor(std::string_view executablePath)
{
    // The extension starts at the last "." of the file name; a "." that a "/" follows belongs to a
    // folder name. "\" and ":" are ordinary characters of a Linux file name. Every byte is a
    // character of its own here: paths are single-byte or UTF-8 text, where no byte of a
    // multi-byte character can be mistaken for "." or "/".
    std::size_t end = executablePath.size();
    for (std::size_t i = executablePath.size(); i > 0; --i) {
        char c = executablePath[i - 1];
        if (c == '/')
            break;
        if (c == '.') {
            end = i - 1;
            break;
        }
    }
    std::string path(executablePath.substr(0, end));
    path += ".INI";
    return path;
}

} // namespace vexo
