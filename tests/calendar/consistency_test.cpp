// Every day of 1901-2100, beyond the sample: the lunar calendar must run without gaps,
// and must agree with ICU's Chinese calendar except in the months where ICU's coarser
// astronomy is known to put a new moon or a leap month on another day.
#include "calendar/chinese_date.h"
#include "qt_printers.h"

#include <QDate>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace calendar;

namespace {

// The full sweep covers 1901-01-01 to 2100-12-31; LunarDateRange shows 2100-12-31 is the last day
// lunarDate accepts.
const QDate kFirst(1901, 1, 1);
const QDate kLast(2100, 12, 31);

// Wraps lunarDate. A date it rejects adds a non-fatal failure tagged with its Julian day, and the
// LunarDate is returned as default-constructed.
LunarDate lunarOf(const QDate &d)
{
    LunarDate l;
    EXPECT_TRUE(lunarDate(d.year(), d.month(), d.day(), &l)) << d.toJulianDay();
    return l;
}

// Each next day must either advance the day by one within the same month, leap flag and year, or
// start a new month at day 1. The count of month starts must come near the number of lunar months
// in 200 years.
TEST(CalendarDays, LunarMonthsRunWithoutGaps)
{
    LunarDate prev = lunarOf(kFirst);
    int monthLength = 0;
    bool firstMonth = true;
    for (QDate d = kFirst.addDays(1); d <= kLast; d = d.addDays(1)) {
        const LunarDate cur = lunarOf(d);
        const std::string at = d.toString(Qt::ISODate).toStdString();
        if (cur.day == prev.day + 1) {
            ASSERT_EQ(cur.month, prev.month) << at;
            ASSERT_EQ(cur.leap, prev.leap) << at;
            ASSERT_EQ(cur.year, prev.year) << at;
        } else {
            ASSERT_EQ(cur.day, 1) << at;
            // The first boundary met is exempt from the 29-or-30 check; every later month must end
            // on day 29 or 30.
            if (!firstMonth) {
                ASSERT_TRUE(prev.day == 29 || prev.day == 30) << at;
            }
            firstMonth = false;
            // A leap month repeats the number of the ordinary month just before it, so two leap
            // months never follow each other. Otherwise the number advances, and prev.month % 12 +
            // 1 turns 12 into 1.
            if (cur.leap) {
                ASSERT_EQ(cur.month, prev.month) << at;
                ASSERT_FALSE(prev.leap) << at;
            } else {
                ASSERT_EQ(cur.month, prev.month % 12 + 1) << at;
            }
            // The lunar year goes up by one only when an ordinary month 1 begins; a leap month 1
            // keeps the year.
            ASSERT_EQ(cur.year, cur.month == 1 && !cur.leap ? prev.year + 1 : prev.year) << at;
            ++monthLength;
        }
        prev = cur;
    }
    // 200 years hold about 2474 lunar months.
    EXPECT_NEAR(monthLength, 2474, 2);
}

// The year's stem-branch index may change only on the day of term 2 of that Gregorian year
// (2024-02-04 in the moments test), and then by exactly one step mod 60, so 59 goes to 0.
TEST(CalendarDays, YearStemBranchChangesOnlyAtTheStartOfSpring)
{
    int prev = yearStemBranchIndex(1901, 1, 1);
    for (QDate d = kFirst.addDays(1); d <= kLast; d = d.addDays(1)) {
        const int cur = yearStemBranchIndex(d.year(), d.month(), d.day());
        const TermMoment springStart = solarTermMoment(d.year(), 2);
        const bool isSpringStart = springStart.month == d.month() && springStart.day == d.day();
        ASSERT_EQ(cur, isSpringStart ? (prev + 1) % 60 : prev)
            << d.toString(Qt::ISODate).toStdString();
        prev = cur;
    }
}

// ICU runs in UTC, so each date maps to its own UTC midnight. The test records only the first day
// of each run of disagreeing days and compares the whole list, so a new disagreement and a
// vanished one both fail.
TEST(CalendarDays, AgreesWithIcuOutsideKnownMonths)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> icuCal(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone("UTC"), icu::Locale("zh_CN@calendar=chinese"), status));
    ASSERT_TRUE(U_SUCCESS(status));

    // First day of each run of days on which ICU differs.
    const std::vector<QDate> expected = {
        {1917, 3, 23}, {1922, 6, 25}, {1954, 2, 3}, {1955, 2, 22}, {1987, 7, 26}, {1999, 1, 17},
        {2012, 8, 17}, {2018, 11, 7}, {2027, 2, 6}, {2030, 2, 2},  {2070, 3, 12},
    };
    std::vector<QDate> runs;
    bool inRun = false;
    for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) {
        // Julian day 2440588 is 1970-01-01, ICU's time origin; days times 86400000 ms give UTC
        // midnight. For example, 1970-01-02 is day 2440589, which gives 86400000.
        icuCal->setTime(static_cast<UDate>(d.toJulianDay() - 2440588) * 86400000.0, status);
        // Moves ICU's extended year onto the year numbering of LunarDate.year, so the two can be
        // compared field by field.
        const int y = icuCal->get(UCAL_EXTENDED_YEAR, status) - 2637;
        // ICU counts months from 0 and reports leap months through UCAL_IS_LEAP_MONTH, so month
        // plus the flag matches LunarDate's month and leap.
        const int m = icuCal->get(UCAL_MONTH, status) + 1;
        const int day = icuCal->get(UCAL_DATE, status);
        const bool leap = icuCal->get(UCAL_IS_LEAP_MONTH, status) != 0;
        ASSERT_TRUE(U_SUCCESS(status));
        const LunarDate ours = lunarOf(d);
        const bool same = ours.year == y && ours.month == m && ours.day == day && ours.leap == leap;
        if (!same && !inRun)
            runs.push_back(d);
        // A run ends on the first agreeing day, so a later disagreement starts a new entry.
        inRun = !same;
    }
    EXPECT_EQ(runs, expected);
}

