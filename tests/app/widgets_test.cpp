// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own widgets (the month calendar has a file of its own): the clock field, the
// bevel frame, the spin edit's limits, one-line fields, the banner panel, accessibility, and the
// window's size following its visible content.
#include "fakes.h"

#include "app/alarm_grid.h"
#include "app/banner_panel.h"
#include "app/bevel_frame.h"
#include "app/clock_field.h"
#include "app/single_line.h"
#include "app/spin_edit.h"
#include "app/time_picker.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

// A caption as the panel paints it: the columns its ink spans inside the caption area.
struct PaintedCaption {
    QImage image;
    QRect area;
    int inkLeft = -1;
    int inkRight = -1;

    PaintedCaption(int width, const QString& caption)
    {
        BannerPanel panel;
        panel.resize(width, 25);
        panel.setCaption(caption);
        image = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        area = panel.captionArea();
        for (int x = area.left(); x <= area.right(); ++x)
            if (hasInk(x)) {
                inkLeft = inkLeft < 0 ? x : inkLeft;
                inkRight = x;
            }
    }
    QRgb background() const { return image.pixel(area.topLeft()); }
    bool hasInk(int x) const
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (image.pixel(x, y) != background())
                return true;
        return false;
    }
    QRgb at(int x, int y) const { return area.contains(x, y) ? image.pixel(x, y) : background(); }
};

// The shift that lays a narrow painting of a caption exactly over a wide one, if there is one.
std::optional<int> shiftOnto(const PaintedCaption& narrow, const PaintedCaption& wide)
{
    for (int shift = -wide.image.width(); shift <= wide.image.width(); ++shift) {
        bool same = true;
        for (int x = narrow.area.left(); same && x <= narrow.area.right(); ++x)
            for (int y = narrow.area.top(); same && y <= narrow.area.bottom(); ++y)
                same = narrow.image.pixel(x, y) == wide.at(x + shift, y);
        if (same)
            return shift;
    }
    return std::nullopt;
}

