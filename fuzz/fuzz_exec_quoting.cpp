// The autostart entry's Exec value: a launcher that reads it by the desktop entry rules gets the
// executable's path back as one argument, and a path that no entry can carry is refused.

#include "fuzz_support.h"
#include "platform/autostart_registry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

bool hasControlByte(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

// Well-formed UTF-8 as the Unicode table of byte sequences lists it: each lead byte with the
// range its first continuation byte may take.
bool isWellFormedUtf8(std::string_view text)
{
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto inRange = [&](std::size_t k, unsigned lo, unsigned hi) {
        return k < text.size() && at(k) >= lo && at(k) <= hi;
    };
    while (i < text.size()) {
        const unsigned b = at(i);
        std::size_t length;
        unsigned lo = 0x80, hi = 0xBF;
        if (b <= 0x7F) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b == 0xE0) {
            length = 3, lo = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            length = 3;
        } else if (b == 0xED) {
            length = 3, hi = 0x9F;
        } else if (b == 0xF0) {
            length = 4, lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            length = 4;
        } else if (b == 0xF4) {
            length = 4, hi = 0x8F;
        } else {
            return false;
        }
        if (!inRange(i + 1, lo, hi))
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (!inRange(i + k, 0x80, 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

// The launcher's reading, step by step: the string escapes of any value, then the field codes of
// Exec (only "%%" may appear), then the one quoted argument. nullopt for a value that a launcher
// would read as anything but one quoted argument.
std::optional<std::string> unescapeString(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        constexpr std::string_view escapes = "sntr\\", meanings = " \n\t\r\\";
        const std::size_t k = escapes.find(value[i]);
        if (k == std::string_view::npos)
            return std::nullopt;
        out += meanings[k];
    }
    return out;
}

std::optional<std::string> expandFieldCodes(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && (++i == value.size() || value[i] != '%'))
            return std::nullopt;
        out += value[i];
    }
    return out;
}

std::optional<std::string> unquoteArgument(std::string_view command)
{
    if (command.size() < 2 || command.front() != '"' || command.back() != '"')
        return std::nullopt;
    const std::string_view inner = command.substr(1, command.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c == '\\') {
            if (++i == inner.size())
                return std::nullopt;
            const char escaped = inner[i];
            if (escaped != '"' && escaped != '`' && escaped != '$' && escaped != '\\')
                return std::nullopt;
            out += escaped;
        } else if (c == '"' || c == '`' || c == '$') {
            return std::nullopt; // would end the argument or be expanded
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> launcherArgument(std::string_view value)
{
    const auto unescaped = unescapeString(value);
    if (!unescaped)
        return std::nullopt;
    const auto expanded = expandFieldCodes(*unescaped);
    if (!expanded)
        return std::nullopt;
    return unquoteArgument(*expanded);
}

// data is the registry's string; the entry gets the path inside its quotes.
void check(std::string_view data)
{
    std::string_view path = data;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);

    const std::optional<std::string> value = vexo::desktopExecValue(data);
    // A % could be written as %%, but GLib-based sessions refuse to start such an entry.
    const bool representable = !hasControlByte(path) && isWellFormedUtf8(path)
        && path.find('%') == std::string_view::npos;
    if (value.has_value() != representable)
        fail(representable ? "a path that an entry can carry was refused"
                           : "a path with a control byte, invalid UTF-8 or % was accepted");

    const std::optional<std::string> entry = vexo::desktopEntryFor(data);
    if (entry.has_value() != value.has_value())
        fail("the entry and the Exec value disagree on refusing the path");
    if (!value)
        return;

    if (hasControlByte(*value))
        fail("the Exec value holds a control byte");
    const auto argument = launcherArgument(*value);
    if (!argument)
        fail("the Exec value is not one quoted argument by the desktop entry rules");
    if (*argument != path)
        fail("the launcher's argument is not the path");

    // The entry holds the value on one Exec line of its group, and nowhere else.
    const std::string line = "\nExec=" + *value + "\n";
    if (!entry->starts_with("[Desktop Entry]\n") || !entry->ends_with("\n"))
        fail("the entry is not one group of whole lines");
    const std::size_t at = entry->find(line);
    if (at == std::string::npos || entry->find("\nExec=", at + 1) != std::string::npos)
        fail("the entry does not hold exactly one Exec line with the value");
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
