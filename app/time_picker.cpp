// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/time_picker.h"

#include "app/text_bytes.h"

#include <QKeyEvent>

#include <algorithm>

void TimePicker::setTimeFormat(const vexo::TimeSettings& settings)
{
    // Qt counts "h" from 1 to 12 only when the format also has an AM/PM part, which is added below
    // for the 12-hour clock.
    QString hour = settings.hour24 ? QStringLiteral("H") : QStringLiteral("h");
    if (settings.leadingZero)
        hour += hour;
    QString separator;
    // Quotes keep Qt from reading letters in the separator as fields, and a quote inside is
    // doubled. With "." and a leading zero the 24-hour format is HH'.'mm'.'ss. An empty separator
    // gets no quotes, since a bare '' would show an apostrophe.
    if (!settings.separator.empty())
        separator = QLatin1Char('\'')
            + toQString(settings.separator).replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
    QString format = hour + separator + QStringLiteral("mm") + separator + QStringLiteral("ss");
    if (!settings.hour24)
        format = settings.designatorBefore ? QStringLiteral("AP ") + format
                                           : format + QStringLiteral(" AP");
    setDisplayFormat(format);
}

void TimePicker::setSecondOfDay(int second)
{
    // Clamped first because addSecs wraps at midnight: 86400 would show 00:00:00 instead of
    // 23:59:59.
    setTime(QTime(0, 0).addSecs(std::clamp(second, firstSecond(), lastSecond())));
}

bool TimePicker::focusNextPrevChild(bool next)
{
    // Skips the section walk of QDateTimeEdit.
    return QWidget::focusNextPrevChild(next);
}

void TimePicker::keyPressEvent(QKeyEvent* event)
{
    const bool left = event->key() == Qt::Key_Left;
    if ((left || event->key() == Qt::Key_Right)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const int section = currentSectionIndex() + (left ? -1 : 1);
        if (section >= 0 && section < sectionCount()) {
            setCurrentSectionIndex(section);
            setSelectedSection(currentSection());
        }
        // Accepted at the first and last section too, so the key stops there and does not pass to
        // the parent widget.
        event->accept();
        return;
    }
    QTimeEdit::keyPressEvent(event);
}
