#include "app/tray_icon.h"

#include "app/icons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QWidget>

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
        qApp->installEventFilter(this);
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
            m_sinceLast.invalidate();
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
            // Only a StatusNotifierItem host activates the item (an XEmbed icon's left press is
            // taken above). Hosts send one activation per click and never a double click, so two
            // within the double-click interval are one: click, restore, click.
            if (secondOfPair(reason))
                emit restoreRequested();
            emit clicked();
            return;
        case QSystemTrayIcon::Context:
        case QSystemTrayIcon::MiddleClick:
            // The right and middle buttons' double clicks arrive as two single activations from
            // a StatusNotifierItem host (an XEmbed one's are taken above).
            if (secondOfPair(reason))
                emit restoreRequested();
            return;
        case QSystemTrayIcon::DoubleClick:
            emit restoreRequested();
            break;
        default:
            break;
        }
        m_sinceLast.invalidate();
    }

    // True for the second of two activations of one kind within the double-click interval; the
    // pair is then used up, so a third starts a new one.
    bool secondOfPair(QSystemTrayIcon::ActivationReason reason)
    {
        if (m_lastReason == reason && m_sinceLast.isValid()
            && m_sinceLast.elapsed() <= QApplication::doubleClickInterval()) {
            m_sinceLast.invalidate();
            return true;
        }
        m_lastReason = reason;
        m_sinceLast.start();
        return false;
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
