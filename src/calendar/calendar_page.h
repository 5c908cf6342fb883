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

    LunarMonthView *calendar() const { return ChnCalendar1; }

private:
    void FormCreate();

    LunarMonthView *ChnCalendar1;
};

} // namespace calendar
