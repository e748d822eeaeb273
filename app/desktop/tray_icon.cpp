// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/tray_icon.h"

#include "app/desktop/desktop_session.h"
#include "app/desktop/status_notifier_item.h"
#include "app/desktop/tray_hints.h"
#include "app/icons.h"
#include "app/tray_clicks.h"
#include "files/stderr_line.h"
#include "platform/environment.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QIcon>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace {

class SystemTrayIcon final : public TrayIcon {
public:
    SystemTrayIcon()
        : m_clicks(std::chrono::milliseconds(QApplication::doubleClickInterval()))
    {
        m_since.start();
        m_images[0] = quietBellIcon();
        m_images[1] = ringingBellIcon();
    }

    // On an XEmbed tray Qt reports a click when the left button goes down, and a double click
    // of the left button only. A click is the release over the icon, so that a double click
    // clicks on both releases and restores in between: the filter takes the left press from Qt,
    // reports the release, and takes the double click of every button.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
                && type != QEvent::MouseButtonDblClick)
            || !watched->isWidgetType()
            || qstrcmp(watched->metaObject()->className(), "QSystemTrayIconSys") != 0)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonDblClick) {
            m_clicks.forgetPending();
            emit restoreRequested();
            return true;
        }
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (type == QEvent::MouseButtonPress)
            return true;
        // The button goes up where it went down, even when the pointer has left the icon.
        if (static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint()))
            emit clicked();
        return false;
    }

    ~SystemTrayIcon() override
    {
        m_item.reset();
        if (m_icon)
            m_icon->hide();
    }

    bool add() override
    {
        if (statusNotifierHostPresent()) {
            m_item = std::make_unique<StatusNotifierItem>(statusNotifierWatcherIsGnomeShell());
            m_item->setIcon(m_index < 0 ? windowBellIcon() : m_images[m_index]);
            QObject::connect(m_item.get(), &StatusNotifierItem::activated, this,
                [this](TrayActivation kind) { onActivation(kind); });
            if (m_item->add()) {
                followStatusNotifierHost();
                return true;
            }
            m_item.reset();
        }
        if (!xembedTrayPresent() && !QSystemTrayIcon::isSystemTrayAvailable()) {
            tellWhatTheDesktopNeeds(TrayHost::None);
            return false;
        }
        tellWhatTheDesktopNeeds(TrayHost::XEmbedOnly);
        // The notification area is there: its icon's window is made once the event loop runs,
        // after the program's own window has been put on the screen.
        QTimer::singleShot(0, this, [this] { showQtIcon(); });
        return true;
    }

    void setIconIndex(int index) override
    {
        if (index == m_index || index < 0 || index > 1)
            return;
        m_index = index;
        if (m_item)
            m_item->setIcon(m_images[index]);
        else if (m_icon)
            m_icon->setIcon(m_images[index]);
    }

    int iconIndex() const override { return m_index; }

private:
    // A user who started the program from a terminal reads there what the desktop needs.
    static void tellWhatTheDesktopNeeds(TrayHost host)
    {
        const std::string hint = trayHint(vexo::environmentVariable("XDG_CURRENT_DESKTOP"),
            host == TrayHost::None && gnomeShellRuns(), host);
        if (!hint.empty())
            vexo::stderrLine(hint);
    }

    void showQtIcon()
    {
        m_icon
            = std::make_unique<QSystemTrayIcon>(m_index < 0 ? windowBellIcon() : m_images[m_index]);
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { onActivated(reason); });
        qApp->installEventFilter(this);
        m_icon->show();
        followStatusNotifierHost();
    }

    // The host is known by the session bus's owner of the watcher: decided when the icon is added
    // and again whenever another process takes the watcher over (a shell restarted, another
    // desktop's panel).
    void followStatusNotifierHost()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        m_clicks.setActivateIsDoubleClick(statusNotifierWatcherIsGnomeShell());
        m_watcher = std::make_unique<QDBusServiceWatcher>(
            statusNotifierWatcherName(), bus, QDBusServiceWatcher::WatchForOwnerChange);
        QObject::connect(m_watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this] { m_clicks.setActivateIsDoubleClick(statusNotifierWatcherIsGnomeShell()); });
    }

    void onActivated(QSystemTrayIcon::ActivationReason reason)
    {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            // Only a StatusNotifierItem host activates Qt's item (an XEmbed icon's left press is
            // taken above).
            onActivation(TrayActivation::Primary);
            return;
        case QSystemTrayIcon::MiddleClick:
            onActivation(TrayActivation::Secondary);
            return;
        case QSystemTrayIcon::Context:
            onActivation(TrayActivation::Context);
            return;
        case QSystemTrayIcon::DoubleClick:
            m_clicks.forgetPending();
            emit restoreRequested();
            return;
        default:
            return;
        }
    }

    void onActivation(TrayActivation kind)
    {
        for (const TrayAction action :
            m_clicks.activate(kind, std::chrono::milliseconds(m_since.elapsed()))) {
            if (action == TrayAction::Click)
                emit clicked();
            else
                emit restoreRequested();
        }
    }

    // Qt's icon, on XEmbed (or wherever Qt finds a notification area that our item does not).
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QIcon m_images[2];
    int m_index = -1;
    TrayClicks m_clicks;
    QElapsedTimer m_since;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    // The StatusNotifierItem, when a host serves the session bus; else Qt's icon, on XEmbed.
    std::unique_ptr<StatusNotifierItem> m_item;
};

} // namespace

std::unique_ptr<TrayIcon> makeSystemTrayIcon()
{
    return std::make_unique<SystemTrayIcon>();
}