// Accepted dates run from -849-01-01 to 2100-12-31. Dates outside that span, and impossible dates
// such as 30 February, return false.
TEST(CalendarDays, LunarDateRange)
{
    LunarDate l;
    EXPECT_TRUE(lunarDate(2100, 12, 31, &l));
    EXPECT_TRUE(lunarDate(-849, 1, 1, &l));
    EXPECT_TRUE(lunarDate(1, 1, 1, &l));
    EXPECT_FALSE(lunarDate(2101, 1, 1, &l));
    EXPECT_FALSE(lunarDate(-850, 12, 31, &l));
    EXPECT_FALSE(lunarDate(2000, 2, 30, &l));
}

} // namespace

namespace {

TEST(CalendarDays, SolarTermMomentsInBeijingTime)
{
    // Published moments, to the minute; ours are cut to the minute, so one less may show.
    const struct
    {
        int year, term, month, day, hour, minute;
    } cases[] = {
        {2024, 2, 2, 4, 16, 27},   {2024, 5, 3, 20, 11, 6},    {2024, 11, 6, 21, 4, 51},
        {2024, 17, 9, 22, 20, 44}, {2024, 23, 12, 21, 17, 21}, {2023, 23, 12, 22, 11, 27},
    };
    for (const auto &c : cases) {
        const TermMoment t = solarTermMoment(c.year, c.term);
        EXPECT_EQ(t.month, c.month) << c.year << '/' << c.term;
        EXPECT_EQ(t.day, c.day) << c.year << '/' << c.term;
        // Both times are reduced to minutes of the day. Truncation can only make the computed
        // moment equal to the published one or one minute earlier.
        const int diff = (c.hour * 60 + c.minute) - (t.hour * 60 + t.minute);
        EXPECT_TRUE(diff == 0 || diff == 1)
            << c.year << '/' << c.term << ": " << t.hour << ':' << t.minute;
    }
}

} // namespace
