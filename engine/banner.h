// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// Substring of text from 1-based start index for count bytes: empty when start > length or
// count < 1; a start below 1 counts as 1.
std::string substringRule(std::string_view text, std::int32_t start, std::int32_t count);

struct BannerStep {
    std::optional<std::string> caption; // nothing: the caption stays as it is
    std::int32_t nextPos = 0;
};

// One banner tick over lastMessage at position pos. The caption is the window of the substring
// rule less any character that its edges cut (well-formed UTF-8 counts as characters, any other
// byte as one of its own): what is drawn never shows half a character.
BannerStep bannerTick(std::string_view lastMessage, std::int32_t pos);
// Where `ticks` banner ticks over an unchanged lastMessage leave the banner: the caption of the
// last of them that showed one, and the position after them; worked out, not stepped through.
BannerStep bannerAfter(std::string_view lastMessage, std::int32_t pos, std::int64_t ticks);

// How many ticks a banner timer of periodMs, which fires just after each multiple of its period on
// the wall clock, would have made from the moment sinceMs to nowMs (both wall clock, ms since the
// epoch), while steadyMs went by on a clock no one sets. A wall clock set meanwhile (the two
// disagree by a second or more) no longer counts the ticks; the steady clock's time does.
std::int64_t bannerTicksBetween(
    std::int64_t sinceMs, std::int64_t nowMs, std::int64_t steadyMs, std::int64_t periodMs);

} // namespace vexo
