// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/desktop_session.h"

#include "files/stderr_line.h"
#include "platform/environment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The unique name that owns a well-known one; empty when none does or the bus does not answer.
QString nameOwner(QDBusConnection& bus, const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetNameOwner"));
    call << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toString();
}

// Whether a Wayland compositor listens on the socket that `name` (WAYLAND_DISPLAY) names: a path,
// or a name in XDG_RUNTIME_DIR.
bool waylandDisplayAnswers(std::string_view name)
{
    std::string path(name);
    if (!path.starts_with('/'))
        path = std::string(vexo::environmentVariable("XDG_RUNTIME_DIR")) + '/' + path;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true; // nothing known: Qt finds out
    const bool answers
        = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// The context's strings are Qt's own literals, which outlive the guard.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

struct StartGuardState {
    QtMessageHandler previous = nullptr;
    std::string platform;
    std::vector<HeldMessage> held;
};

// Qt's threads may say something too while the platform starts.
std::mutex startGuardMutex;
StartGuardState* startGuard = nullptr;

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock lock(startGuardMutex);
    if (!startGuard) {
        // Came on another thread as the guard went: passed on as any later message is.
        lock.unlock();
        qt_message_output(type, context, text);
        return;
    }
    if (type == QtFatalMsg) {
        // The platform could not be started: no window can be shown.
        const std::string platform = startGuard->platform.empty()
            ? std::string(vexo::environmentVariable("QT_QPA_PLATFORM"))
            : startGuard->platform;
        vexo::stderrLine("no display to show the window on: Qt could not start "
            + (platform.empty() ? std::string("its platform")
                                : "the platform \"" + platform + '"'));
        std::_Exit(0);
    }
    startGuard->held.push_back(
        { type, context.file, context.line, context.function, context.category, text });
}

} // namespace

PlatformStartGuard::PlatformStartGuard(std::string_view platform)
{
    startGuard = new StartGuardState;
    startGuard->platform = platform;
    startGuard->previous = qInstallMessageHandler(holdMessage);
}

PlatformStartGuard::~PlatformStartGuard()
{
    qInstallMessageHandler(startGuard->previous);
    std::unique_ptr<StartGuardState> state;
    {
        // A message on its way on another thread is held before the state goes.
        const std::lock_guard lock(startGuardMutex);
        state.reset(std::exchange(startGuard, nullptr));
    }
    for (const HeldMessage& message : state->held) {
        const QMessageLogContext context(
            message.file, message.line, message.function, message.category);
        qt_message_output(message.type, context, message.text);
    }
}

bool statusNotifierHostPresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString watcher = statusNotifierWatcherName();
    // A plain call: an interface object would make Qt D-Bus build and keep a meta object.
    QDBusMessage call
        = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

std::string qtPlatformFor(
    std::string_view waylandDisplay, std::string_view display, std::string_view userChoice)
{
    if (!waylandDisplay.empty() && !display.empty() && userChoice.empty())
        return "xcb";
    return {};
}

std::string qtPlatformForSession()
{
    return qtPlatformFor(vexo::environmentVariable("WAYLAND_DISPLAY"),
        vexo::environmentVariable("DISPLAY"), vexo::environmentVariable("QT_QPA_PLATFORM"));
}

std::string missingDisplay(std::string_view platform)
{
    const std::string_view chosen
        = platform.empty() ? vexo::environmentVariable("QT_QPA_PLATFORM") : platform;
    const bool x11 = chosen.starts_with("xcb");
    const bool wayland = chosen.starts_with("wayland");
    // Qt's other platforms (offscreen, vnc, ...) need no display of the session's.
    if (!chosen.empty() && !x11 && !wayland)
        return {};
    if (wayland || (!x11 && !vexo::environmentVariable("WAYLAND_DISPLAY").empty())) {
        const std::string_view name = vexo::environmentVariable("WAYLAND_DISPLAY");
        if (name.empty())
            return "WAYLAND_DISPLAY is not set";
        // Qt would end the program by abort() on a compositor it cannot reach.
        if (!waylandDisplayAnswers(name))
            return "the Wayland display " + std::string(name) + " does not answer";
        return {};
    }
    if (vexo::environmentVariable("DISPLAY").empty())
        return x11 ? "DISPLAY is not set" : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    // Qt would end the program by abort() on a display it cannot reach.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!reached)
        return "the X display " + std::string(vexo::environmentVariable("DISPLAY"))
            + " does not answer";
    return {};
}

bool xembedTrayPresent()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    // An atom lives as long as the display: once a tray has made the name, the start's later
    // checks need one round trip to the server, not two.
    static xcb_atom_t selection = XCB_ATOM_NONE;
    if (selection == XCB_ATOM_NONE) {
        // The screen that Qt's connection uses: the one DISPLAY names.
        char* host = nullptr;
        int number = 0;
        int screen = 0;
        if (xcb_parse_display(nullptr, &host, &number, &screen))
            std::free(host);
        else
            screen = 0;
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(connection,
                xcb_intern_atom(
                    connection, 1, static_cast<std::uint16_t>(name.size()), name.data()),
                nullptr),
            &std::free);
        if (!atom || atom->atom == XCB_ATOM_NONE)
            return false;
        selection = atom->atom;
    }
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool compositorPlacesWindows()
{
    return !vexo::environmentVariable("WAYLAND_DISPLAY").empty()
        || QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QString statusNotifierWatcherName()
{
    return QStringLiteral("org.kde.StatusNotifierWatcher");
}

bool statusNotifierWatcherIsGnomeShell()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString watcher = nameOwner(bus, statusNotifierWatcherName());
    return !watcher.isEmpty() && watcher == nameOwner(bus, QStringLiteral("org.gnome.Shell"));
}

bool gnomeShellRuns()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && !nameOwner(bus, QStringLiteral("org.gnome.Shell")).isEmpty();
}

bool notificationAreaPresent()
{
    return xembedTrayPresent() || statusNotifierHostPresent();
}

bool waitForNotificationArea(std::chrono::milliseconds limit, const std::function<bool()>& stop)
{
    if (notificationAreaPresent())
        return true;
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    bool present = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        present = notificationAreaPresent();
        if (present || (stop && stop()) || waited.elapsed() >= limit.count())
            loop.quit();
    });
    poll.start(200);
    loop.exec();
    return present;
}
