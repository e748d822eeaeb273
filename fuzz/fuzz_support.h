// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fuzzing targets share: how a broken property is reported, and a scratch folder of the
// process's own for the targets that write files (an atomic save puts its temporary file beside
// the file it replaces).

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline std::string readRaw(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("the written file cannot be opened");
    std::string bytes;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

inline void writeRaw(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        fail("the scratch file cannot be written");
    ::close(fd);
}

struct Scratch {
    std::string folder;
    std::string file;
    Scratch(const char* tag, const char* fileName)
    {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexo-fuzz-" + tag + ".XXXXXX";
        if (!::mkdtemp(folder.data()))
            fail("no scratch folder");
        file = folder + "/" + fileName;
    }
    ~Scratch()
    {
        ::unlink(file.c_str());
        ::rmdir(folder.c_str());
    }
};
