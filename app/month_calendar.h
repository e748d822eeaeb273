#pragma once

#include <QCalendarWidget>

class IconThemeAside;

// A month calendar that circles today's date while its month is shown. Its paging buttons show
// the window style's own arrows, as the spin fields do, so building it reads no icon theme.
class MonthCalendar final : public QCalendarWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget* parent = nullptr);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    void changeEvent(QEvent* event) override;

private:
    MonthCalendar(QWidget* parent, const IconThemeAside&);
    void showStyleArrows();
};
