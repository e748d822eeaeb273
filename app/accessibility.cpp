// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accessibility.h"

#include "app/banner_panel.h"
#include "app/pane_toggle.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <functional>
#include <mutex>
#include <utility>

namespace {

// A widget whose name for assistive technology is not the text it draws but what name() gives.
class NamedAccessible : public QAccessibleWidget {
public:
    NamedAccessible(QWidget* widget, QAccessible::Role role, std::function<QString()> name)
        : QAccessibleWidget(widget, role)
        , m_name(std::move(name))
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return m_name();
        return QAccessibleWidget::text(kind);
    }

private:
    std::function<QString()> m_name;
};

// The pane toggle: a button named by its hint, which says whether the panes it opens are open.
class PaneToggleAccessible final : public NamedAccessible {
public:
    explicit PaneToggleAccessible(PaneToggle* toggle)
        : NamedAccessible(toggle, QAccessible::Button, [toggle] { return toggle->toolTip(); })
    {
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

QAccessibleInterface* accessibleFor(const QString&, QObject* object)
{
    if (auto* toggle = qobject_cast<PaneToggle*>(object))
        return new PaneToggleAccessible(toggle);
    // The banner: a notification whose name is the whole last alarm message, not the window of
    // it that scrolls by.
    if (auto* banner = qobject_cast<BannerPanel*>(object))
        return new NamedAccessible(
            banner, QAccessible::Notification, [banner] { return banner->message(); });
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(accessibleFor); });
}
