// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings path: the executable's path with the last extension of its file name replaced by
// ".INI", checked against a reference and against what must hold of any result.

#include "fuzz_support.h"
#include "settings/settings_path.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// "\" and ":" are characters of a Linux file name.
bool endsFolderName(char c)
{
    return c == '/';
}

// The last "." counts when no "/" follows it.
std::string reference(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos)
        return std::string(path.substr(0, dot)) + ".INI";
    return std::string(path) + ".INI";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const std::string result = vexo::settingsPathFor(path);
    if (result != reference(path))
        fail("settingsPathFor differs from the reference");

    // Whatever the rule's details: the folder and the name's stem stay, only an extension without
    // a delimiter goes, and the result ends in ".INI".
    const std::string_view stem = std::string_view(result).substr(0, result.size() - 4);
    if (!result.ends_with(".INI") || !path.starts_with(stem))
        fail("the result is not the path's start followed by \".INI\"");
    const std::string_view dropped = path.substr(stem.size());
    if (!dropped.empty() && (dropped.front() != '.' || dropped.find('.', 1) != dropped.npos))
        fail("what was dropped is not the last extension");
    for (const char c : dropped) {
        if (endsFolderName(c))
            fail("a folder delimiter was dropped with the extension");
    }
    if (dropped.empty()) {
        for (std::size_t i = path.size(); i > 0 && !endsFolderName(path[i - 1]); --i) {
            if (path[i - 1] == '.')
                fail("the file name's extension was kept");
        }
    }
    // The result names a file of its own: it has no extension other than ".INI" to replace again.
    if (vexo::settingsPathFor(result) != result)
        fail("the rule applied to its own result changes it");
    return 0;
}
