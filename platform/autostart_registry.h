// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/run_entry.h"

#include <optional>
#include <string>
#include <string_view>

namespace vexo {

inline constexpr std::string_view kSystemAutostartDir = "/etc/xdg/autostart";
inline constexpr std::string_view kAutostartFileName = "vexo-alarm.desktop";

// The Run key on an XDG autostart directory: the key is the directory, the value "Vexo alarm" is
// the file vexo-alarm.desktop, its data the Exec line. Full access means that this user may read,
// write and search the directory.
class AutostartRegistry final : public RunRegistry {
public:
    // Which programs an entry may name. The machine-wide directory runs its entries in every
    // user's session, so only a program that no user but root can replace, and that every user
    // can run, qualifies (fitForEveryLogin).
    enum class Programs { OnlyRootControlled, Any };

    explicit AutostartRegistry(std::string directory = std::string(kSystemAutostartDir),
        Programs programs = Programs::OnlyRootControlled);
    ~AutostartRegistry() override;

    bool openKey() override;
    bool openOrCreateKey() override;
    bool valueExists(std::string_view name) override;
    void writeString(std::string_view name, std::string_view data) override;
    bool deleteValue(std::string_view name) override;
    void closeKey() override;

private:
    std::string filePath() const;

    std::string m_directory;
    Programs m_programs;
    bool m_open = false;
};

// Whether every user's log-in may start the file at path (absolute, as the entry names it): it
// and every folder above it are root's and writable by no one else, sticky or not, so that no
// user can replace it; and every user can run it, the file being executable and each folder
// searchable by others. A link on the way, or anything missing, makes it false.
bool fitForEveryLogin(std::string_view path);

// Whether text holds a C0 control byte (line ends among them) or DEL: bytes that no line of a
// desktop entry can carry, in any escaped form.
bool hasControlByte(std::string_view text);

// The Exec value for a quoted path ("..."): inside the quotes ", `, $ and \ get a backslash, then
// every \ is doubled by the string escape. nullopt for a path holding a control character,
// invalid UTF-8 or %, which no desktop entry can carry safely. data is the registry's string: the
// path in double quotes.
std::optional<std::string> desktopExecValue(std::string_view quotedPath);

// The whole desktop entry written for data (the quoted path); nullopt when it cannot be written.
std::optional<std::string> desktopEntryFor(std::string_view quotedPath);

} // namespace vexo
