// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/regional.h"

#include <langinfo.h>

#include <optional>
#include <string>
#include <vector>

namespace vexo {

namespace {

    // One piece of a time pattern: literal text, or one conversion with its padding flag.
    struct Piece {
        std::string text; // literal bytes; empty for a conversion
        char conversion = 0; // 0 for literal text
        char padding = 0; // '-', '_', '0' or 0 when the conversion pads its own way
    };

    constexpr std::string_view kDefaultAmpmPattern = "%I:%M:%S %p";

    bool isFlag(char c)
    {
        return c == '_' || c == '-' || c == '0' || c == '^' || c == '#';
    }

    void appendText(std::vector<Piece>& pieces, std::string_view text)
    {
        if (pieces.empty() || pieces.back().conversion != 0)
            pieces.push_back(Piece {});
        pieces.back().text.append(text);
    }

    // Splits a pattern into pieces, expanding the composite conversions into their parts. The
    // 12-hour pattern that %r stands for is expanded only one level deep, so a locale whose
    // T_FMT_AMPM names %r itself cannot loop.
    void split(std::string_view pattern, std::string_view ampmPattern, bool nested,
        std::vector<Piece>& pieces)
    {
        std::size_t i = 0;
        while (i < pattern.size()) {
            if (pattern[i] != '%') {
                appendText(pieces, pattern.substr(i, 1));
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            char padding = 0;
            for (; j < pattern.size() && isFlag(pattern[j]); ++j) {
                // The last padding flag wins, as strftime reads them.
                if (pattern[j] == '_' || pattern[j] == '-' || pattern[j] == '0')
                    padding = pattern[j];
            }
            while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9')
                ++j;
            // E and O choose alternative eras or digits; the conversion is the same.
            if (j < pattern.size() && (pattern[j] == 'E' || pattern[j] == 'O'))
                ++j;
            if (j >= pattern.size()) {
                appendText(pieces, pattern.substr(i));
                break;
            }
            switch (const char c = pattern[j]) {
            case '%':
                appendText(pieces, "%");
                break;
            case 'n':
                appendText(pieces, "\n");
                break;
            case 't':
                appendText(pieces, "\t");
                break;
            case 'T':
                split("%H:%M:%S", {}, true, pieces);
                break;
            case 'R':
                split("%H:%M", {}, true, pieces);
                break;
            case 'r':
                split(nested || ampmPattern.empty() ? kDefaultAmpmPattern : ampmPattern, {}, true,
                    pieces);
                break;
            default:
                pieces.push_back(Piece { {}, c, padding });
                break;
            }
            i = j + 1;
        }
    }

    // Alarm keys are time texts, one per line of the alarms file, ended by its first "=": a
    // text holding a line end or an "=" could never come back from the file as the same key.
    bool unfitForKey(std::string_view text)
    {
        using namespace std::string_view_literals;
        return text.find_first_of("\r\n\0="sv) != std::string_view::npos;
    }

    bool isHour(char c)
    {
        return c == 'H' || c == 'k' || c == 'I' || c == 'l';
    }

} // namespace

TimeSettings timeSettingsFromPatterns(std::string_view timeFormat, std::string_view ampmFormat,
    std::string_view am, std::string_view pm)
{
    std::vector<Piece> pieces;
    split(timeFormat, ampmFormat, false, pieces);

    std::optional<std::size_t> hour;
    for (std::size_t i = 0; i < pieces.size() && !hour; ++i) {
        if (isHour(pieces[i].conversion))
            hour = i;
    }
    if (!hour)
        return TimeSettings {};
    const Piece& h = pieces[*hour];

    TimeSettings settings;
    settings.hour24 = h.conversion == 'H' || h.conversion == 'k';
    // %H and %I pad with zeros, %k and %l with a blank; a flag overrides either.
    const bool zeroByDefault = h.conversion == 'H' || h.conversion == 'I';
    settings.leadingZero = h.padding == '0' || (h.padding == 0 && zeroByDefault);

    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].conversion == 'p' || pieces[i].conversion == 'P') {
            settings.designatorBefore = i < *hour;
            break;
        }
    }

    // The separator is what stands between the hour and the minutes, when it is one plain byte
    // fit for a key (not %n, nor "=").
    settings.separator = ":";
    std::string between;
    for (std::size_t i = *hour + 1; i < pieces.size(); ++i) {
        if (pieces[i].conversion == 'M') {
            if (between.size() <= 1 && !unfitForKey(between))
                settings.separator = between;
            break;
        }
        if (pieces[i].conversion != 0)
            break;
        between += pieces[i].text;
    }

    if (!unfitForKey(am))
        settings.am = std::string(am);
    if (!unfitForKey(pm))
        settings.pm = std::string(pm);
    return settings;
}

TimeSettings readTimeSettings()
{
    const auto item = [](nl_item which) {
        const char* value = nl_langinfo(which);
        return std::string_view(value ? value : "");
    };
    return timeSettingsFromPatterns(item(T_FMT), item(T_FMT_AMPM), item(AM_STR), item(PM_STR));
}

} // namespace vexo
