#include "app/month_calendar.h"

#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

// While it stands, icon lookups by name look only in a small theme of the program's own, in
// memory. The base calendar looks up its paging arrows in the desktop's icon theme as it is
// built and, where the theme has none, reads Qt's own pictures for them: a tenth of the
// program's start, for icons this calendar replaces at once. The small theme answers the lookup.
class IconThemeAside {
public:
    IconThemeAside()
        : m_themePaths(QIcon::themeSearchPaths())
        , m_fallbackPaths(QIcon::fallbackSearchPaths())
        , m_fallbackTheme(QIcon::fallbackThemeName())
    {
        // The desktop's theme is then not found, and the lookup turns to the fallback theme.
        QIcon::setThemeSearchPaths({ QStringLiteral(":/vexo-icon-theme-aside") });
        QIcon::setFallbackThemeName(QStringLiteral("vexo-aside"));
        // An empty list would mean the platform's folders; this one does not exist.
        QIcon::setFallbackSearchPaths({ QStringLiteral(":/vexo-icon-theme-aside/none") });
    }
    ~IconThemeAside()
    {
        QIcon::setThemeSearchPaths(m_themePaths);
        QIcon::setFallbackSearchPaths(m_fallbackPaths);
        QIcon::setFallbackThemeName(m_fallbackTheme);
    }
    IconThemeAside(const IconThemeAside&) = delete;
    IconThemeAside& operator=(const IconThemeAside&) = delete;

private:
    QStringList m_themePaths;
    QStringList m_fallbackPaths;
    QString m_fallbackTheme;
};

namespace {

// An arrow drawn by the button's style in the highlighted text's colour, at any size and scale.
class StyleArrowEngine final : public QIconEngine {
public:
    StyleArrowEngine(QStyle::PrimitiveElement arrow, QWidget* button)
        : m_arrow(arrow)
        , m_button(button)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        if (!m_button)
            return;
        QStyleOption option;
        option.initFrom(m_button);
        option.rect = rect;
        if (mode == QIcon::Disabled)
            option.state &= ~QStyle::State_Enabled;
        // The calendar's paging bar is drawn in the highlight colour, its month and year in
        // the highlighted text's; styles draw arrows in one of the three text colours.
        const QColor ink = m_button->palette().color(
            option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled,
            QPalette::HighlightedText);
        for (const auto role : { QPalette::ButtonText, QPalette::WindowText, QPalette::Text })
            option.palette.setColor(role, ink);
        m_button->style()->drawPrimitive(m_arrow, &option, painter, m_button);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(
        const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(scale);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), (QSizeF(size) / scale).toSize()), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new StyleArrowEngine(m_arrow, m_button); }
    QString key() const override { return QStringLiteral("vexo-style-arrow"); }
    bool isNull() override { return false; }

private:
    QStyle::PrimitiveElement m_arrow;
    QPointer<QWidget> m_button;
};

} // namespace

MonthCalendar::MonthCalendar(QWidget* parent)
    : MonthCalendar(parent, IconThemeAside {})
{
}

// The icon theme is set aside from before the base calendar is built until this body has run.
MonthCalendar::MonthCalendar(QWidget* parent, const IconThemeAside&)
    : QCalendarWidget(parent)
{
    showStyleArrows();
    // The paging buttons show only arrows; assistive technology hears what they do.
    if (auto* previous = findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setAccessibleName(QStringLiteral("Previous month"));
    if (auto* next = findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(QStringLiteral("Next month"));
    if (auto* month = findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
        month->setAccessibleDescription(QStringLiteral("Month"));
    if (auto* yearButton = findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")))
        yearButton->setAccessibleDescription(QStringLiteral("Year"));
    if (auto* year = findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
        year->setAccessibleName(QStringLiteral("Year"));
}

void MonthCalendar::showStyleArrows()
{
    // Back is to the left, or to the right in a right-to-left layout.
    const bool rightToLeft = isRightToLeft();
    const std::pair<const char*, QStyle::PrimitiveElement> buttons[] = {
        { "qt_calendar_prevmonth",
            rightToLeft ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft },
        { "qt_calendar_nextmonth",
            rightToLeft ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight },
    };
    for (const auto& [name, arrow] : buttons)
        if (auto* button = findChild<QToolButton*>(QString::fromLatin1(name)))
            button->setIcon(QIcon(new StyleArrowEngine(arrow, button)));
}

void MonthCalendar::changeEvent(QEvent* event)
{
    QCalendarWidget::changeEvent(event);
    // The base calendar puts the icon theme's arrows back on these two changes.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::StyleChange)
        showStyleArrows();
}

void MonthCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    QCalendarWidget::paintCell(painter, rect, date);
    if (date != QDate::currentDate())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(128, 0, 0), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5));
    painter->restore();
}
