/*
 * Turns a rule's frequency into dates: occurrence gives the n-th date from the start, and the rest
 * build on it. withinLimits adds the end date and count, nextDate and dueDate apply them at the
 * rule's index, indexAfter finds the first index past a day, and frequencyText renders the rule
 * for the list.
 */
#include "schedule_rule.h"

#include <QLocale>

namespace schedule {

QDate dayInMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    const int last = first.daysInMonth();
    // Clamps to the month's end: day 31 in April gives April 30, and MonthEnd (0) gives the last
    // day.
    return QDate(year, month, day == MonthEnd || day > last ? last : day);
}

bool Rule::isValid() const
{
    if (categoryId <= 0 || !start.isValid())
        return false;
    switch (unit) {
    case Unit::Day:
        return true;
    case Unit::Week:
        return day >= 1 && day <= 7;
    case Unit::Month:
        return day >= 0 && day <= 31;
    case Unit::Year:
        // Checks against February of a leap year, so 02-29 is accepted and dayInMonth gives 02-28
        // in other years.
        return month >= 1 && month <= 12 && day >= 1 && day <= QDate(2000, month, 1).daysInMonth();
    }
    return false;
}

namespace {

// Months counted from year 0, so that an offset is plain addition.
int monthNumber(const QDate &d)
{
    return d.year() * 12 + d.month() - 1;
}

QDate monthly(int number, int day)
{
    return dayInMonth(number / 12, number % 12 + 1, day);
}

} // namespace

QDate occurrence(const Rule &rule, int n)
{
    if (!rule.isValid() || n < 0)
        return {};
    const QDate &start = rule.start;
    switch (rule.unit) {
    case Unit::Day:
        return start.addDays(n);
    case Unit::Week:
        // Days to the first wanted weekday on or after the start: a Wednesday start (3) for a
        // Monday rule (1) gives (1 - 3 + 7) % 7 = 5, then 7 days per n.
        return start.addDays((rule.day - start.dayOfWeek() + 7) % 7 + qint64(n) * 7);
    case Unit::Month: {
        const int first = monthNumber(start);
        // When this month's day falls before the start, occurrence 0 is next month: start
        // 2024-03-15 with day 10 gives 2024-04-10.
        const int skip = monthly(first, rule.day) < start ? 1 : 0;
        return monthly(first + skip + n, rule.day);
    }
    case Unit::Year: {
        const int skip = dayInMonth(start.year(), rule.month, rule.day) < start ? 1 : 0;
        return dayInMonth(start.year() + skip + n, rule.month, rule.day);
    }
    }
    return {};
}

bool withinLimits(const Rule &rule, int n)
{
    // A count of 12 allows n 0 to 11.
    if (rule.count > 0 && n >= rule.count)
        return false;
    const QDate date = occurrence(rule, n);
    return date.isValid() && (!rule.end.isValid() || date <= rule.end);
}

QDate nextDate(const Rule &rule)
{
    return withinLimits(rule, rule.index) ? occurrence(rule, rule.index) : QDate();
}

QDate dueDate(const Rule &rule)
{
    const QDate next = nextDate(rule);
    // A reminder 3 days ahead with next date 05-10 is due on 05-07.
    return next.isValid() && rule.remindOnly ? next.addDays(-rule.daysAhead) : next;
}

int indexAfter(const Rule &rule, const QDate &day)
{
    int n = rule.index;
    if (!day.isValid())
        return n;
    // Jump close for a long gap, then step: occurrences are at least a day apart.
    while (true) {
        const QDate date = occurrence(rule, n);
        if (!date.isValid() || date > day)
            return n;
        if (rule.count > 0 && n >= rule.count)
            return n;
        // Dividing by 31 or 366 never overshoots `day`: daily from 01-01 toward 01-10 jumps to n
        // 9, then steps once to 01-11 and returns 10.
        const qint64 gap = date.daysTo(day);
        int step = 1;
        switch (rule.unit) {
        case Unit::Day:
            step = int(gap);
            break;
        case Unit::Week:
            step = int(gap / 7);
            break;
        case Unit::Month:
            step = int(gap / 31);
            break;
        case Unit::Year:
            step = int(gap / 366);
            break;
        }
        n += std::max(step, 1);
    }
}

QString frequencyText(const Rule &rule)
{
    static const char16_t *const Weekdays[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};
    QString text;
    switch (rule.unit) {
    case Unit::Day:
        text = QStringLiteral("每天");
        break;
    case Unit::Week:
        // Maps 1 (Monday) to index 0 and 7 (Sunday) to index 6.
        text = QStringLiteral("每周") + QString::fromUtf16(Weekdays[(rule.day + 6) % 7]);
        break;
    case Unit::Month:
        text = rule.day == MonthEnd ? QStringLiteral("每月月末")
                                    : QStringLiteral("每月 %1 日").arg(rule.day);
        break;
    case Unit::Year:
        text = QStringLiteral("每年 %1-%2")
                   .arg(rule.month, 2, 10, QLatin1Char('0'))
                   .arg(rule.day, 2, 10, QLatin1Char('0'));
        break;
    }
    // When both are set, the end date is shown and the count is not.
    if (rule.end.isValid())
        text += QStringLiteral("，到 ") + rule.end.toString(QStringLiteral("yyyy-MM-dd"));
    else if (rule.count > 0)
        text += QStringLiteral("，共 %1 次").arg(rule.count);
    if (rule.remindOnly && rule.daysAhead > 0)
        text += QStringLiteral("，提前 %1 天").arg(rule.daysAhead);
    return text;
}

} // namespace schedule
