// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/status_notifier_item.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QtEndian>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

} // namespace

// An image as the protocol carries it: ARGB32, each pixel in network byte order.
struct SniImage {
    int width = 0;
    int height = 0;
    QByteArray data;
};
using SniImages = QList<SniImage>;

// `ToolTip`: icon name, icon images, title, text.
struct SniToolTip {
    QString iconName;
    SniImages images;
    QString title;
    QString text;
};

Q_DECLARE_METATYPE(SniImage)
Q_DECLARE_METATYPE(SniToolTip)

QDBusArgument& operator<<(QDBusArgument& out, const SniImage& image)
{
    out.beginStructure();
    out << image.width << image.height << image.data;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SniImage& image)
{
    in.beginStructure();
    in >> image.width >> image.height >> image.data;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const SniToolTip& tip)
{
    out.beginStructure();
    out << tip.iconName << tip.images << tip.title << tip.text;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SniToolTip& tip)
{
    in.beginStructure();
    in >> tip.iconName >> tip.images >> tip.title >> tip.text;
    in.endStructure();
    return in;
}

namespace {

SniImages imagesOf(const QIcon& icon)
{
    SniImages images;
    for (const QSize& size : icon.availableSizes()) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        SniImage out { image.width(), image.height(), {} };
        out.data.resize(qsizetype(image.width()) * image.height() * 4);
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            qToBigEndian<quint32>(
                line, image.width(), out.data.data() + qsizetype(y) * image.width() * 4);
        }
        images.append(out);
    }
    return images;
}

} // namespace

// The item's interface as hosts read it. Everything a host could show as text is empty but the
// `Id`, which hosts keep to remember where the user put the item.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ empty)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ empty)
    Q_PROPERTY(SniImages IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ empty)
    Q_PROPERTY(SniImages OverlayIconPixmap READ noImages)
    Q_PROPERTY(QString AttentionIconName READ empty)
    Q_PROPERTY(SniImages AttentionIconPixmap READ noImages)
    Q_PROPERTY(QString AttentionMovieName READ empty)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item)
        : QDBusAbstractAdaptor(item)
        , m_item(item)
    {
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QCoreApplication::applicationName(); }
    QString empty() const { return {}; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    SniImages iconPixmap() const { return imagesOf(m_item->icon()); }
    SniImages noImages() const { return {}; }
    SniToolTip toolTip() const { return {}; }
    // The bell has no menu, and offers none: no `Menu` path (but to the one host below), since a
    // host given one draws an empty menu (MATE, Cinnamon) and keeps the right button from the
    // program. Without it hosts send `ContextMenu`, which the program takes as the right button's.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public slots:
    void Activate(int, int) { m_item->activate(TrayActivation::Primary); }
    void SecondaryActivate(int, int) { m_item->activate(TrayActivation::Secondary); }
    void ContextMenu(int, int) { m_item->activate(TrayActivation::Context); }
    void Scroll(int, const QString&) { }
    // Plasma on Wayland sends this before the activation it belongs to.
    void ProvideXdgActivationToken(const QString& token) { m_item->takeActivationToken(token); }

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    StatusNotifierItem* m_item;
};

// GNOME Shell's AppIndicator extension shows no item without a `Menu` path (and shows no menu for
// this one, which names none): there the item offers it.
class MenuPathAdaptor final : public StatusNotifierItemAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    using StatusNotifierItemAdaptor::StatusNotifierItemAdaptor;
};

StatusNotifierItem::StatusNotifierItem(bool offerMenuPath, QObject* parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("vexo-status-notifier-item"))
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    qDBusRegisterMetaType<SniImage>();
    qDBusRegisterMetaType<SniImages>();
    qDBusRegisterMetaType<SniToolTip>();
    if (offerMenuPath)
        new MenuPathAdaptor(this);
    else
        new StatusNotifierItemAdaptor(this);
}

StatusNotifierItem::~StatusNotifierItem()
{
    m_watcher.reset();
    if (m_added)
        m_bus.unregisterObject(kItemPath);
    // The host drops the item when its connection goes.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool StatusNotifierItem::add()
{
    if (!m_bus.isConnected())
        return false;
    if (!m_added) {
        if (!m_bus.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors))
            return false;
        m_added = true;
        // A watcher that starts again (a panel restarted) learns of the item again.
        m_watcher = std::make_unique<QDBusServiceWatcher>(
            kWatcher, m_bus, QDBusServiceWatcher::WatchForRegistration);
        connect(m_watcher.get(), &QDBusServiceWatcher::serviceRegistered, this,
            [this] { registerWithWatcher(); });
    }
    if (!m_bus.interface()->isServiceRegistered(kWatcher).value())
        return false;
    registerWithWatcher();
    return true;
}

void StatusNotifierItem::takeActivationToken(const QString& token)
{
    // A Wayland compositor raises a window only for a token it granted to what the user clicked:
    // the host asks for one and passes it on here. Qt's Wayland back-end hands the compositor the
    // token in XDG_ACTIVATION_TOKEN at the window's next activation and then forgets it. Elsewhere
    // (X11) nothing reads it, and nothing is kept. A token is a short opaque text; anything else
    // is not one. Only the last one before an activation counts: it reaches the environment with
    // that activation, not with every call a peer makes.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || token.isEmpty()
        || token.size() > kMaxActivationToken || token.contains(QChar::Null))
        return;
    m_activationToken = token.toUtf8();
}

void StatusNotifierItem::activate(TrayActivation kind)
{
    // The environment is changed on this thread only, once per activation, in a buffer of our
    // own (EnvironmentSlot): Qt takes the token from there and removes it.
    if (!m_activationToken.isEmpty()) {
        m_tokenSlot.set(std::string_view(
            m_activationToken.constData(), static_cast<std::size_t>(m_activationToken.size())));
        m_activationToken.clear();
    }
    emit activated(kind);
}

void StatusNotifierItem::registerWithWatcher()
{
    // Not waited for: a watcher asks the item for its properties before it answers, and the
    // item answers only from the event loop.
    QDBusMessage call
        = QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"),
            kWatcher, QStringLiteral("RegisterStatusNotifierItem"));
    call << m_bus.baseService();
    m_bus.send(call);
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    m_icon = icon;
    if (m_added)
        emit findChild<StatusNotifierItemAdaptor*>()->NewIcon();
}

#include "status_notifier_item.moc"
