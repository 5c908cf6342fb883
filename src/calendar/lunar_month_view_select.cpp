// Selecting a date: the title, the information line and the cells of the month.
#include "lunar_month_view.h"

#include "lunar_month_view_grid.h"
#include "updown.h"

#include <QLabel>

namespace calendar {

using namespace Qt::StringLiterals;

void LunarMonthView::setDateTime(const QDateTime &value)
{
    const int year = value.date().year();
    // Invalid values, the value already shown and years outside the year up-down's range are
    // ignored.
    if (!value.isValid() || value == m_dateTime || year < m_yearUpDown->minimum()
        || year > m_yearUpDown->maximum())
        return;

    m_dateTime = value;
    const QDate date = value.date();
    m_yearUpDown->setPosition(date.year());
    m_monthUpDown->setPosition(date.month());

    // The lunar month and day of the selected date are read here, before fillMonth moves
    // m_dayTexts through every day of the month.
    m_dayTexts->setDate(date);
    m_lunarMonthText = m_dayTexts->lunarMonth();
    m_lunarDayText = m_dayTexts->lunarDay();
    m_lunarDateText = m_lunarMonthText + m_lunarDayText;

    m_yearLabel->setText(QString::number(date.year()));
    m_yearLabel->adjustSize();
    m_monthLabel->setText(QString::number(date.month()));
    // The last three cells are always valid. Cells 41 and 42 get their year texts here, and cell
    // 40 gets the star sign in fillMonth.
    for (int n : {40, 41, 42})
        m_cells[n].valid = true;
    m_cells[41].lowerText = m_dayTexts->yearStemBranch();
    m_cells[42].lowerText = m_dayTexts->yearAnimal() + u"年"_s;

    // Years before 1949 lead with the era year instead of an ISO date.
    const QString lead
        = date.year() < 1949 ? m_dayTexts->eraYear() : date.toString(u"yyyy-MM-dd"_s);
    m_infoLabel->setText(lead + u" 农历"_s + m_lunarDateText);
    m_infoLabel->adjustSize();

    // If filling throws, the exception is swallowed and dateChanged is not emitted.
    try {
        fillMonth();
        rebuildBackground();
        m_grid->update();
        Q_EMIT dateChanged();
    } catch (...) {
        // A failure while filling the month leaves what was filled.
    }
}

void LunarMonthView::fillMonth()
{
    for (QString &w : m_weekNumbers)
        w.clear();
    // Resets only cells 1-37: a month of 31 days starting on Saturday ends in cell 7 + 31 - 1 =
    // 37. Cells whose n % 7 is 1 (Sunday) or 0 (Saturday) get red numbers.
    for (int n = 1; n <= 37; ++n) {
        DayCell &c = m_cells[n];
        c = DayCell();
        c.dayColor = (n % 7 == 1 || n % 7 == 0) ? QColor(255, 0, 0) : m_colors[DayNumber];
    }
    m_selectedCell = 0;

    const QDate selected = m_dateTime.date();
    const QDate first(selected.year(), selected.month(), 1);
    // dayOfWeek counts Monday 1 to Sunday 7, so Sunday 7 becomes 1, Monday 2 and Saturday 7.
    const int firstWeekday = first.dayOfWeek() % 7 + 1; // Sunday = 1
    int lastWeek = -1;
    int weekSlot = 0;
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QDate date(selected.year(), selected.month(), day);
        // A month starting on Wednesday (firstWeekday 5) puts day 1 in cell 5 and day 31 in cell
        // 35.
        const int n = firstWeekday + day - 1;
        DayCell &c = m_cells[n];
        m_dayTexts->setDate(date);

        // Each change of ISO week number fills the next week slot, up to slot 6.
        const int week = date.weekNumber();
        if (week != lastWeek && weekSlot < 6) {
            m_weekNumbers[++weekSlot] = QString::number(week);
            lastWeek = week;
        }

        c.day = day;
        c.dayText = QString::number(day);
        c.lunarMonth = m_dayTexts->lunarMonth();
        c.lunarDay = m_dayTexts->lunarDay();
        // The first day of a lunar month shows the month's name in red in place of the day.
        if (c.lunarDay == u"初一"_s) {
            c.lowerText = c.lunarMonth;
            c.lowerColor = QColor(255, 0, 0);
        } else {
            c.lowerText = c.lunarDay;
            c.lowerColor = m_colors[LunarText];
        }
        const std::pair<QString, ColorRole> overrides[] = {
            {m_dayTexts->solarHoliday(), SolarHoliday},
            {m_dayTexts->solarTerm(), SolarTerm},
            {m_dayTexts->lunarHoliday(), LunarHoliday},
        };
        // Later entries win: a lunar holiday beats a solar term, which beats a solar holiday.
        for (const auto &[text, role] : overrides) {
            if (!text.isEmpty()) {
                c.lowerText = text;
                c.lowerColor = m_colors[role];
            }
        }

        // The selected day records its cell number and puts its star sign in cell 40.
        if (day == selected.day()) {
            c.selected = true;
            m_cells[40].lowerText = m_dayTexts->starSign();
            m_selectedCell = n;
        }
        c.valid = true;
    }
}

} // namespace calendar
