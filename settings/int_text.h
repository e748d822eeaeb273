// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vexo {

// Text to a signed 32-bit integer: leading spaces, an optional sign before decimal digits, or a
// "$", "x", "X", "0x" or "0X" prefix before at most 8 significant hexadecimal digits taken as a
// signed 32-bit pattern. Nothing may follow the digits. nullopt when the text is no such number.
std::optional<std::int32_t> parseIntText(std::string_view text);

} // namespace vexo
