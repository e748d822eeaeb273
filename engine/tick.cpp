#include "engine/tick.h"

namespace vexo {

std::optional<std::string> scanAlarms(const AlarmList& list, std::string_view clockText)
{
    // Every row is compared, the title row too ("Time" holds no digits, so it never matches),
    // and the last matching row wins. Nothing changes the list during a scan.
    std::optional<std::string_view> message;
    if (list.cell(0, 0) == clockText)
        message = list.cell(1, 0);
    if (list.empty()) {
        if (list.cell(0, 1) == clockText)
            message = list.cell(1, 1);
    } else {
        // One pass over the entries: asking for each row by number would search its block.
        list.forEachLine([&](std::size_t, std::string_view line) {
            // Keys are compared as bytes: a key typed under other regional settings never
            // matches.
            if (lineKey(line) == clockText)
                message = lineMessage(line);
        });
    }
    if (!message)
        return std::nullopt;
    return std::string(*message);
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
