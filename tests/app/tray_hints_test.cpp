// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/tray_hints.h"

#include <QTest>

Q_DECLARE_METATYPE(TrayHost)

class TrayHintsTest : public QObject {
    Q_OBJECT
private slots:
    void hint_data()
    {
        // The cells of each row follow this order. An empty "starts" means that no hint may be
        // given, not that its wording is left open.
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<bool>("gnomeShell");
        QTest::addColumn<TrayHost>("host");
        QTest::addColumn<QByteArray>("starts");
        // Only the beginning of each hint is held here, so the advice after it can be reworded
        // without touching the rows.
        const QByteArray gnome = "GNOME Shell shows notification-area icons only with its "
                                 "AppIndicator extension";
        const QByteArray lxqt = "LXQt's System Tray plugin shows no icons";
        QTest::newRow("stock GNOME") << QByteArray("GNOME") << true << TrayHost::None << gnome;
        // Told by the shell on the bus, whatever the variable says.
        QTest::newRow("GNOME, no variable") << QByteArray() << true << TrayHost::None << gnome;
        QTest::newRow("GNOME with the extension")
            << QByteArray("ubuntu:GNOME") << true << TrayHost::StatusNotifier << QByteArray();
        // The variable names GNOME but the shell flag is false: the flag decides, not the name.
        QTest::newRow("no tray, no shell")
            << QByteArray("GNOME") << false << TrayHost::None << QByteArray();
        QTest::newRow("LXQt's System Tray alone")
            << QByteArray("LXQt") << false << TrayHost::XEmbedOnly << lxqt;
        // The variable is a list parted by colons; an entry matches in any case and at any place.
        QTest::newRow("LXQt, in a list, any case")
            << QByteArray("X-Generic:lxqt") << false << TrayHost::XEmbedOnly << lxqt;
        QTest::newRow("LXQt's Status Notifier")
            << QByteArray("LXQt") << false << TrayHost::StatusNotifier << QByteArray();
        // An entry must match as a whole: "LXQt2" is not taken for LXQt, though the host is the
        // same as in the rows above.
        QTest::newRow("a name that only begins so")
            << QByteArray("LXQt2") << false << TrayHost::XEmbedOnly << QByteArray();
        QTest::newRow("Budgie's XEmbed tray")
            << QByteArray("Budgie:GNOME") << false << TrayHost::XEmbedOnly << QByteArray();
    }

    void hint()
    {
        QFETCH(QByteArray, desktop);
        QFETCH(bool, gnomeShell);
        QFETCH(TrayHost, host);
        QFETCH(QByteArray, starts);
        const std::string hint = trayHint(desktop.toStdString(), gnomeShell, host);
        // Every string starts with an empty one, so starts_with would pass whatever hint came
        // back; the rows without a hint are compared exactly instead.
        if (starts.isEmpty())
            QCOMPARE(QByteArray::fromStdString(hint), QByteArray());
        else
            QVERIFY2(hint.starts_with(starts.toStdString()), hint.c_str());
    }
};

QTEST_GUILESS_MAIN(TrayHintsTest)
#include "tray_hints_test.moc"
