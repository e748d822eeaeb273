// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/month_calendar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The circle around today's date.
const QColor kTodayCircle(128, 0, 0);

QFont titleFont(const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

// The title bar's height for a font: the bold title with room around it.
int titleHeight(const QFont& font)
{
    // Room around the text, with a floor of 20: a bold height of 16 gives 24, one of 10 gives 20.
    return std::max(QFontMetrics(titleFont(font)).height() + 8, 20);
}

} // namespace

// Opens on the month of the system's date, with that date selected. m_shown is kept at the first
// of a month: on the 17th, addDays(1 - 17) goes back 16 days. m_today stays invalid, so today()
// asks the system's clock until setToday gives a valid date.
MonthCalendar::MonthCalendar(QWidget* parent)
    : QWidget(parent)
    , m_shown(QDate::currentDate().addDays(1 - QDate::currentDate().day()))
    , m_selected(QDate::currentDate())
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("Calendar"));
    // The paging buttons show only arrows; assistive technology hears what they do.
    m_previous->setAccessibleName(QStringLiteral("Previous month"));
    m_next->setAccessibleName(QStringLiteral("Next month"));
    for (QToolButton* button : { m_previous, m_next }) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_previous, &QToolButton::clicked, this, &MonthCalendar::showPreviousMonth);
    connect(m_next, &QToolButton::clicked, this, &MonthCalendar::showNextMonth);
    // Must come before followDirectionAndPalette, which ends by placing the buttons from this
    // height.
    m_titleHeight = titleHeight(font());
    setAccessibleDescription(title());
    followDirectionAndPalette();
}

void MonthCalendar::setToday(QDate date)
{
    m_today = date;
    update();
}

void MonthCalendar::setSelectedDate(QDate date)
{
    if (!date.isValid())
        return;
    // Compared before m_selected is overwritten. Selecting the same date again still pages back to
    // its month, but sends no signal. The signal comes last, so that a slot finds the selection
    // and the shown month already in step.
    const bool changed = date != m_selected;
    m_selected = date;
    showMonth(date);
    update();
    if (changed)
        emit selectionChanged();
}

void MonthCalendar::setFirstDayOfWeek(Qt::DayOfWeek day)
{
    m_firstDay = day;
    update();
}

// Paging and selecting both change the month here, which keeps m_shown at the first of a month.
// Paging past the dates QDate can hold gives an invalid date and leaves the month as it was.
void MonthCalendar::showMonth(QDate anyDayOfIt)
{
    const QDate first(anyDayOfIt.year(), anyDayOfIt.month(), 1);
    if (!first.isValid() || first == m_shown)
        return;
    m_shown = first;
    setAccessibleDescription(title());
    update();
}

QString MonthCalendar::title() const
{
    // QString::number writes the year without the group separator a locale may put into numbers,
    // as in 2,027.
    return locale().standaloneMonthName(m_shown.month()) + QLatin1Char(' ')
        + QString::number(m_shown.year());
}

QDate MonthCalendar::firstShown() const
{
    // Row 0 begins with the week that holds the first of the month.
    const int offset = (m_shown.dayOfWeek() - m_firstDay + 7) % 7;
    // The offset runs from 0 to 6. A month that starts on a Wednesday (3) steps back 2 days when
    // weeks begin on Monday (1) and 3 when they begin on Sunday (7). Even 6 days and a month of 31
    // fill 37 of the 42 cells, so six rows hold the whole month.
    return m_shown.addDays(-offset);
}

QDate MonthCalendar::dateForCell(int row, int column) const
{
    return firstShown().addDays(row * kColumns + column);
}

int MonthCalendar::weekNumberOfRow(int row) const
{
    // The column of the row's Monday: 0 when weeks begin on Monday, (1 - 7 + 7) % 7 = 1 when they
    // begin on Sunday.
    const int toMonday = (Qt::Monday - m_firstDay + 7) % 7;
    return dateForCell(row, toMonday).weekNumber();
}

