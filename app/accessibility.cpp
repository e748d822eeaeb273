#include "app/accessibility.h"

#include "app/banner_panel.h"
#include "app/pane_toggle.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <mutex>

namespace {

// The pane toggle: a button named by its hint, which says whether the panes it opens are open.
class PaneToggleAccessible final : public QAccessibleWidget {
public:
    explicit PaneToggleAccessible(PaneToggle* toggle)
        : QAccessibleWidget(toggle, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return toggle()->toolTip();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.expandable = true;
        result.expanded = toggle()->panesOpen();
        result.collapsed = !toggle()->panesOpen();
        return result;
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            toggle()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    PaneToggle* toggle() const { return static_cast<PaneToggle*>(widget()); }
};

// The banner: a notification whose name is the whole last alarm message, not the window of it
// that scrolls by.
class BannerAccessible final : public QAccessibleWidget {
public:
    explicit BannerAccessible(BannerPanel* banner)
        : QAccessibleWidget(banner, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<BannerPanel*>(widget())->message();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    if (auto* toggle = qobject_cast<PaneToggle*>(object))
        return new PaneToggleAccessible(toggle);
    if (auto* banner = qobject_cast<BannerPanel*>(object))
        return new BannerAccessible(banner);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleFor); });
}
