// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/time_text.h"

#include <QTimeEdit>

// A time field with one tab stop, like a date-time picker: Tab and Shift+Tab leave it at once,
// and Left/Right move between its hour, minute, second and AM/PM sections. Qt's own time edit
// walks the sections with Tab first. To assistive technology its value is the second of the day
// it shows, within 0..86399, beside the text in the user's time format.
class TimePicker : public QTimeEdit {
    Q_OBJECT
    // Read by Qt's accessible spin box under these names.
    Q_PROPERTY(int value READ secondOfDay WRITE setSecondOfDay)
    Q_PROPERTY(int minimum READ firstSecond CONSTANT)
    Q_PROPERTY(int maximum READ lastSecond CONSTANT)
public:
    using QTimeEdit::QTimeEdit;

    int secondOfDay() const { return time().msecsSinceStartOfDay() / 1000; }
    void setSecondOfDay(int second);
    static int firstSecond() { return 0; }
    static int lastSecond() { return 24 * 60 * 60 - 1; }
    // Shows the time in the user's own format.
    void setTimeFormat(const vexo::TimeSettings& settings);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
};
