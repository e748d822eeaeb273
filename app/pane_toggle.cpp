// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pane_toggle.h"

#include <QAccessible>

// A push button that remembers whether the panes are open and tells assistive technology when that
// changes.
PaneToggle::PaneToggle(QWidget* parent)
    : QPushButton(parent)
{
}

void PaneToggle::setPanesOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    // These flags name the states that changed, not their new values.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}
