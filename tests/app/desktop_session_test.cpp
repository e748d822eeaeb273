// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the program reads of the desktop session: the Qt platform it asks for, and which host keeps
// the notification area's watcher, on a private bus with names owned as a desktop owns them.
#include "app/desktop/desktop_session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <string>

// Checks three things: the choice of Qt platform, the holding back of messages while a platform
// starts, and the test for GNOME Shell as the watcher's host. The first and last run from rows
// that a slot ending in _data supplies to its namesake. Qt Test runs initTestCase before all of
// them, wherever it is declared, so the bus daemon is up and its address is in the environment by
// the time a row connects. The daemon and the address are members because they must outlast that
// slot, until cleanupTestCase stops the daemon.
class DesktopSessionTest : public QObject {
    Q_OBJECT
private slots:
    void qtPlatformFor_data()
    {
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("userChoice");
        QTest::addColumn<QString>("want");
        QTest::newRow("X11 session") << ""
                                     << ":0"
                                     << ""
                                     << "";
        // The one row that expects an override: both displays are set and the user chose nothing.
        // Each of the other rows lacks one of these conditions and expects an empty string.
        QTest::newRow("Wayland with XWayland") << "wayland-0"
                                               << ":0"
                                               << ""
                                               << "xcb";
        QTest::newRow("Wayland without XWayland") << "wayland-0"
                                                  << ""
                                                  << ""
                                                  << "";
        QTest::newRow("Wayland with XWayland, the user's choice") << "wayland-0"
                                                                  << ":0"
                                                                  << "wayland"
                                                                  << "";
        QTest::newRow("X11 session, the user's choice") << ""
                                                        << ":0"
                                                        << "offscreen"
                                                        << "";
        QTest::newRow("no display at all") << ""
                                           << ""
                                           << ""
                                           << "";
    }
    void qtPlatformFor()
    {
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(QString, userChoice);
        QFETCH(QString, want);
        const std::string wayland = waylandDisplay.toStdString();
        const std::string x = display.toStdString();
        const std::string choice = userChoice.toStdString();
        // The leading :: is needed because inside the class the plain name finds this slot, which
        // hides the free function.
        QCOMPARE(QString::fromStdString(::qtPlatformFor(wayland, x, choice)), want);
    }

    // What Qt says while the platform starts is held back and passed on, in its order, once the
    // start has gone well.
    void platformStartGuardPassesMessagesOn()
    {
        // Static so that the handler below can reach it without a capture: only a lambda that
        // captures nothing converts to the plain function pointer Qt takes.
        static QStringList seen;
        seen.clear();
        // Installed before the guard is made, so that what the guard passes on arrives here.
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { seen << text; });
        // A failed check returns from the slot early; this still puts the former handler back,
        // after the inner guard has gone.
        const auto restore = qScopeGuard([before] { qInstallMessageHandler(before); });
        {
            const PlatformStartGuard guard("xcb");
            qWarning("first");
            qInfo("second");
            QVERIFY(seen.isEmpty());
        }
        // The end of the block above destroyed the guard, and that is when the two held messages
        // came through.
        QCOMPARE(seen, QStringList({ "first", "second" }));
        qWarning("after");
        // Two messages passed on and one sent directly make 3: the handler is in place again and
        // nothing arrived twice.
        QCOMPARE(seen.size(), 3);
    }

    void watcherOfGnomeShell_data()
    {
        QTest::addColumn<QString>("watcherBy");
        QTest::addColumn<QString>("shellBy");
        QTest::addColumn<bool>("want");
        QTest::newRow("GNOME Shell keeps both names") << "a"
                                                      << "a" << true;
        QTest::newRow("a panel's watcher beside a shell") << "a"
                                                          << "b" << false;
        QTest::newRow("a watcher and no shell") << "a"
                                                << "" << false;
        QTest::newRow("a shell and no watcher") << ""
                                                << "a" << false;
    }
    void watcherOfGnomeShell()
    {
        QFETCH(QString, watcherBy);
        QFETCH(QString, shellBy);
        QFETCH(bool, want);
        // Two connections stand for two programs, since a bus name has one owner at a time. Qt
        // keeps a connection under its given name after these local objects go, so the bus names
        // would outlive the row too.
        QDBusConnection a = QDBusConnection::connectToBus(m_address, QStringLiteral("a"));
        QDBusConnection b = QDBusConnection::connectToBus(m_address, QStringLiteral("b"));
        QVERIFY(a.isConnected() && b.isConnected());
        const QString watcher = statusNotifierWatcherName();
        const QString shell = QStringLiteral("org.gnome.Shell");
        // Anything but "a" gives b, even an empty string, so the callers test for empty first.
        const auto by
            = [&](const QString& which) -> QDBusConnection& { return which == "a" ? a : b; };
        // The names go again whatever the row's outcome, so the next row starts on an empty bus.
        const auto release = qScopeGuard([&] {
            a.unregisterService(watcher);
            a.unregisterService(shell);
            b.unregisterService(watcher);
            b.unregisterService(shell);
        });
        if (!watcherBy.isEmpty())
            QVERIFY(by(watcherBy).registerService(watcher));
        if (!shellBy.isEmpty())
            QVERIFY(by(shellBy).registerService(shell));
        QCOMPARE(statusNotifierWatcherIsGnomeShell(), want);
    }

    // A private session bus, before Qt first connects to one.
    void initTestCase()
    {
        // Without forking, the daemon stays the very process that m_bus holds and can later stop;
        // it prints its address to standard output.
        m_bus.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        QVERIFY2(m_bus.waitForReadyRead(10000), "dbus-daemon did not start");
        // The line read ends in a line break, which must not become part of the address.
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        // Qt reads this variable when it first opens the session bus and then keeps that
        // connection, so setting it later would have no effect.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }
    void cleanupTestCase()
    {
        m_bus.terminate();
        // Waits for the exit, as destroying a QProcess that still runs kills it with a warning.
        m_bus.waitForFinished();
    }

private:
    QProcess m_bus;
    QString m_address;
};

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(DesktopSessionTest)
#include "desktop_session_test.moc"
