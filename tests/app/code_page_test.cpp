// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a locale whose character set is ISO-8859-1 (built with localedef into a folder
// of the test's own): the alarms file is read and written in that set.
#include "fakes.h"

#include "app/alarm_grid.h"
#include "app/text_bytes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <string>

namespace {

// Set by main once the locale is built and chosen.
bool localeBuilt = false;

} // namespace

class CodePageTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!localeBuilt)
            QSKIP("localedef cannot build de_DE.ISO-8859-1 here");
    }

    void theLocalesSetIsTheSystemCodePage()
    {
        QVERIFY(!CodePage::system().isUtf8());
        QCOMPARE(toQString("\xE9"), QStringLiteral("\u00E9"));
    }

    void alarmsAreReadAndWrittenInTheLocalesSet()
    {
        FormRig rig;
        rig.alarms("7:30:00=R\xE9union \xE0 9h\r\n");
        TForm1& form = rig.start();
        QCOMPARE(form.AlarmView->model()->index(0, 1).data().toString(),
            QStringLiteral("R\u00E9union \u00E0 9h"));
        form.NewMessage->setText(QStringLiteral("Caf\u00E9 \u20AC"));
        form.Button1->click();
        form.close();
        QCOMPARE(readBytes(rig.path("Alarms.alm")),
            std::string("7:30:00=R\xE9union \xE0 9h\r\n15:53:08=Caf\xE9 ?\r\n"));
    }
};

int main(int argc, char** argv)
{
    // The locale must be chosen before the first text crosses into a widget.
    QTemporaryDir locales;
#ifdef VEXO_LOCALEDEF
    const std::string built = locales.filePath(QStringLiteral("de_DE.ISO-8859-1")).toStdString();
    const std::string command
        = std::string(VEXO_LOCALEDEF) + " -i de_DE -f ISO-8859-1 '" + built + "' >/dev/null 2>&1";
    localeBuilt = std::system(command.c_str()) == 0;
    if (localeBuilt) {
        setenv("LOCPATH", locales.path().toLocal8Bit().constData(), 1);
        setenv("LC_ALL", "de_DE.ISO-8859-1", 1);
    }
#endif
    QApplication app(argc, argv);
    CodePageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "code_page_test.moc"
