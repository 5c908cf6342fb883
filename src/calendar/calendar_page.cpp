/*
 * Builds the perpetual-calendar page: a 12-pixel 宋体 page font, and one LunarMonthView filling the
 * page without margins. The view shows its title and frame, hides week numbers, and draws bold 黑体
 * day numbers and 宋体 lunar text. It is set to the system's current date and time when the page is
 * constructed.
 */
#include "calendar_page.h"

#include "lunar_month_view.h"

#include <QVBoxLayout>

namespace calendar {

using namespace Qt::StringLiterals;

CalendarPage::CalendarPage(QWidget *parent) : QWidget(parent), m_view(new LunarMonthView(this))
{
    setObjectName(u"Tf_wannianli"_s);
    setWindowTitle(u"万年历"_s);
    QFont pageFont(u"宋体"_s);
    pageFont.setPixelSize(12);
    setFont(pageFont);
    m_view->setObjectName(u"ChnCalendar1"_s);

    QFont dayNumberFont(u"黑体"_s);
    dayNumberFont.setPixelSize(12);
    dayNumberFont.setBold(true);
    QFont lunarFont(u"宋体"_s);
    lunarFont.setPixelSize(12);
    m_view->setShowTitle(true);
    m_view->setShowWeekNumbers(false);
    m_view->setShowFrame(true);
    m_view->setShowWeekNumberLine(true);
    m_view->setHideSelection(false);
    m_view->setDayNumberFont(dayNumberFont);
    m_view->setLunarTextFont(lunarFont);
    m_view->setCenterPicture(false);
    m_view->setPictureOpacity(50);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(773, 486);
    showToday();
}

void CalendarPage::showToday()
{
    m_view->setDateTime(QDateTime::currentDateTime());
}

} // namespace calendar