MonthCalendar::Metrics MonthCalendar::metrics() const
{
    const QFontMetrics text(font());
    const QFontMetrics bold(titleFont(font()));
    Metrics m;
    m.title = m_titleHeight;
    m.header = text.height() + 4;
    int dayName = 0;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        dayName = std::max(dayName,
            text.horizontalAdvance(locale().standaloneDayName(day, QLocale::NarrowFormat)));
    m.cellWidth = std::max(text.horizontalAdvance(QStringLiteral("00")), dayName) + 8;
    m.cellHeight = text.height() + 3;
    m.weekWidth = text.horizontalAdvance(QStringLiteral("00")) + 8;
    // All twelve month names are measured, in bold as the title is painted, so that paging from a
    // short name to a long one does not change the width asked for.
    const QString year = QString::number(m_shown.year());
    int month = 0;
    for (int i = 1; i <= 12; ++i)
        month = std::max(month,
            bold.horizontalAdvance(locale().standaloneMonthName(i) + QLatin1Char(' ') + year));
    m.titleWidth = month + 2 * m.title + 8;
    return m;
}

QSize MonthCalendar::minimumSizeHint() const
{
    const Metrics m = metrics();
    // The eight columns (the week numbers' and the seven days') share the width alike.
    const int columns = std::max(m.weekWidth, m.cellWidth) * (kColumns + 1);
    return { std::max(columns, m.titleWidth), m.title + m.header + kRows * m.cellHeight };
}

QSize MonthCalendar::sizeHint() const
{
    return minimumSizeHint();
}

int MonthCalendar::columnLeft(int column) const
{
    // Multiplying before dividing spreads the rounding over the columns: a width of 100 gives 0,
    // 12, 25, 37 and so on up to 100 for column 8, so neighbours meet without gaps.
    return width() * column / (kColumns + 1);
}

int MonthCalendar::columnX(int column) const
{
    // Column 0 holds the week numbers; right to left, the columns run from the right edge.
    return isRightToLeft() ? width() - columnLeft(column + 1) : columnLeft(column);
}

// Row 6 gives the widget's height, the bottom of the last week. With a title of 24 and a height of
// 164 the seven rows are 20 each: row -1 starts at 24, row 0 at 44.
int MonthCalendar::rowTop(int row) const
{
    // Row -1 is the day names', then the six weeks; the seven share what the title leaves.
    return m_titleHeight + (height() - m_titleHeight) * (row + 1) / (kRows + 1);
}

QRect MonthCalendar::cellRect(int row, int column) const
{
    const int x = columnX(column + 1);
    // Taken from the two edges and not from a fixed cell width, so that it follows their rounding;
    // columnX mirrors the same edges, so the width holds in both directions.
    const int w = columnLeft(column + 2) - columnLeft(column + 1);
    const int y = rowTop(row);
    return { x, y, w, rowTop(row + 1) - y };
}

