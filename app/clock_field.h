// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QLineEdit>

// The clock's field, whose digits change every second. Its sunken panel, and what shows of the
// window behind its rounded corners, stay the same from one second to the next: they are drawn
// once into a picture that each repaint copies, and since the field then covers its whole
// rectangle, the window and the panel behind it are not repainted with it.
class ClockField final : public QLineEdit {
    Q_OBJECT
public:
    explicit ClockField(const QString& text, QWidget* parent = nullptr);

    // Shows a time. Its text is laid out without the shaper when the font draws its characters
    // the same either way (as with digits and separators in most fonts): only the advances
    // change between seconds, and the shaper would cost more than the rest of the tick.
    void setTime(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The font the field would have of its own: the window's, shaped.
    QFont parentFont() const;
    bool drawnAlikeUnshaped(const QString& text);

    // By the characters of a text: whether the window's font places each pair of them the same
    // with the shaper and without.
    QHash<QString, bool> m_alike;
    bool m_unshaped = false;
};
