// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/clock_field.h"

#include <QApplication>
#include <QGlyphRun>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The nearest widget that paints a background of its own: what shows through the field's
// corners. The ones in between draw nothing there (the clock's panel draws only its bevel); a
// field that is a window of its own shows its own background there.
const QWidget* backdropOf(const QWidget* widget)
{
    const QWidget* backdrop = widget->isWindow() ? widget : widget->parentWidget();
    while (backdrop && !backdrop->autoFillBackground() && !backdrop->isWindow())
        backdrop = backdrop->parentWidget();
    return backdrop;
}

// The application's own style, but the field's panel is copied from a picture of it.
class PanelPictureStyle final : public QProxyStyle {
public:
    PanelPictureStyle()
        : QProxyStyle(QApplication::style()->name())
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_PanelLineEdit || !frame || !widget) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QWidget* backdrop = backdropOf(widget);
        const Picture key { option->rect.size(), painter->device()->devicePixelRatio(),
            option->state, option->palette.currentColorGroup(), option->palette,
            backdrop ? backdrop->palette().brush(backdrop->backgroundRole()) : QBrush(),
            backdrop ? widget->mapTo(backdrop, option->rect.topLeft()) : QPoint() };
        // A fractional screen scale puts the panel's edges between device pixels, where a copy
        // would not land on the same pixels as a drawing: there the panel is drawn each time.
        if (key.ratio != std::floor(key.ratio)) {
            drawPanel(key, option, painter, widget);
            return;
        }
        if (!(key == m_key) || m_picture.isNull()) {
            m_picture = QPixmap(key.size * key.ratio);
            m_picture.setDevicePixelRatio(key.ratio);
            QPainter picturePainter(&m_picture);
            QStyleOptionFrame atOrigin(*frame);
            atOrigin.rect.moveTopLeft(QPoint());
            drawPanel(key, &atOrigin, &picturePainter, widget);
            m_key = key;
        }
        painter->drawPixmap(option->rect.topLeft(), m_picture);
    }

private:
    struct Picture {
        QSize size;
        qreal ratio = 0;
        State state;
        QPalette::ColorGroup group = QPalette::NColorGroups;
        // Compared by its colours: a palette's cache key changes with each copy whose current
        // colour group is set, as every style option's is.
        QPalette palette;
        QBrush backdrop;
        QPoint offset;
        bool operator==(const Picture&) const = default;
    };

    // What lies behind the field, then the panel over it: the whole rectangle is covered.
    void drawPanel(const Picture& key, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const
    {
        if (key.backdrop.style() != Qt::NoBrush) {
            painter->save();
            painter->setBrushOrigin(option->rect.topLeft() - key.offset);
            // On a fractional scale the field's last device pixels lie partly outside its
            // rectangle; the paint is clipped to the field, so a pixel more on each side reaches
            // them, and no edge of the panel is ever drawn over the last one.
            painter->fillRect(option->rect.adjusted(-1, -1, 1, 1), key.backdrop);
            painter->restore();
        }
        QProxyStyle::drawPrimitive(PE_PanelLineEdit, option, painter, widget);
    }

    mutable Picture m_key;
    mutable QPixmap m_picture;
};

// The glyphs and their places as the font lays a text out on one line.
std::pair<QList<quint32>, QList<QPointF>> laidOut(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::pair<QList<quint32>, QList<QPointF>> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        glyphs.first += run.glyphIndexes();
        glyphs.second += run.positions();
    }
    return glyphs;
}

} // namespace

ClockField::ClockField(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    auto* style = new PanelPictureStyle;
    style->setParent(this);
    setStyle(style);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QFont ClockField::parentFont() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font(this);
}

void ClockField::setTime(const QString& text)
{
    const bool unshaped = drawnAlikeUnshaped(text);
    if (unshaped != m_unshaped) {
        m_unshaped = unshaped;
        // Only the strategy is the field's own; the face and size follow the window's.
        QFont strategy;
        if (unshaped)
            strategy.setStyleStrategy(
                QFont::StyleStrategy(parentFont().styleStrategy() | QFont::PreferNoShaping));
        setFont(strategy);
    }
    setText(text);
}

bool ClockField::drawnAlikeUnshaped(const QString& text)
{
    // The clock's texts differ in their digits from second to second: all ten are checked at
    // once, so that what is known holds for every time of the same format.
    QString characters = text + QStringLiteral("0123456789");
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    if (const auto known = m_alike.constFind(characters); known != m_alike.constEnd())
        return *known;
    // The shaper differs from the font's own advances by pairs (kerning) and by substitutions
    // (ligatures): a text that holds every ordered pair of the characters shows both.
    QString pairs;
    for (QChar first : characters)
        for (QChar second : characters) {
            pairs += first;
            pairs += second;
        }
    const QFont shaped = parentFont();
    QFont unshaped = shaped;
    unshaped.setStyleStrategy(
        QFont::StyleStrategy(shaped.styleStrategy() | QFont::PreferNoShaping));
    const bool alike = laidOut(pairs, shaped) == laidOut(pairs, unshaped);
    m_alike.insert(characters, alike);
    return alike;
}

void ClockField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // What the window's font draws alike is asked again, of the new font.
    if (event->type() == QEvent::FontChange)
        m_alike.clear();
}
