// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/spin_edit.h"

#include "app/text_bytes.h"
#include "settings/int_text.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

TCSpinEdit::TCSpinEdit(std::int32_t minValue, std::int32_t maxValue, QWidget* parent)
    : QAbstractSpinBox(parent)
    , m_min(minValue)
    , m_max(maxValue)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAccelerated(false);
    lineEdit()->setText(QString::number(m_min));
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!QAccessible::isActive())
            return;
        QAccessibleValueChangeEvent event(this, currentValue());
        QAccessible::updateAccessibility(&event);
    });
}

std::int32_t TCSpinEdit::GetValue()
{
    if (auto value = vexo::parseIntText(toBytes(lineEdit()->text())))
        return *value;
    lineEdit()->setText(QString::number(m_min));
    return m_min;
}

std::int32_t TCSpinEdit::currentValue() const
{
    return vexo::parseIntText(toBytes(lineEdit()->text())).value_or(m_min);
}

void TCSpinEdit::SetValue(std::int64_t value)
{
    value = std::clamp<std::int64_t>(value, m_min, m_max);
    const QString text = QString::number(value);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void TCSpinEdit::stepBy(int steps)
{
    SetValue(static_cast<std::int64_t>(GetValue()) + steps);
    selectAll();
}

QValidator::State TCSpinEdit::validate(QString&, int&) const
{
    // Anything may be typed; the limits apply when the field is left or a value is set.
    return QValidator::Acceptable;
}

void TCSpinEdit::fixup(QString&) const { }

QAbstractSpinBox::StepEnabled TCSpinEdit::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

void TCSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // Another window or a popup taking the keyboard leaves the focus in the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        SetValue(GetValue());
    QAbstractSpinBox::focusOutEvent(event);
}

void TCSpinEdit::keyPressEvent(QKeyEvent* event)
{
    // The field steps by one, with the arrow keys and buttons only: Qt's spin box would step by
    // ten on the page keys.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}
