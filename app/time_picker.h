#pragma once

#include <QTimeEdit>

// A time field with one tab stop, like a date-time picker: Tab and Shift+Tab leave it at once,
// and Left/Right move between its hour, minute, second and AM/PM sections. Qt's own time edit
// walks the sections with Tab first.
class TimePicker : public QTimeEdit {
    Q_OBJECT
public:
    using QTimeEdit::QTimeEdit;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
};
