// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/stderr_line.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace vexo {

void stderrLine(std::string_view text)
{
    std::string line = "vexo-alarm: ";
    line.append(text);
    line.push_back('\n');
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // nobody reads it any more: the line is lost, and nothing else is
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace vexo
