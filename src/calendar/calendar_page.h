#pragma once

#include <QWidget>

namespace calendar {

class LunarMonthView;

// The perpetual-calendar page: one month view filling the page.
class CalendarPage : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarPage(QWidget *parent = nullptr);

    LunarMonthView *calendar() const { return m_view; }

private:
    void showToday();

    LunarMonthView *m_view;
};

} // namespace calendar
