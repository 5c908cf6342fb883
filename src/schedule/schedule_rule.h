#pragma once

#include "store/class_letter.h"
#include "store/money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace schedule {

// How often a rule falls. Stored as one letter in s_schedule.q_unit.
enum class Unit : char16_t {
    Day = u'D',
    Week = u'W',  // on weekday `day` (1 Monday .. 7 Sunday)
    Month = u'M', // on day `day` of the month; 0 (月末) the last day
    Year = u'Y',  // on `month`/`day`; a day beyond the month's end is its last day
};

// The day of a month rule that means the last day of every month (月末).
constexpr int MonthEnd = 0;

// A repeating entry or a bill reminder: the entry it books and when it falls.
struct Rule
{
    qint64 id = 0;
    store::EntryClass entryClass = store::EntryClass::Expenditure;
    qint64 categoryId = 0;
    QVariant memberId;
    QVariant accountId;
    store::Money amount;
    QString note;

    Unit unit = Unit::Month;
    int day = 1;
    int month = 1;
    QDate start;
    QDate end;     // invalid: no end date
    int count = 0; // 0: no limit on the number of times

    bool paused = false;
    bool confirm = false;    // 提醒我确认: offered for confirmation instead of booked
    bool remindOnly = false; // a bill reminder: shown, never booked by itself
    int daysAhead = 0;       // a reminder shows this many days before its date

    int index = 0; // occurrences settled from the start (booked, skipped or let go)
    std::optional<qint64> loanId;

    // Plausible values: a category, a start date, a day and month that exist.
    bool isValid() const;
};

// The date of occurrence n (0 the first on or after the start), ignoring the end and
// the count; invalid for a rule that is not valid.
QDate occurrence(const Rule &rule, int n);
// Whether occurrence n lies within the end date and the count.
bool withinLimits(const Rule &rule, int n);
// The date of the next occurrence to settle, or invalid once the rule has ended.
QDate nextDate(const Rule &rule);
// The day the next occurrence is to be handled: its date, or for a reminder the
// days ahead before it; invalid once the rule has ended.
QDate dueDate(const Rule &rule);
// The index of the first occurrence after `day` (the rule's index stays where it is
// when that is already past `day`).
int indexAfter(const Rule &rule, const QDate &day);

// "每月 8 日", "每周三", "每年 02-29", "每天", with the end: "，到 2025-12-31" or "，共 12 次".
QString frequencyText(const Rule &rule);

// The day of a month, or its last day when the month is shorter (or day is MonthEnd).
QDate dayInMonth(int year, int month, int day);

} // namespace schedule
