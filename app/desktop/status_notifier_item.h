// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/tray_clicks.h"
#include "platform/environment.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QDBusServiceWatcher;

// The bell as a StatusNotifierItem of our own on the session bus, in place of the one Qt makes:
// Qt's names the item after the application (`Title` and `Id`), and hosts show the title as a
// tooltip when the item has none (Plasma, waybar, Xfce's panel). This one has an empty title and
// tooltip, so no host shows a tooltip over the bell, and keeps Qt's name only as its `Id`.
class StatusNotifierItem final : public QObject {
    Q_OBJECT
public:
    // `offerMenuPath`: the host shows no item without a `Menu` path (GNOME Shell's extension).
    explicit StatusNotifierItem(bool offerMenuPath = false, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Puts the item on the bus and registers it with the watcher; false when that fails.
    bool add();
    void setIcon(const QIcon& icon);
    const QIcon& icon() const { return m_icon; }
    // The activation token a host sent for its next activation: on Wayland the window's next
    // activation presents it, so that the compositor lets the window come to the front.
    void takeActivationToken(const QString& token);
    static constexpr qsizetype kMaxActivationToken = 1024;
    // What the host asked for, with the last token it sent.
    void activate(TrayActivation kind);

signals:
    // What the host sent: `Activate`, `SecondaryActivate` or `ContextMenu`.
    void activated(TrayActivation kind);

private:
    void registerWithWatcher();

    QString m_connectionName;
    QDBusConnection m_bus;
    QIcon m_icon;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    bool m_added = false;
    QByteArray m_activationToken;
    // UTF-8 takes at most three bytes for a character of the token.
    vexo::EnvironmentSlot m_tokenSlot { "XDG_ACTIVATION_TOKEN",
        static_cast<std::size_t>(kMaxActivationToken) * 3 };
};
