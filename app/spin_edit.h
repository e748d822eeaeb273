// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractSpinBox>

#include <cstdint>

// An integer field with up/down buttons whose limits hold only when a value is set (arrows, keys,
// the program) and when the field loses the focus. Typed text stays as typed until then, and
// reading the value converts the text as it stands, so an out-of-range number typed by the user
// is what a reader gets. Qt's own spin box clamps while typing, which is why this exists.
class TCSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    // What assistive technology reads and sets, under the names Qt's accessible spin box asks.
    Q_PROPERTY(int value READ currentValue WRITE setCurrentValue)
    Q_PROPERTY(int minimum READ minimum CONSTANT)
    Q_PROPERTY(int maximum READ maximum CONSTANT)
public:
    explicit TCSpinEdit(std::int32_t minValue, std::int32_t maxValue, QWidget* parent = nullptr);

    // The text field, as the window and its tests reach it.
    using QAbstractSpinBox::lineEdit;

    // The text as an integer; text that is no integer is replaced by the minimum, which is read.
    std::int32_t GetValue();
    // Clamps into the limits and shows the value as decimal text.
    void SetValue(std::int64_t value);
    // The value GetValue would read, without touching the text.
    std::int32_t currentValue() const;
    void setCurrentValue(int value) { SetValue(value); }
    std::int32_t minimum() const { return m_min; }
    std::int32_t maximum() const { return m_max; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::int32_t m_min;
    std::int32_t m_max;
};
