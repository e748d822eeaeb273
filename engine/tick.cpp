#include "engine/tick.h"

namespace vexo {

std::optional<std::string> scanAlarms(const AlarmList& list, std::string_view clockText)
{
    return scanAlarms(list, clockText, clockText).message;
}

AlarmScan scanAlarms(
    const AlarmList& list, std::string_view clockText, std::string_view nextClockText)
{
    // Every row is compared, the title row too ("Time" holds no digits, so it never matches),
    // and the last matching row wins. Only its message is read, once the scan is done: nothing
    // changes the list during a scan.
    int matched = -1;
    bool dueNext = false;
    for (int row = 0; row != list.rowCount(); ++row) {
        // Keys are compared as bytes: a key typed under other regional settings never matches.
        const std::string_view key = list.cell(0, row);
        if (key == clockText)
            matched = row;
        else if (key == nextClockText)
            dueNext = true;
    }
    AlarmScan scan;
    scan.dueNext = dueNext;
    if (matched >= 0)
        scan.message = std::string(list.cell(1, matched));
    return scan;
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
