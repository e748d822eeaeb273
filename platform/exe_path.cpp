// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/exe_path.h"

#include <unistd.h>

#include <vector>

namespace vexo {

std::string executablePath()
{
    // readlink does not say how long the link is, only that it filled the buffer: grow until the
    // whole path fits with room to spare.
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {}; // no /proc: there is no other way to ask, and callers treat "" as unknown
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace vexo