// A window that counts its own repaints.
class CountingWindow final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    // The clock's field copies its panel from a picture: wherever it is repainted it shows what
    // a plain field shows, after its text, its state or the window's colour behind its corners
    // change, and the window behind it is not repainted with it.
    void clockFieldLooksLikeAPlainField()
    {
        CountingWindow window;
        window.setAutoFillBackground(true);
        window.setBackgroundRole(QPalette::Button);
        // Unlike the style's own window colour, so that what shows through the field's rounded
        // corners is seen to come from the window's own background.
        QPalette palette = window.palette();
        palette.setColor(QPalette::Button, QColor(200, 140, 60));
        window.setPalette(palette);
        window.resize(260, 40);
        std::vector<QLineEdit*> fields;
        ClockField* clock = nullptr;
        for (int left : { 0, 130 }) {
            auto* frame = new BevelFrame(&window);
            frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
            frame->setGeometry(left, 0, 120, 40);
            QLineEdit* field = left == 0 ? new QLineEdit(QStringLiteral("Time"), frame)
                                         : (clock = new ClockField(QStringLiteral("Time"), frame));
            field->setGeometry(16, 8, 90, 21);
            field->setEnabled(false);
            fields.push_back(field);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto sameHalves = [&] {
            QCoreApplication::processEvents();
            const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
            // In the screen's own pixels, which are more than the window's on a scaled screen.
            const QTransform toPixels
                = QTransform::fromScale(shot.devicePixelRatio(), shot.devicePixelRatio());
            const QImage plain = shot.copy(toPixels.mapRect(QRect(0, 0, 120, 40)));
            const QImage ours = shot.copy(toPixels.mapRect(QRect(130, 0, 120, 40)));
            return plain == ours;
        };
        QVERIFY2(sameHalves(), "shown");
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        // The clock's field repaints alone; the plain one brings the window's background under
        // it, which shows that the count sees such a repaint.
        const int paints = window.paints;
        clock->setTime(QStringLiteral("23:59:58"));
        QCoreApplication::processEvents();
        QCOMPARE(window.paints, paints);
        QVERIFY(window.screen()->grabWindow(window.winId()).toImage() != shown);
        fields.front()->setText(QStringLiteral("23:59:58"));
        QCoreApplication::processEvents();
        QCOMPARE_GT(window.paints, paints);
        QVERIFY2(sameHalves(), "ticked");
        // Every kind of character a time of some regional format holds, in the default face and
        // in the window's; a text the shaper kerns ("Te") too, and a time after it.
        QFont windowFace(QStringLiteral("Liberation Sans"));
        windowFace.setPixelSize(11);
        for (const QFont& face : { window.font(), windowFace }) {
            window.setFont(face);
            for (const char* text : { "0:00:00", "1:11:11", "12:34:56 pm", "AM 7:08:09",
                     "PM 10.20.30", "23h59m59s", "Tea 7:30:00", "4 5 6 7 8 9" }) {
                fields.front()->setText(QString::fromLatin1(text));
                clock->setTime(QString::fromLatin1(text));
                QVERIFY2(sameHalves(), text);
            }
        }
        for (QLineEdit* field : fields)
            field->setEnabled(true);
        QVERIFY2(sameHalves(), "enabled");
        palette.setColor(QPalette::Button, QColor(90, 160, 220));
        window.setPalette(palette);
        QVERIFY2(sameHalves(), "window recoloured");
    }

    // The clock's panel skips its bevel when only what lies inside is repainted: after its
    // fields change, the screen holds what a plain frame leaves there, also where a label
    // reaches over the bevel.
    void bevelFrameLeavesWhatAPlainFrameLeaves()
    {
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(260, 70);
        std::vector<QLineEdit*> fields;
        std::vector<QLabel*> labels;
        for (QFrame* frame :
            std::initializer_list<QFrame*> { new QFrame(&window), new BevelFrame(&window) }) {
            frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
            frame->setLineWidth(1);
            frame->setGeometry(fields.empty() ? 0 : 130, 0, 120, 70);
            auto* inside = new QLineEdit(QStringLiteral("Time"), frame);
            inside->setGeometry(16, 8, 90, 21);
            inside->setEnabled(false);
            fields.push_back(inside);
            labels.push_back(new QLabel(QStringLiteral("x"), frame));
            labels.back()->setGeometry(-4, 40, 60, 34);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto halves = [&] {
            QCoreApplication::processEvents();
            const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
            return std::pair(shot.copy(0, 0, 120, 70), shot.copy(130, 0, 120, 70));
        };
        const auto [plainShown, bevelShown] = halves();
        QCOMPARE(bevelShown, plainShown);
        for (QLineEdit* field : fields)
            field->setText(QStringLiteral("0:00:01"));
        const auto [plainTicked, bevelTicked] = halves();
        QCOMPARE(bevelTicked, plainTicked);
        for (QLabel* label : labels)
            label->setText(QStringLiteral("xy"));
        const auto [plainTyped, bevelTyped] = halves();
        QCOMPARE(bevelTyped, plainTyped);
    }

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

    void spinEditKeepsItsTextWhileAnotherWindowIsActive()
    {
        QWidget window;
        auto* spin = new TCSpinEdit(300, 2000, &window);
        auto* other = new QLineEdit(&window);
        QWidget otherWindow;
        window.show();
        otherWindow.show();
        QApplication::setActiveWindow(&window);
        spin->setFocus();
        QTRY_VERIFY(spin->hasFocus());
        spin->lineEdit()->setText(QStringLiteral("2500"));
        QApplication::setActiveWindow(&otherWindow);
        QTRY_VERIFY(!window.isActiveWindow());
        QCOMPARE(spin->lineEdit()->text(), QStringLiteral("2500"));
        QApplication::setActiveWindow(&window);
        QTRY_VERIFY(spin->hasFocus());
        other->setFocus();
        QCOMPARE(spin->lineEdit()->text(), QStringLiteral("2000"));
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

    void spinEditKeysStepByOne_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Up") << int(Qt::Key_Up) << 0 << "1001";
        QTest::newRow("Down") << int(Qt::Key_Down) << 0 << "999";
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << "1000";
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << "1000";
        QTest::newRow("Ctrl+Page Up") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << "1000";
        QTest::newRow("Ctrl+Page Down")
            << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << "1000";
    }
    void spinEditKeysStepByOne()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, shown);
        QWidget window;
        auto* spin = new TCSpinEdit(300, 2000, &window);
        window.show();
        QApplication::setActiveWindow(&window);
        spin->setFocus();
        QTRY_VERIFY(spin->hasFocus());
        spin->SetValue(1000);
        QTest::keyClick(spin, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spin->lineEdit()->text(), shown);
    }

    // The field's own context menu takes the focus to a popup: that is no leaving of the field.
    void spinEditKeepsItsTextWhileItsContextMenuIsOpen()
    {
        QWidget window;
        auto* spin = new TCSpinEdit(300, 2000, &window);
        auto* other = new QLineEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        spin->setFocus();
        QTRY_VERIFY(spin->hasFocus());
        spin->lineEdit()->setText(QStringLiteral("2500"));
        QString shownWhileOpen;
        bool menuSeen = false;
        QTimer::singleShot(0, spin, [&] {
            QWidget* menu = QApplication::activePopupWidget();
            menuSeen = menu != nullptr;
            shownWhileOpen = spin->lineEdit()->text();
            if (menu)
                menu->close();
        });
        QContextMenuEvent request(
            QContextMenuEvent::Keyboard, QPoint(5, 5), spin->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(spin, &request);
        QVERIFY(menuSeen);
        QCOMPARE(shownWhileOpen, QStringLiteral("2500"));
        QCOMPARE(spin->lineEdit()->text(), QStringLiteral("2500"));
        // The limits still apply when the focus really goes to another control.
        QApplication::setActiveWindow(&window);
        spin->setFocus();
        QTRY_VERIFY(spin->hasFocus());
        other->setFocus();
        QCOMPARE(spin->lineEdit()->text(), QStringLiteral("2000"));
    }

    void insertedTextStaysOnOneLine_data()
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
        QTest::newRow("NUL") << QString::fromUtf16(u"x\0y", 3) << "1xy2";
        QTest::newRow("NUL before a break") << QString::fromUtf16(u"\0x\0\ny", 5) << "1x2";
        QTest::newRow("tab") << "x\ty\t"
                             << "1x y 2";
        QTest::newRow("other controls")
            << QString::fromUtf16(u"\x01x\x1b[0m\x7fy\x85\x9f") << "1x[0my2";
        QTest::newRow("only controls") << "\x02\x03"
                                       << "12";
        QTest::newRow("not controls") << QString::fromUtf16(u"\u00e9\u2028\u00a0")
                                      << QString::fromUtf16(u"1\u00e9\u2028\u00a02");
    }
    void insertedTextStaysOnOneLine()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, result);
        QLineEdit edit(QStringLiteral("12"));
        keepSingleLine(&edit);
        edit.setCursorPosition(1);
        // What a paste or a drop inserts.
        edit.insert(pasted);
        QCOMPARE(edit.text(), result);
        QCOMPARE(edit.cursorPosition(), result.size() - 1);
    }

    // A control character that the text already held (a tab in a line of the alarms file) stays:
    // only what is inserted is cleaned.
    void ownTextKeepsItsCharacters()
    {
        QLineEdit edit;
        keepSingleLine(&edit);
        setOwnText(&edit, QStringLiteral("a\tb"));
        QCOMPARE(edit.text(), QStringLiteral("a\tb"));
        edit.end(false);
        edit.insert(QStringLiteral("\tc\x01"));
        QCOMPARE(edit.text(), QStringLiteral("a\tb c"));
        QTest::keyClicks(&edit, QStringLiteral("d"));
        QCOMPARE(edit.text(), QStringLiteral("a\tb cd"));
    }

    void bannerCaptionIsCentredAndCutEvenly()
    {
        // Inside the border and the two bevels.
        QCOMPARE(PaintedCaption(281, QString()).area, QRect(3, 3, 275, 19));

        // A caption that fits leaves as much room on its left as on its right (the glyphs' side
        // bearings differ by a pixel or two).
        const PaintedCaption fits(281, QStringLiteral("Vexo alarm"));
        QVERIFY(fits.inkLeft > fits.area.left());
        QVERIFY(qAbs((fits.inkLeft - fits.area.left()) - (fits.area.right() - fits.inkRight)) <= 2);

        // A caption wider than the area shows its middle: painted in a panel wide enough for all
        // of it, the part shown in the narrow panel lies as far from its start as from its end.
        const QString text = QStringLiteral("Vexo alarm      Last message of alarm was: Meeting "
                                            "with the whole team about the harbour, 9 am");
        const PaintedCaption whole(900, text);
        const PaintedCaption cut(281, text);
        QVERIFY(whole.inkLeft > whole.area.left() && whole.inkRight < whole.area.right());
        QVERIFY2(whole.inkRight - whole.inkLeft > cut.area.width() + 40, "the caption fits");
        const std::optional<int> shift = shiftOnto(cut, whole);
        QVERIFY2(shift, "the narrow panel shows no unbroken part of the caption");
        const int hiddenLeft = cut.area.left() + *shift - whole.inkLeft;
        const int hiddenRight = whole.inkRight - (cut.area.right() + *shift);
        QVERIFY2(hiddenLeft > 0 && hiddenRight > 0, "an end of the caption shows");
        QVERIFY2(qAbs(hiddenLeft - hiddenRight) <= 2,
            qPrintable(QStringLiteral("cut %1 px at the left, %2 px at the right")
                           .arg(hiddenLeft)
                           .arg(hiddenRight)));
    }

    // What assistive technology reads of the spin fields: the value with its limits, read without
    // side effects (a read that put "300" into the field would change what the user typed), and
    // a value it sets goes through the field's own clamping.
    void spinFieldsReportValueAndLimits()
    {
        TCSpinEdit beep(300, 2000);
        beep.lineEdit()->setText(QStringLiteral("2500"));
        QAccessibleValueInterface* value
            = QAccessible::queryAccessibleInterface(&beep)->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 2500);
        QCOMPARE(value->minimumValue().toInt(), 300);
        QCOMPARE(value->maximumValue().toInt(), 2000);
        beep.lineEdit()->setText(QStringLiteral("abc"));
        QCOMPARE(value->currentValue().toInt(), 300);
        QCOMPARE(beep.lineEdit()->text(), QStringLiteral("abc"));
        value->setCurrentValue(5000);
        QCOMPARE(beep.lineEdit()->text(), QStringLiteral("2000"));

        TimePicker picker(QTime(15, 53, 8));
        value = QAccessible::queryAccessibleInterface(&picker)->valueInterface();
        QCOMPARE(value->currentValue().toInt(), 15 * 3600 + 53 * 60 + 8);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 86399);
        value->setCurrentValue(7 * 3600 + 30 * 60);
        QCOMPARE(picker.time(), QTime(7, 30, 0));
        value->setCurrentValue(90000);
        QCOMPARE(picker.time(), QTime(23, 59, 59));
    }

    // Names, relations and states that the window gives assistive technology; the captions stay
    // as they are.
    void windowExplainsItselfToAssistiveTechnology()
    {
        FormRig rig;
        rig.ini("[Settings]\r\nLastMessage=Vexo alarm      Last message of alarm was: Tea\r\n");
        TForm1& form = rig.start();
        auto name = [](QObject* object) {
            return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
        };
        QCOMPARE(name(form.NewTime), QStringLiteral("Time"));
        QCOMPARE(name(form.NewMessage), QStringLiteral("Message"));
        QCOMPARE(name(form.BeepTone), QStringLiteral("Beep tone"));
        QCOMPARE(name(form.AlarmView), QStringLiteral("Alarms"));

        QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(form.Button2);
        QCOMPARE(toggle->text(QAccessible::Name), QStringLiteral("New alarm"));
        QCOMPARE(form.Button2->text(), QStringLiteral("|\n\\/"));
        QVERIFY(toggle->state().expandable && toggle->state().collapsed);
        QVERIFY(!toggle->state().expanded);
        toggle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(form.GroupBox1->isVisibleTo(&form));
        QVERIFY(toggle->state().expanded && !toggle->state().collapsed);

        QAccessibleInterface* banner = QAccessible::queryAccessibleInterface(form.Panel2);
        QCOMPARE(banner->role(), QAccessible::Notification);
        QCOMPARE(banner->text(QAccessible::Name),
            QStringLiteral("Vexo alarm      Last message of alarm was: Tea"));
        rig.clock.set(7, 30, 0);
        form.AlarmView->addAlarm("7:30:00", "Meeting");
        form.Timer1Timer();
        QCOMPARE(banner->text(QAccessible::Name),
            QStringLiteral("Vexo alarm      Last message of alarm was: Meeting"));
        form.TrayIcon1Click();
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
        // The calendar fits its place, so the content is exactly the laid-out 385 x 234.
        QCOMPARE(form.Panel1->size(), QSize(193, 196));
        QCOMPARE(form.size(), QSize(385, 234));
    }
};

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
