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
    explicit AutostartRegistry(std::string directory = std::string(kSystemAutostartDir));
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
    bool m_open = false;
};

// The Exec value for a quoted path ("..."): inside the quotes ", `, $ and \ get a backslash, then
// every \ is doubled by the string escape, and % becomes %%. nullopt for a path holding a control
// character or invalid UTF-8, which no desktop entry can carry safely. data is the registry's
// string: the path in double quotes.
std::optional<std::string> desktopExecValue(std::string_view quotedPath);

// The whole desktop entry written for data (the quoted path); nullopt when it cannot be written.
std::optional<std::string> desktopEntryFor(std::string_view quotedPath);

} // namespace vexo
