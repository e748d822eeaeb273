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
    // and the last matching row wins. Nothing changes the list during a scan.
    std::optional<std::string_view> message;
    bool dueNext = false;
    // Keys are compared as bytes: a key typed under other regional settings never matches.
    // The message is read only for a matching key.
    const auto compare = [&](std::string_view key, auto messageOf) {
        if (key == clockText)
            message = messageOf();
        else if (key == nextClockText)
            dueNext = true;
    };
    compare(list.cell(0, 0), [&] { return list.cell(1, 0); });
    if (list.empty()) {
        compare(list.cell(0, 1), [&] { return list.cell(1, 1); });
    } else {
        // One pass over the entries: asking for each row by number would search its block.
        list.forEachLine([&](std::size_t, std::string_view line) {
            compare(lineKey(line), [&] { return lineMessage(line); });
        });
    }
    AlarmScan scan;
    scan.dueNext = dueNext;
    if (message)
        scan.message = std::string(*message);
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
