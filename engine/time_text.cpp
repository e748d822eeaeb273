#include "engine/time_text.h"

namespace vexo {

namespace {

    void appendNumber(std::string& out, int value, bool twoDigits)
    {
        if (value < 0) {
            out.push_back('-');
            value = -value;
        }
        if (twoDigits && value < 10)
            out.push_back('0');
        out.append(std::to_string(value));
    }

} // namespace

std::string timeText(int hour, int minute, int second, const TimeSettings& settings)
{
    int shownHour = hour;
    if (!settings.hour24) {
        // Midnight is 12 AM and noon stays 12 PM.
        if (hour == 0)
            shownHour = 12;
        else if (hour > 12)
            shownHour = hour - 12;
    }

    std::string text;
    text.reserve(16 + settings.am.size() + settings.pm.size());
    appendNumber(text, shownHour, settings.leadingZero);
    text.append(settings.separator);
    appendNumber(text, minute, true);
    text.append(settings.separator);
    appendNumber(text, second, true);

    if (settings.hour24)
        return text;
    const std::string& designator = hour < 12 ? settings.am : settings.pm;
    // The space stays even when the designator is empty.
    if (settings.designatorBefore)
        return designator + ' ' + text;
    text.push_back(' ');
    text.append(designator);
    return text;
}

} // namespace vexo