void MonthCalendar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    const QDate circled = today();

    const QRect bar(0, 0, width(), m_titleHeight);
    painter.fillRect(bar, colours.color(QPalette::Highlight));
    painter.setFont(titleFont(font()));
    painter.setPen(colours.color(QPalette::HighlightedText));
    painter.drawText(bar, Qt::AlignCenter, title());

    painter.setFont(font());
    const QColor text = colours.color(QPalette::Text);
    const QColor otherMonth = colours.color(QPalette::Disabled, QPalette::Text);
    const QColor rule = colours.color(QPalette::Mid);
    const int headerTop = rowTop(-1);
    const int gridTop = rowTop(0);

    painter.setPen(text);
    for (int column = 0; column < kColumns; ++column) {
        // Qt counts the days from Monday 1 to Sunday 7. In a week from Sunday, column 0 gives (7 -
        // 1 + 0) % 7 + 1 = 7 and column 1 gives 1.
        const int day = (m_firstDay - 1 + column) % 7 + 1;
        QRect cell = cellRect(0, column);
        cell.moveTop(headerTop);
        cell.setHeight(gridTop - headerTop);
        painter.drawText(
            cell, Qt::AlignCenter, locale().standaloneDayName(day, QLocale::NarrowFormat));
    }
    const int weekX = columnX(0);
    const int weekW = columnLeft(1);
    for (int row = 0; row < kRows; ++row) {
        const QRect cell(weekX, rowTop(row), weekW, rowTop(row + 1) - rowTop(row));
        painter.drawText(cell, Qt::AlignCenter, QString::number(weekNumberOfRow(row)));
    }
    // The rules under the day names and beside the week numbers.
    painter.setPen(rule);
    const int daysLeft = isRightToLeft() ? 0 : weekW;
    painter.drawLine(daysLeft, gridTop - 1, daysLeft + width() - weekW - 1, gridTop - 1);
    const int ruleX = isRightToLeft() ? width() - weekW : weekW - 1;
    painter.drawLine(ruleX, gridTop, ruleX, height() - 1);

    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const QDate date = dateForCell(row, column);
            const QRect cell = cellRect(row, column);
            // The month number is enough: 42 days in a row cannot reach the same month of another
            // year.
            QColor ink = date.month() == m_shown.month() ? text : otherMonth;
            // The highlight is filled before the number and the circle are drawn; later it would
            // cover both.
            if (date == m_selected) {
                painter.fillRect(cell, colours.color(QPalette::Highlight));
                ink = colours.color(QPalette::HighlightedText);
            }
            painter.setPen(ink);
            painter.drawText(cell, Qt::AlignCenter, QString::number(date.day()));
            if (date == circled) {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(QPen(kTodayCircle, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5));
                painter.restore();
            }
        }
}

void MonthCalendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void MonthCalendar::placeButtons()
{
    const int side = m_titleHeight - 4;
    // Back is at the start of the reading direction.
    const QRect start(2, 2, side, side);
    const QRect end(width() - 2 - side, 2, side, side);
    m_previous->setGeometry(isRightToLeft() ? end : start);
    m_next->setGeometry(isRightToLeft() ? start : end);
}

void MonthCalendar::followDirectionAndPalette()
{
    // Back points against the reading direction.
    m_previous->setArrowType(isRightToLeft() ? Qt::RightArrow : Qt::LeftArrow);
    m_next->setArrowType(isRightToLeft() ? Qt::LeftArrow : Qt::RightArrow);
    // The arrows stand on the title bar, in the colour of its text; styles draw arrows in one of
    // the three text colours.
    for (QToolButton* button : { m_previous, m_next }) {
        QPalette colours = palette();
        for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            for (const auto role : { QPalette::ButtonText, QPalette::WindowText, QPalette::Text })
                colours.setColor(group, role, palette().color(group, QPalette::HighlightedText));
        // A colour set on a button no longer follows the calendar's palette, so changeEvent has to
        // run this again after a palette change.
        button->setPalette(colours);
    }
    placeButtons();
}

void MonthCalendar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            if (cellRect(row, column).contains(at)) {
                setSelectedDate(dateForCell(row, column));
                return;
            }
}

void MonthCalendar::wheelEvent(QWheelEvent* event)
{
    // One month for an event, whatever the size of its delta; turning the wheel up goes back. A
    // purely sideways scroll has y 0 and turns no page.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        showPreviousMonth();
    else if (delta < 0)
        showNextMonth();
    event->accept();
}

void MonthCalendar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::LayoutDirectionChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        followDirectionAndPalette();
        break;
    case QEvent::FontChange:
    case QEvent::LocaleChange:
        // Refreshed first, since the rows, the size hints and the buttons are measured from it.
        // The buttons are placed here because a new font need not resize the widget.
        m_titleHeight = titleHeight(font());
        updateGeometry();
        placeButtons();
        setAccessibleDescription(title());
        break;
    default:
        break;
    }
}
