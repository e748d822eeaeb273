// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray_minimise.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

// Hides a minimised window from a deferred call, and brings it back by clearing the minimised
// state before showing it.
void hideWhenMinimised(QWidget& window)
{
    if (!window.isMinimized() || !window.isVisible())
        return;
    // With the window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, &window, [&window] {
        if (window.isMinimized())
            window.hide();
    });
}

void restoreMinimised(QWidget& window)
{
    if (window.isMinimized() || window.isHidden()) {
        // Only the minimised bit is cleared; others, such as maximised, stay.
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
    }
    window.raise();
    window.activateWindow();
    // Raised after the window, or the window would cover it.
    if (QWidget* box = QApplication::activeModalWidget(); box && box != &window) {
        box->setWindowState(box->windowState() & ~Qt::WindowMinimized);
        box->show();
        box->raise();
        box->activateWindow();
    }
}
