// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/message_boxes.h"

#include "app/text_bytes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace {

void showBox(QWidget* owner, QMessageBox::Icon icon, const std::string& text)
{
    QMessageBox box(
        icon, QApplication::applicationDisplayName(), toQString(text), QMessageBox::Ok, owner);
    // Qt would hold back input to every window of the program, the bell's own included, so a
    // ringing alarm could not be silenced while a box waits. Modal to the window alone it is the
    // same box for the user: the program has no other window to use meanwhile.
    if (owner)
        box.setWindowModality(Qt::WindowModal);
    // A modal box runs its own event loop, so the timers keep ticking while it waits.
    box.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        box.move(area.center() - box.rect().center());
    }
    box.exec();
}

class RealBoxes final : public MessageBoxes {
public:
    void message(const std::string& text) override { showBox(m_owner, QMessageBox::NoIcon, text); }
    void error(const std::string& text) override
    {
        showBox(m_owner, QMessageBox::Critical, errorBoxText(text));
    }
    void setOwner(QWidget* owner) override { m_owner = owner; }

private:
    // Cleared when the window goes, so a box reporting why it could not be built has none.
    QPointer<QWidget> m_owner;
};

} // namespace

std::unique_ptr<MessageBoxes> makeSystemMessageBoxes()
{
    return std::make_unique<RealBoxes>();
}

std::string errorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}
