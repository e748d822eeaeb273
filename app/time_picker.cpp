// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/time_picker.h"

#include <QKeyEvent>

#include <algorithm>

void TimePicker::setSecondOfDay(int second)
{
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
        event->accept();
        return;
    }
    QTimeEdit::keyPressEvent(event);
}
