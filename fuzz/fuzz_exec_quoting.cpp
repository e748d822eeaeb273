// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The autostart entry's Exec value, judged by GLib, which desktop sessions use to read autostart
// entries: a written entry loads as a key file, its Exec line parses by GLib's shell rules to the
// executable's path alone, both as GLib checks the program at load and after expanding field
// codes for the launch. A path is refused only when no entry can carry it.

#include "fuzz_support.h"
#include "platform/autostart_registry.h"

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The reasons a path may be refused: a control byte ends or breaks the line, invalid UTF-8 is
// no string of a key file, and "%" starts a field code that GLib's load check reads unexpanded.
bool isRepresentable(std::string_view path)
{
    return !vexo::hasControlByte(path) && path.find('%') == std::string_view::npos
        && g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr);
}

// GLib's shell reading of a command line: nullopt when it does not parse to one argument.
std::optional<std::string> onlyArgument(const char* commandLine)
{
    gint argc = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(commandLine, &argc, &argv, nullptr))
        return std::nullopt;
    std::optional<std::string> argument;
    if (argc == 1)
        argument = argv[0];
    g_strfreev(argv);
    return argument;
}

// Field codes as a GLib launch expands them, over the whole line: "%%" is "%", and this entry
// has no use for any other code (file and URL lists, icon, name), which expands to nothing here.
std::string expandFieldCodes(std::string_view exec)
{
    std::string out;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '%' && i + 1 < exec.size()) {
            if (exec[++i] == '%')
                out += '%';
            continue;
        }
        out += exec[i];
    }
    return out;
}

// data is the registry's string; the entry gets the path inside its quotes.
void check(std::string_view data)
{
    std::string_view path = data;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);

    const std::optional<std::string> entry = vexo::desktopEntryFor(data);
    if (entry.has_value() != isRepresentable(path))
        fail(entry ? "a path that no entry can carry was accepted"
                   : "a path that an entry can carry was refused");
    if (vexo::desktopExecValue(data).has_value() != entry.has_value())
        fail("the entry and the Exec value disagree on refusing the path");
    if (!entry)
        return;

    GKeyFile* file = g_key_file_new();
    if (!g_key_file_load_from_data(file, entry->data(), entry->size(), G_KEY_FILE_NONE, nullptr))
        fail("GLib does not load the entry as a key file");
    gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    gchar* type = g_key_file_get_string(file, "Desktop Entry", "Type", nullptr);
    if (!exec || !type || std::string_view(type) != "Application")
        fail("the entry has no Exec line or is no application");
    gsize groups = 0;
    g_strfreev(g_key_file_get_groups(file, &groups));
    gchar* start = g_key_file_get_start_group(file);
    if (groups != 1 || !start || std::string_view(start) != "Desktop Entry")
        fail("the entry is not the one group [Desktop Entry]");
    g_free(start);

    // At load GLib looks for the program named by the unexpanded line's first argument.
    if (onlyArgument(exec) != std::string(path))
        fail("GLib's load check does not find the path as the Exec line's one argument");
    // At launch it expands the field codes, then parses the line again.
    if (onlyArgument(expandFieldCodes(exec).c_str()) != std::string(path))
        fail("GLib launches something other than the path alone");
    g_free(type);
    g_free(exec);
    g_key_file_free(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The program always passes a quoted path; the bare bytes try the quote stripping as well.
    check("\"" + std::string(bytes) + "\"");
    check(bytes);
    return 0;
}
