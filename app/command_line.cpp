// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <cstdio>
#include <cstring>

namespace {

// Looks through the arguments for an option that only asks for information and prints the fixed
// text that belongs to it. What say returns goes back to the caller unchanged as the exit status.
constexpr const char* kUsage = "Usage: vexo-alarm [--help | --version]\n"
                               "A desktop alarm clock with a bell in the notification area.\n"
                               "\n"
                               "  --help     show this help and exit\n"
                               "  --version  show the version and exit\n"
                               "\n"
                               "Started without them it opens its window; other arguments are "
                               "ignored.\n"
                               "See vexo-alarm(1) for where the alarms and settings are kept.\n";

// VEXO_VERSION must be a macro that expands to a string literal, since the compiler joins it to
// its neighbours.
constexpr const char* kVersion
    = "vexo-alarm " VEXO_VERSION "\n"
      "Copyright (C) 2027 The Vexo alarm developers\n"
      "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";

int say(const char* text)
{
    // A full disk or a closed stdout: the answer did not arrive, and a script should know.
    const bool written = std::fputs(text, stdout) >= 0;
    // stdout may be buffered, so fputs can succeed and the write fail only at the flush.
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

std::optional<int> answerInformationOptions(int argc, char** argv)
{
    // The first match wins: "--version --help" prints only the version.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return say(kUsage);
        if (std::strcmp(argv[i], "--version") == 0)
            return say(kVersion);
    }
    return std::nullopt;
}
