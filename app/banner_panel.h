// SPDX-FileCopyrightText: 2027 The Vexo alarm developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QString>

// A panel whose caption is drawn centred inside its bevels; a caption wider than the inside is
// cut off equally at both sides.
class BannerPanel : public QFrame {
    Q_OBJECT
public:
    explicit BannerPanel(QWidget* parent = nullptr);

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // The whole message whose windows the caption shows: what assistive technology reads.
    const QString& message() const { return m_message; }
    void setMessage(const QString& message);
    // Tells assistive technology that an alarm has just put its message here.
    void announce();
    // Where the caption lies: the inside of the border and the two bevels.
    QRect captionArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QString m_message;
};
