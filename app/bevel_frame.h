// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

// A frame that draws its bevel only when a repaint reaches it: the clock field inside it is
// repainted every second, and the bevel around it never changes.
class BevelFrame : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
};
