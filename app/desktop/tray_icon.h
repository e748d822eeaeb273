// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

// The notification-area icon as the window uses it: two images chosen by index, a click and a
// restore request. Widget tests use a fake, since the offscreen platform has no notification
// area.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrayIcon() override = default;

    // Adds the icon to the notification area; false when there is none to take it. An icon that
    // Qt draws in a window of its own (an XEmbed tray's) shows once the event loop runs, after
    // the program's window.
    virtual bool add() = 0;
    // 0: the quiet yellow bell, 1: the red ringing bell. Setting the shown index changes nothing.
    virtual void setIconIndex(int index) = 0;
    virtual int iconIndex() const = 0;

signals:
    // A single left click.
    void clicked();
    // A double click with any button.
    void restoreRequested();
};

// The real icon on QSystemTrayIcon, with no tooltip and no menu.
std::unique_ptr<TrayIcon> makeSystemTrayIcon();
