// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// The button that shows and hides the two lower panes. Its caption is an arrow; assistive
// technology hears its hint as its name and whether the panes are open.
class PaneToggle : public QPushButton {
    Q_OBJECT
public:
    explicit PaneToggle(QWidget* parent = nullptr);

    bool panesOpen() const { return m_open; }
    void setPanesOpen(bool open);

private:
    bool m_open = false;
};
