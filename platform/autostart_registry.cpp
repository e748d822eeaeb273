// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/autostart_registry.h"

#include "engine/utf8.h"
#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vexo {

namespace {

    std::string_view unquoted(std::string_view quotedPath)
    {
        if (quotedPath.size() >= 2 && quotedPath.front() == '"' && quotedPath.back() == '"')
            return quotedPath.substr(1, quotedPath.size() - 2);
        return quotedPath;
    }

    [[noreturn]] void failedWrite(std::string_view name)
    {
        throw ERegistryException("Failed to set data for '" + std::string(name) + "'");
    }

} // namespace

bool hasControlByte(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

std::optional<std::string> desktopExecValue(std::string_view quotedPath)
{
    const std::string_view path = unquoted(quotedPath);
    // A line end would end the key early; other control bytes have no escape at all. A % would
    // be written as %%, which the rules allow, but GLib-based sessions refuse to start such an
    // entry, and nobody would be told. A desktop entry is UTF-8 throughout: a path that is not
    // valid UTF-8 has no escaped form in it.
    if (hasControlByte(path) || !isValidUtf8(path) || path.find('%') != std::string_view::npos)
        return std::nullopt;

    // The quoted argument as the launcher reads it.
    std::string argument = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            argument += '\\';
        argument += c;
    }
    argument += '"';

    // The value as the file holds it: the string escape doubles every backslash. The value starts
    // with a quote and holds no control byte, so \s, \n, \t and \r are never needed.
    std::string value;
    for (const char c : argument) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

std::optional<std::string> desktopEntryFor(std::string_view quotedPath)
{
    const auto exec = desktopExecValue(quotedPath);
    if (!exec)
        return std::nullopt;
    // TryExec: once the program is removed, sessions skip the entry instead of failing to start
    // it at every log-in. Its value is a plain string, unquoted: the backslash takes the string
    // escape, and so does a space, which would be lost at either end (no control byte gets this
    // far).
    std::string tryExec;
    for (const char c : unquoted(quotedPath)) {
        if (c == '\\')
            tryExec += "\\\\";
        else if (c == ' ')
            tryExec += "\\s";
        else
            tryExec += c;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vexo alarm\n"
           "TryExec="
        + tryExec
        + "\n"
          "Exec="
        + *exec
        + "\n"
          "X-GNOME-Autostart-enabled=true\n";
}

bool fitForEveryLogin(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    // From the program file up to "/": each must be root's and writable by nobody else, a sticky
    // folder included: there others may still put files beside the program (Qt's plugin folders
    // among them) that every user's login would then load. A link anywhere is refused too, since
    // the entry would name the link, not where it leads. And each must let others through (a
    // copy in root's own 0700 home would fail every other user's log-in).
    std::string at(path);
    bool isProgram = true;
    for (;;) {
        struct stat st { };
        if (::lstat(at.c_str(), &st) != 0 || st.st_uid != 0)
            return false;
        if (isProgram ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode))
            return false;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_mode & S_IXOTH) == 0)
            return false;
        if (at == "/")
            return true;
        const auto slash = at.rfind('/');
        at.erase(slash == 0 ? 1 : slash);
        isProgram = false;
    }
}

AutostartRegistry::AutostartRegistry(std::string directory, Programs programs)
    : m_directory(std::move(directory))
    , m_programs(programs)
{
}

AutostartRegistry::~AutostartRegistry()
{
    closeKey();
}

bool AutostartRegistry::openKey()
{
    struct stat st { };
    m_open = ::stat(m_directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
        && ::access(m_directory.c_str(), R_OK | W_OK | X_OK) == 0;
    return m_open;
}

bool AutostartRegistry::openOrCreateKey()
{
    if (openKey())
        return true;
    // Only the directory itself is made: a missing parent means the system has no place for
    // autostart entries, which is not ours to invent. Every session must be able to read it,
    // whatever the umask of the one that made it.
    if (::mkdir(m_directory.c_str(), 0755) != 0) {
        if (errno != EEXIST)
            return false;
    } else {
        const int fd = ::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool opened = fd >= 0 && ::fchmod(fd, 0755) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!opened)
            return false;
    }
    return openKey();
}

bool AutostartRegistry::valueExists(std::string_view name)
{
    if (!m_open || name != kRunValueName)
        return false;
    // Any entry of that name counts, whatever it holds or points to.
    struct stat st { };
    return ::lstat(filePath().c_str(), &st) == 0;
}

void AutostartRegistry::writeString(std::string_view name, std::string_view data)
{
    if (!m_open || name != kRunValueName)
        failedWrite(name);
    const auto entry = desktopEntryFor(data);
    if (!entry)
        failedWrite(name);
    // Every user's login would run what the entry names: one user able to replace that file
    // would run their code in everyone's session.
    if (m_programs == Programs::OnlyRootControlled && !fitForEveryLogin(unquoted(data)))
        failedWrite(name);

    // Readers see the old entry or the new one, never half of one; a link planted at the entry's
    // name is replaced, not written through; the entry is root's and readable by all sessions.
    try {
        replaceWholeFile(
            filePath(), *entry, { .mode = 0644, .links = Links::Replace, .keepOldAs = {} });
    } catch (const FileError&) {
        failedWrite(name);
    }
}

bool AutostartRegistry::deleteValue(std::string_view name)
{
    if (!m_open || name != kRunValueName)
        return false;
    // Like a registry value that is not there, a missing file is no error: the result only says
    // whether an entry went away.
    return ::unlink(filePath().c_str()) == 0;
}

void AutostartRegistry::closeKey()
{
    m_open = false;
}

std::string AutostartRegistry::filePath() const
{
    return m_directory + "/" + std::string(kAutostartFileName);
}

} // namespace vexo
