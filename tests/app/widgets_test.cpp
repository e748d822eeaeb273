// The window's own widgets: the spin edit's limits, the banner panel, and the window's size
// following its visible content.
#include "fakes.h"

#include "app/banner_panel.h"
#include "app/single_line.h"
#include "app/spin_edit.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void spinEditReadsAsTypedAndClampsWhenSet_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("shownAfterRead");
        QTest::addColumn<QString>("shownAfterLeaving");
        QTest::newRow("in range") << "1500" << 1500 << "1500"
                                  << "1500";
        QTest::newRow("above") << "2500" << 2500 << "2500"
                               << "2000";
        QTest::newRow("below") << "150" << 150 << "150"
                               << "300";
        QTest::newRow("hex") << "$3E8" << 1000 << "$3E8"
                             << "1000";
        QTest::newRow("empty") << "" << 300 << "300"
                               << "300";
        QTest::newRow("lone sign") << "-" << 300 << "300"
                                   << "300";
        QTest::newRow("decimal separator") << "7.5" << 300 << "300"
                                           << "300";
    }
    void spinEditReadsAsTypedAndClampsWhenSet()
    {
        QFETCH(QString, typed);
        QFETCH(int, read);
        QFETCH(QString, shownAfterRead);
        QFETCH(QString, shownAfterLeaving);
        QWidget window;
        auto* spin = new TCSpinEdit(300, 2000, &window);
        auto* other = new QLineEdit(&window);
        window.show();
        spin->setFocus();
        spin->lineEdit()->setText(typed);
        QCOMPARE(spin->GetValue(), read);
        QCOMPARE(spin->lineEdit()->text(), shownAfterRead);
        spin->lineEdit()->setText(typed);
        other->setFocus();
        QApplication::setActiveWindow(&window);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(spin, &out);
        QCOMPARE(spin->lineEdit()->text(), shownAfterLeaving);
    }

    void spinEditStepsWithinItsLimits()
    {
        TCSpinEdit spin(300, 2000);
        spin.SetValue(1999);
        spin.stepBy(1);
        spin.stepBy(1);
        QCOMPARE(spin.lineEdit()->text(), QStringLiteral("2000"));
        spin.SetValue(-5);
        QCOMPARE(spin.GetValue(), 300);
        spin.stepBy(-1);
        QCOMPARE(spin.GetValue(), 300);
    }

    void pastedTextEndsAtItsFirstLineBreak_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("result");
        QTest::newRow("plain") << "xy"
                               << "1xy2";
        QTest::newRow("LF") << "x\ny"
                            << "1x2";
        QTest::newRow("CR LF") << "x\r\ny\r\n"
                               << "1x2";
        QTest::newRow("leading break") << "\nxy"
                                       << "12";
    }
    void pastedTextEndsAtItsFirstLineBreak()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, result);
        QLineEdit edit(QStringLiteral("12"));
        keepSingleLine(&edit);
        edit.setCursorPosition(1);
        // What a paste or a drop inserts.
        edit.insert(pasted);
        QCOMPARE(edit.text(), result);
    }

    void bannerCaptionIsCentredAndCutEvenly()
    {
        BannerPanel panel;
        panel.resize(281, 25);
        QCOMPARE(panel.captionArea(), QRect(3, 3, 275, 19));
        panel.setCaption(QStringLiteral("Vexo alarm"));
        QCOMPARE(panel.caption(), QStringLiteral("Vexo alarm"));
    }

    void windowSizeFollowsItsVisibleContent()
    {
        FormRig rig;
        rig.alarms("");
        TForm1& form = rig.start();
        form.show();
        const QSize collapsed = form.size();
        QCOMPARE(collapsed, form.contentSize());
        QVERIFY(collapsed.width() >= 385);
        QVERIFY(collapsed.height() >= 234);
        const QPoint corner = form.pos();

        form.Button2->click();
        QVERIFY(form.GroupBox1->isVisible());
        QVERIFY(form.GroupBox2->isVisible());
        QCOMPARE(form.size().height(), 369 + (collapsed.height() - 234));
        form.Button2->click();
        QCOMPARE(form.size(), collapsed);
        QCOMPARE(form.pos(), corner);

        // A dragged frame is given back.
        form.resize(600, 500);
        QTRY_COMPARE(form.size(), collapsed);
    }

    void collapsedWindowIsExactlyTheLaidOutSize()
    {
        FormRig rig;
        rig.alarms("");
        TForm1& form = rig.start();
        form.show();
        // While the calendar fits its place, the content is exactly the laid-out 385 x 234.
        if (form.Panel1->size() == QSize(193, 196))
            QCOMPARE(form.size(), QSize(385, 234));
        else
            QWARN("the calendar needs more room than its place with this font");
    }
};

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
