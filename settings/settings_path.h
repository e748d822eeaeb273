// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace vexo {

// The executable's path with its last extension replaced by ".INI", or ".INI" appended when the
// file name has none. Only "/" ends a folder name.
std::string settingsPathFor(std::string_view executablePath);

} // namespace vexo
