#include "calendar_page.h"

#include "lunar_month_view.h"

#include <QVBoxLayout>

namespace calendar {

using namespace Qt::StringLiterals;

CalendarPage::CalendarPage(QWidget *parent) : QWidget(parent), ChnCalendar1(new LunarMonthView(this))
{
    setObjectName(u"Tf_wannianli"_s);
    setWindowTitle(u"万年历"_s);
    QFont pageFont(u"宋体"_s);
    pageFont.setPixelSize(12);
    setFont(pageFont);
    ChnCalendar1->setObjectName(u"ChnCalendar1"_s);

    QFont dateFont(u"黑体"_s);
    dateFont.setPixelSize(12);
    dateFont.setBold(true);
    QFont cnFont(u"宋体"_s);
    cnFont.setPixelSize(12);
    ChnCalendar1->setShowTitle(true);
    ChnCalendar1->setShowWeekNum(false);
    ChnCalendar1->setShowFrame(true);
    ChnCalendar1->setShowWeekNumLine(true);
    ChnCalendar1->setHideSelection(false);
    ChnCalendar1->setFontDate(dateFont);
    ChnCalendar1->setFontCnDate(cnFont);
    ChnCalendar1->setCenter(false);
    ChnCalendar1->setAlphaBlend(50);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ChnCalendar1);
    resize(773, 486);
    FormCreate();
}

void CalendarPage::FormCreate()
{
    ChnCalendar1->setDateTime(QDateTime::currentDateTime());
}

} // namespace calendar
