// The month and year pop-up menus of the calendar title.
#include "lunar_month_view.h"

#include "updown.h"

#include <QLocale>
#include <QMenu>

namespace calendar {

using namespace Qt::StringLiterals;

namespace {

QAction *addNamed(QMenu *menu, const QString &text, const QString &name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

QAction *addSeparator(QMenu *menu, const QString &name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(name);
    return a;
}

} // namespace

void LunarMonthView::buildMenus()
{
    // Month names come from the Chinese locale whatever the system locale is.
    const QLocale chinese(QLocale::Chinese, QLocale::China);

    // 今日 is the default action of both menus and jumps to the current date and time.
    QAction *monthToday = addNamed(m_monthMenu, u"今日"_s, u"MenuMonth_ToDay"_s);
    m_monthMenu->setDefaultAction(monthToday);
    connect(monthToday, &QAction::triggered, this, [this] { setDateTime(now()); });
    addSeparator(m_monthMenu, u"MenuMonth_ToDay_"_s);
    for (int i = 0; i < 12; ++i) {
        QAction *a = addNamed(m_monthMenu, chinese.monthName(i + 1, QLocale::LongFormat),
                              u"MenuMonth_"_s + QString::number(i));
        // Action names count 0-11 while the month passed is i + 1. setPosition emits nothing, so
        // the up-down is set first and moveToMonth does the move.
        connect(a, &QAction::triggered, this, [this, i] {
            m_monthUpDown->setPosition(i + 1);
            moveToMonth(i + 1);
        });
    }

    QAction *yearToday = addNamed(m_yearMenu, u"今日"_s, u"MenuYear_ToDay"_s);
    m_yearMenu->setDefaultAction(yearToday);
    connect(yearToday, &QAction::triggered, this, [this] { setDateTime(now()); });
    addSeparator(m_yearMenu, u"MenuYear_ToDay_1"_s);

    // Each year action captures its own year by value for its slot.
    auto addYear = [this](QMenu *menu, int year) {
        QAction *a = addNamed(menu, QString::number(year), u"MenuYear_"_s + QString::number(year));
        connect(a, &QAction::triggered, this, [this, year] {
            m_yearUpDown->setPosition(year);
            moveToYear(year);
        });
    };

    QMenu *history = m_yearMenu->addMenu(u"历史日期"_s);
    history->menuAction()->setObjectName(u"MenuYear_History"_s);
    history->setObjectName(u"MenuYear_History"_s);
    // Nineteen century submenus, 0 to 1800, each with ten years in steps of 10: the 1800 submenu
    // holds 1810 to 1900.
    for (int c = 0; c <= 1800; c += 100) {
        QMenu *century = history->addMenu(QString::number(c));
        century->setObjectName(u"MenuYear_History_"_s + QString::number(c));
        // The submenu's action and the submenu share one object name.
        century->menuAction()->setObjectName(century->objectName());
        for (int y = c + 10; y <= c + 100; y += 10)
            addYear(century, y);
    }
    addSeparator(m_yearMenu, u"MenuYear_ToDay_2"_s);
    // Twenty decade submenus from 1900 to 2090, each with its ten years, for example 2090 to 2099.
    for (int decade = 1900; decade <= 2090; decade += 10) {
        QMenu *sub = m_yearMenu->addMenu(QString::number(decade));
        sub->setObjectName(u"MenuYear_Decade_"_s + QString::number(decade));
        sub->menuAction()->setObjectName(sub->objectName());
        for (int y = decade; y < decade + 10; ++y)
            addYear(sub, y);
    }
}

} // namespace calendar
