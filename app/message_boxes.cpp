#include "app/message_boxes.h"

#include "app/text_bytes.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

void showBox(QMessageBox::Icon icon, const std::string& text)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), toQString(text), QMessageBox::Ok);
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
    void message(const std::string& text) override { showBox(QMessageBox::NoIcon, text); }
    void error(const std::string& text) override
    {
        showBox(QMessageBox::Critical, errorBoxText(text));
    }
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
