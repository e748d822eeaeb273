// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/tick.h"

namespace vexo {

std::optional<std::string> scanAlarms(const AlarmList& list, std::string_view clockText)
{
    // The rule compares every row, the title row first, and the last match wins: so the last
    // entry with the key, else the blank row (which shows no entry), else the title row.
    // Keys are compared as bytes: a key typed under other regional settings never matches.
    if (const auto index = list.lastWithKey(clockText))
        return std::string(lineMessage(list.line(*index)));
    if (list.empty() && clockText.empty())
        return std::string(list.cell(1, 1));
    if (clockText == list.cell(0, 0))
        return std::string(list.cell(1, 0));
    return std::nullopt;
}

bool alarmMayBeDue(const AlarmList& list, std::string_view text)
{
    return list.mayHoldKey(text) || dueWithoutKey(list, text);
}

bool dueWithoutKey(const AlarmList& list, std::string_view text)
{
    return (list.empty() && text.empty()) || text == list.cell(0, 0);
}

std::string composeLastMessage(std::string_view alarmMessage)
{
    std::string text;
    text.reserve(kBannerPrefix.size() + alarmMessage.size());
    text.append(kBannerPrefix);
    text.append(alarmMessage);
    return text;
}

} // namespace vexo
