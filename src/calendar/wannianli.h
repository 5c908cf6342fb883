#pragma once

#include <QWidget>

namespace calendar {

class TChnCalendar;

// The perpetual-calendar page: one month view filling the page.
class Tf_wannianli : public QWidget
{
    Q_OBJECT

public:
    explicit Tf_wannianli(QWidget *parent = nullptr);

    TChnCalendar *calendar() const { return ChnCalendar1; }

private:
    void FormCreate();

    TChnCalendar *ChnCalendar1;
};

} // namespace calendar
