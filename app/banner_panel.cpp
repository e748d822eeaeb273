// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/banner_panel.h"

#include <QAccessible>
#include <QPainter>

namespace {
// A sunken single border, then a raised outer and a raised inner bevel, 1 px each.
constexpr int kEdge = 3;
} // namespace

BannerPanel::BannerPanel(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
}

void BannerPanel::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update(captionArea());
}

void BannerPanel::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void BannerPanel::announce()
{
    // A notification that shows is what screen readers speak whatever has the focus; the panel
    // is always on screen, so it tells them it shows afresh.
    QAccessibleEvent event(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

QRect BannerPanel::captionArea() const
{
    return rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
}

void BannerPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const QColor dark = pal.color(QPalette::Dark);
    const QColor shadow = pal.color(QPalette::Shadow);
    const QColor light = pal.color(QPalette::Light);
    const QColor mid = pal.color(QPalette::Midlight);

    // QRect's right() and bottom() are the last pixel column and row: the outermost lines lie on
    // them, and each bevel steps in by one.
    QRect r = rect();
    auto bevel = [&](const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        r.adjust(1, 1, -1, -1);
    };
    bevel(shadow, light); // sunken border
    bevel(mid, dark); // raised outer bevel
    bevel(light, dark); // raised inner bevel

    const QRect area = captionArea();
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(pal.color(QPalette::WindowText));
    // Centred even when wider than the area: the overflow is clipped equally at both sides.
    const int width = painter.fontMetrics().horizontalAdvance(m_caption);
    const QRect textRect(
        area.left() + (area.width() - width) / 2, area.top(), width, area.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_caption);
}
