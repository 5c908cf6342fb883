/*
 * Checks the date arithmetic of a schedule rule with no book behind it. It covers where occurrence
 * n falls for day, week, month and year units, how end and count cut the series off, how far a
 * reminder's due date comes before its date, and how indexAfter jumps past a day. It also checks
 * that incomplete rules give invalid dates. nextDate reads the rule's stored index, so tests set
 * index before asking for it.
 */
#include "schedule/schedule_rule.h"

#include <gtest/gtest.h>

using namespace schedule;

namespace {

// Builds a bare rule with categoryId fixed at 1. Month is read only for Unit::Year, where day is
// the day within that month.
Rule make(Unit unit, int day, const QDate &start, int month = 1)
{
    Rule rule;
    rule.categoryId = 1;
    rule.unit = unit;
    rule.day = day;
    rule.month = month;
    rule.start = start;
    return rule;
}

struct DueCase
{
    const char *what;
    Rule rule;
    // occurrence(rule, n) must equal first[n] for every n listed.
    QList<QDate> first; // the first occurrences, in order
};

QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

} // namespace

// A month day past the month's length falls on the month's last day, but only for that month: 31
// gives 02-29 in 2024 and 31 again in March. A start after the day in its month moves the first
// date on: day 8 from 05-15 gives 06-08. For weeks, day is the Qt day of the week, 1 Monday to 7
// Sunday; 2024-05-15 is a Wednesday, so a day-3 rule starting then counts it as its first
// occurrence.
TEST(DueDates, FallOnTheRightDays)
{
    const DueCase cases[] = {
        {"31st in a leap year",
         make(Unit::Month, 31, d(2024, 1, 1)),
         {d(2024, 1, 31), d(2024, 2, 29), d(2024, 3, 31), d(2024, 4, 30)}},
        {"31st in a common year",
         make(Unit::Month, 31, d(2023, 1, 31)),
         {d(2023, 1, 31), d(2023, 2, 28), d(2023, 3, 31)}},
        {"30th keeps its day after February",
         make(Unit::Month, 30, d(2023, 2, 1)),
         {d(2023, 2, 28), d(2023, 3, 30), d(2023, 4, 30)}},
        {"月末",
         make(Unit::Month, MonthEnd, d(2023, 11, 15)),
         {d(2023, 11, 30), d(2023, 12, 31), d(2024, 1, 31), d(2024, 2, 29), d(2024, 3, 31)}},
        {"day already past in the start month",
         make(Unit::Month, 8, d(2024, 5, 15)),
         {d(2024, 6, 8), d(2024, 7, 8)}},
        {"over the year's end",
         make(Unit::Month, 15, d(2024, 11, 15)),
         {d(2024, 11, 15), d(2024, 12, 15), d(2025, 1, 15)}},
        {"year rule on 02-29",
         make(Unit::Year, 29, d(2024, 1, 1), 2),
         {d(2024, 2, 29), d(2025, 2, 28), d(2026, 2, 28), d(2027, 2, 28), d(2028, 2, 29)}},
        {"year rule already past",
         make(Unit::Year, 1, d(2024, 5, 2), 5),
         {d(2025, 5, 1), d(2026, 5, 1)}},
        {"weekly on Wednesday",
         make(Unit::Week, 3, d(2024, 5, 15)),
         {d(2024, 5, 15), d(2024, 5, 22), d(2024, 5, 29)}},
        {"weekly on Monday from a Thursday",
         make(Unit::Week, 1, d(2024, 5, 16)),
         {d(2024, 5, 20), d(2024, 5, 27)}},
        {"daily over a leap day",
         make(Unit::Day, 0, d(2024, 2, 28)),
         {d(2024, 2, 28), d(2024, 2, 29), d(2024, 3, 1)}},
    };
    for (const DueCase &c : cases) {
        for (int n = 0; n < c.first.size(); ++n)
            EXPECT_EQ(occurrence(c.rule, n), c.first.at(n)) << c.what << " #" << n;
    }
}

TEST(DueDates, EndAndCountEndTheRule)
{
    Rule rule = make(Unit::Month, 31, d(2024, 1, 1));
    rule.end = d(2024, 3, 30);
    // Index 1 is 02-29, within the end 03-30; index 2 would be 03-31, past it.
    EXPECT_TRUE(withinLimits(rule, 1));
    EXPECT_FALSE(withinLimits(rule, 2)); // 03-31 is past the end
    // nextDate gives occurrence(index) while it is within limits and an invalid date beyond them.
    rule.index = 2;
    EXPECT_FALSE(nextDate(rule).isValid());

    rule.end = {};
    // A count of 3 allows indexes 0 to 2; index 2 is 03-31 and index 3 has no date.
    rule.count = 3;
    rule.index = 2;
    EXPECT_EQ(nextDate(rule), d(2024, 3, 31));
    rule.index = 3;
    EXPECT_FALSE(nextDate(rule).isValid());
}

TEST(DueDates, AReminderIsDueItsDaysAhead)
{
    Rule rule = make(Unit::Month, 8, d(2024, 5, 1));
    rule.remindOnly = true;
    rule.daysAhead = 3;
    EXPECT_EQ(nextDate(rule), d(2024, 5, 8));
    // The due date is the next date minus daysAhead: 05-08 minus 3 days is 05-05.
    EXPECT_EQ(dueDate(rule), d(2024, 5, 5));
    EXPECT_EQ(frequencyText(rule), QStringLiteral("每月 8 日，提前 3 天"));
}

TEST(DueDates, IndexAfterSkipsEveryOccurrenceUpToTheDay)
{
    const struct
    {
        Rule rule;
        QDate day;
        QDate next;
    } cases[] = {
        {make(Unit::Day, 0, d(2023, 1, 1)), d(2024, 2, 5), d(2024, 2, 6)},
        {make(Unit::Week, 3, d(2023, 1, 1)), d(2024, 5, 15), d(2024, 5, 22)},
        {make(Unit::Month, MonthEnd, d(2020, 1, 1)), d(2024, 2, 28), d(2024, 2, 29)},
        {make(Unit::Year, 29, d(2020, 1, 1), 2), d(2025, 3, 1), d(2026, 2, 28)},
    };
    for (const auto &c : cases) {
        Rule rule = c.rule;
        // indexAfter gives the first index whose occurrence falls after day. For a month-end rule
        // and 2024-02-28, that is the index of 02-29, because 02-28 is not the end of a leap
        // February.
        rule.index = indexAfter(rule, c.day);
        EXPECT_EQ(nextDate(rule), c.next) << frequencyText(rule).toStdString();
        // The occurrence just before the new index is never after day, so nothing up to day is
        // left pending.
        EXPECT_EQ(occurrence(rule, rule.index - 1) <= c.day, true);
    }
}

TEST(DueDates, IncompleteRulesHaveNoDates)
{
    // Weekday 0, 30 February and a missing start each make the rule unable to give even its first
    // date.
    EXPECT_FALSE(occurrence(make(Unit::Week, 0, d(2024, 1, 1)), 0).isValid());
    EXPECT_FALSE(occurrence(make(Unit::Year, 30, d(2024, 1, 1), 2), 0).isValid());
    EXPECT_FALSE(occurrence(make(Unit::Month, 1, QDate()), 0).isValid());
}
