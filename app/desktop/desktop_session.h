// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// The Qt platform to ask for, from the session's variables: on a Wayland session with an X server
// reachable (XWayland) and no platform chosen by the user, "xcb", where the window's position
// applies and a minimised window can hide to the notification area; else empty (Qt's own choice).
std::string qtPlatformFor(
    std::string_view waylandDisplay, std::string_view display, std::string_view userChoice);
// The same from this process's environment.
std::string qtPlatformForSession();

// Why no window can be shown in this session, or empty when a display is at hand (or the platform
// chosen needs none): no DISPLAY and no WAYLAND_DISPLAY, or an X or Wayland display that does not
// answer (a socket left behind by a session that has ended).
// `platform` is what the program asks Qt for, qtPlatformForSession's answer.
std::string missingDisplay(std::string_view platform);

// While it lives (around the application object's construction), Qt's messages are held back; a
// platform that Qt cannot start, which Qt would end with a page of text and abort(), ends the
// program instead with one line on stderr saying so, and exit code 0, as for a missing display.
// When it goes, the messages held back are passed on as Qt would have printed them.
class PlatformStartGuard {
public:
    // `platform` is what the program asks Qt for, qtPlatformForSession's answer.
    explicit PlatformStartGuard(std::string_view platform);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

// True on a Wayland session: the compositor, not the program, decides where the window goes (and
// a Wayland client is not even told where that is).
bool compositorPlacesWindows();

// True when a notification area can take the icon: an XEmbed tray owns its selection on the X
// display, or a StatusNotifierItem watcher with a host serves the session bus.
bool notificationAreaPresent();

// True when a StatusNotifierItem watcher with a host serves the session bus.
bool statusNotifierHostPresent();

// True when an XEmbed tray owns its selection on the X display Qt uses.
bool xembedTrayPresent();

// The session bus name of the StatusNotifierItem watcher, which the notification area's host
// keeps.
QString statusNotifierWatcherName();

// True when GNOME Shell keeps the watcher, i.e. its AppIndicator extension is the host: the
// process that owns the watcher's name also owns the shell's. That host activates an item only
// for a double click.
bool statusNotifierWatcherIsGnomeShell();

// True when GNOME Shell serves the session bus.
bool gnomeShellRuns();

// At log-in a program started from an autostart entry often comes before the panel: waits, with
// the event loop running, until a notification area is present, `limit` has passed or `stop`
// says so. True when one is present.
bool waitForNotificationArea(std::chrono::milliseconds limit, const std::function<bool()>& stop);
