#include "app/tray_icon.h"

#include "app/icons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QSystemTrayIcon>

namespace {

class SystemTrayIcon final : public TrayIcon {
public:
    SystemTrayIcon()
    {
        m_images[0] = quietBellIcon();
        m_images[1] = ringingBellIcon();
        // Until the window is built the icon shows the application's own bell.
        m_icon.setIcon(windowBellIcon());
        QObject::connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { onActivated(reason); });
    }

    ~SystemTrayIcon() override { m_icon.hide(); }

    bool add() override
    {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        m_icon.show();
        return m_icon.isVisible();
    }

    void setIconIndex(int index) override
    {
        if (index == m_index || index < 0 || index > 1)
            return;
        m_index = index;
        m_icon.setIcon(m_images[index]);
    }

    int iconIndex() const override { return m_index; }

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason)
    {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            emit clicked();
            break;
        case QSystemTrayIcon::DoubleClick:
            emit restoreRequested();
            break;
        case QSystemTrayIcon::Context:
        case QSystemTrayIcon::MiddleClick:
            // Qt reports a double click of the right or middle button as two single ones.
            if (m_lastReason == reason && m_sinceLast.isValid()
                && m_sinceLast.elapsed() <= QApplication::doubleClickInterval()) {
                m_sinceLast.invalidate();
                emit restoreRequested();
                return;
            }
            m_lastReason = reason;
            m_sinceLast.start();
            return;
        default:
            break;
        }
        m_sinceLast.invalidate();
    }

    QSystemTrayIcon m_icon;
    QIcon m_images[2];
    int m_index = -1;
    QSystemTrayIcon::ActivationReason m_lastReason = QSystemTrayIcon::Unknown;
    QElapsedTimer m_sinceLast;
};

} // namespace

std::unique_ptr<TrayIcon> makeSystemTrayIcon()
{
    return std::make_unique<SystemTrayIcon>();
}
