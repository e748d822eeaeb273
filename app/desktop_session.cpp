/*
 * Tells the start-up code what the desktop session offers, by asking the environment, the X server
 * and the session bus. qtPlatformForSession and missingDisplay run before the application object
 * exists, the first one's answer going into the second. xembedTrayPresent goes through qApp, so
 * the notification area checks come after it. waitForNotificationArea repeats those checks from a
 * timer. The X atom kept in xembedTrayPresent is the one thing remembered between calls.
 */
#include "app/desktop_session.h"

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
#include <memory>

namespace {

// The unique name that owns a well-known one; empty when none does or the bus does not answer.
QString nameOwner(QDBusConnection& bus, const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetNameOwner"));
    call << name;
    // Blocks for at most a second. The bus answers an unowned name with an error message, which
    // the type check turns into an empty string.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toString();
}

} // namespace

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
    // Get wraps the property in a variant, so the value is unpacked twice below. An error, a
    // timeout or an empty reply counts as no host.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

std::string qtPlatformFor(
    std::string_view waylandDisplay, std::string_view display, std::string_view userChoice)
{
    // With "wayland-0", ":0" and no user choice the answer is "xcb". If any of the three
    // conditions fails it is empty, and main then passes no -platform option.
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
    // An empty argument means the program asks for nothing, so the user's own variable decides
    // which display is needed.
    const std::string_view chosen
        = platform.empty() ? vexo::environmentVariable("QT_QPA_PLATFORM") : platform;
    const bool x11 = chosen.starts_with("xcb");
    const bool wayland = chosen.starts_with("wayland");
    // Qt's other platforms (offscreen, vnc, ...) need no display of the session's.
    if (!chosen.empty() && !x11 && !wayland)
        return {};
    // With no platform chosen, a set WAYLAND_DISPLAY is enough and the X server is not tried. The
    // message can only come up when Wayland was chosen by name.
    if (wayland || (!x11 && !vexo::environmentVariable("WAYLAND_DISPLAY").empty()))
        return vexo::environmentVariable("WAYLAND_DISPLAY").empty() ? "WAYLAND_DISPLAY is not set"
                                                                    : "";
    if (vexo::environmentVariable("DISPLAY").empty())
        return x11 ? "DISPLAY is not set" : "neither DISPLAY nor WAYLAND_DISPLAY is set";
    // Qt would end the program by abort() on a display it cannot reach.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect hands back an object even when it fails, so the error is read from it and it is
    // disconnected in both cases.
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
        // A parsed ":0.1" gives screen 1 and the name "_NET_SYSTEM_TRAY_S1". The host string is
        // allocated only when parsing succeeds.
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
        // The 1 in the request means "only if it exists": without a tray so far the server answers
        // none, nothing is stored, and the next call asks again.
        if (!atom || atom->atom == XCB_ATOM_NONE)
            return false;
        selection = atom->atom;
    }
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr),
        &std::free);
    // The atom outlives the tray that made it, so only a current owner of the selection proves
    // that a tray is running.
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool compositorPlacesWindows()
{
    // The variable alone is enough, so this is also true when Qt itself runs on "xcb" within a
    // Wayland session.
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
    // The empty check matters: two names without an owner would otherwise compare equal.
    return !watcher.isEmpty() && watcher == nameOwner(bus, QStringLiteral("org.gnome.Shell"));
}

bool notificationAreaPresent()
{
    // The X check comes first, so a tray found there spares the blocking bus call.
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
    // The limit and `stop` are looked at only on a tick, after the check, so the wait can overrun
    // a little, and an area found on the last tick still counts.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        present = notificationAreaPresent();
        if (present || (stop && stop()) || waited.elapsed() >= limit.count())
            loop.quit();
    });
    poll.start(200);
    loop.exec();
    return present;
}
