// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/alarm_list.h"

#include <string>
#include <vector>

// A copy of every line of the list, for comparing a whole list at once.
inline std::vector<std::string> linesOf(const vexo::AlarmList& list)
{
    std::vector<std::string> copy;
    copy.reserve(list.size());
    list.forEachLine([&](std::size_t, std::string_view text) { copy.emplace_back(text); });
    return copy;
}
