#pragma once

#include <QCalendarWidget>

// A month calendar that circles today's date while its month is shown.
class MonthCalendar final : public QCalendarWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget* parent = nullptr);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};
