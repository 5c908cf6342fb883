/*
 * Turns Gregorian dates into Chinese calendar facts. The lunar date comes from month runs in
 * lunar_tables; the other results are stem-branch indices for year, month and day, the zodiac
 * animal, the star sign, lunar day names and solar-term moments. The year and month pillars change
 * at solar terms read through termsOf, not at the lunar new year. Indices are reduced modulo 60 or
 * 12, so any integer maps into the cycles. Negative years are shifted up by one first, because the
 * year numbering has no year 0.
 */
#include "chinese_date.h"

#include "astro.h"
#include "lunar_tables.h"

#include <QDate>

#include <array>
#include <cmath>

namespace calendar {

using namespace detail;
using namespace Qt::StringLiterals;

namespace {

const char16_t *const kStems[]
    = {u"甲", u"乙", u"丙", u"丁", u"戊", u"己", u"庚", u"辛", u"壬", u"癸"};
const char16_t *const kBranches[]
    = {u"子", u"丑", u"寅", u"卯", u"辰", u"巳", u"午", u"未", u"申", u"酉", u"戌", u"亥"};
const char16_t *const kAnimals[]
    = {u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇", u"马", u"羊", u"猴", u"鸡", u"狗", u"猪"};
const char16_t *const kSigns[] = {u"白羊", u"金牛", u"双子", u"巨蟹", u"狮子", u"处女",
                                  u"天秤", u"天蝎", u"射手", u"摩羯", u"宝瓶", u"双鱼"};
const char16_t *const kTerms[]
    = {u"立春", u"雨水", u"惊蛰", u"春分", u"清明", u"谷雨", u"立夏", u"小满",
       u"芒种", u"夏至", u"小暑", u"大暑", u"立秋", u"处暑", u"白露", u"秋分",
       u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至", u"小寒", u"大寒"};

// Remainder in [0, n), e.g. mod(-3, 60) = 57, where % alone would give -3.
int mod(int a, int n)
{
    const int r = a % n;
    return r < 0 ? r + n : r;
}

bool inRange(int year, int month, int day)
{
    return year >= kFirstLunarYear && year <= kLastLunarYear && QDate(year, month, day).isValid();
}

} // namespace

// A date past the tables' years or not a real Gregorian date is refused before any table is read.
// A date on or after the run's end boundary start[count] belongs to the next year's run. The month
// is the last one starting on or before jd, and day counts from 1 at its start, e.g. jd = start[i]
// + 4 gives day 5.
bool lunarDate(int year, int month, int day, LunarDate *out)
{
    if (!inRange(year, month, day))
        return false;
    astro::clearVectorUpperState();
    const int jd = julianDayOf(year, month, day);
    const SolarYearMonths *run = &monthsEndingIn(year);
    if (jd >= run->start[run->count])
        run = &monthsEndingIn(nextYear(year));
    for (int i = run->count - 1; i >= 0; --i) {
        if (jd >= run->start[i]) {
            out->year = run->lunarYear[i];
            out->month = run->number[i];
            out->day = jd - run->start[i] + 1;
            out->leap = run->leap[i];
            return true;
        }
    }
    return false;
}

int yearStemBranchIndex(int year, int month, int day)
{
    const int jd = julianDayOf(year, month, day);
    // The term day[2] marks where the year pillar changes; dates before it count with the previous
    // year.
    int y = jd < termsOf(year).day[2] ? previousYear(year) : year;
    if (y < 0)
        ++y; // astronomical numbering keeps the cycle unbroken across 1 BC / AD 1
    // Index 0 when y − 4 is a multiple of 60, e.g. y = 1984 gives mod(1980, 60) = 0, 甲子.
    return mod(y - 4, 60);
}

int monthStemBranchIndex(int year, int month, int day)
{
    const int jd = julianDayOf(year, month, day);
    const int y = year < 0 ? year + 1 : year;
    // Months are counted continuously across years, and a date before the term day[2·month − 2]
    // belongs to the previous pillar month. For example, 10 March 2024 with that term already
    // passed gives n = 24290 and mod(24303, 60) = 3.
    int n = y * 12 + (month - 1);
    if (jd < termsOf(year).day[2 * month - 2])
        --n;
    return mod(n + 13, 60);
}

int dayStemBranchIndex(int year, int month, int day)
{
    // E.g. 1 January 2000, Julian day 2451545: 2451594 mod 60 = 54, which stemBranchName gives as
    // 戊午.
    return mod(julianDayOf(year, month, day) + 49, 60);
}

QString stemBranchName(int index)
{
    index = mod(index, 60);
    // Stem and branch advance together: index 10 gives stem 10 % 10 = 0 and branch 10 % 12 = 10,
    // i.e. 甲戌.
    return QString::fromUtf16(kStems[index % 10]) + QString::fromUtf16(kBranches[index % 12]);
}

int lunarYearStemBranchIndex(int lunarYear)
{
    return mod((lunarYear < 0 ? lunarYear + 1 : lunarYear) - 4, 60);
}

int animalIndex(int lunarYear)
{
    return mod((lunarYear < 0 ? lunarYear + 1 : lunarYear) - 4, 12);
}

QString animalName(int index)
{
    return QString::fromUtf16(kAnimals[mod(index, 12)]);
}

// Days 1–10 take 初, 11–19 take 十 and 21–29 take 廿, with 二十 and 三十 written out; any day outside
// 1–30 gives an empty string.
QString lunarDayName(int day)
{
    static const char16_t *const digits[]
        = {u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十"};
    if (day < 1 || day > 30)
        return {};
    if (day <= 10)
        return u"初"_s + QString::fromUtf16(digits[day - 1]);
    if (day < 20)
        return u"十"_s + QString::fromUtf16(digits[day - 11]);
    if (day == 20)
        return u"二十"_s;
    if (day < 30)
        return u"廿"_s + QString::fromUtf16(digits[day - 21]);
    return u"三十"_s;
}

int starSignIndex(int month, int day)
{
    // First day of each sign, indexed by the Gregorian month in which it starts.
    static const int startDay[12] = {20, 19, 21, 20, 21, 22, 23, 23, 23, 24, 23, 22};
    static const int signOfMonth[12] = {10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const int m = mod(month - 1, 12);
    // Before the start day, the date belongs to the sign that began in the previous month. E.g. 1
    // March: m = 2 and 1 < 21, so the result is signOfMonth[1] = 11, 双鱼.
    return day >= startDay[m] ? signOfMonth[m] : signOfMonth[mod(m - 1, 12)];
}

QString starSignName(int index)
{
    return QString::fromUtf16(kSigns[mod(index, 12)]);
}

TermMoment solarTermMoment(int year, int term)
{
    // Julian days begin at noon, so adding 0.5 moves the boundary to midnight. The floor is then
    // the civil day and the fraction the time of day, e.g. a fraction of 0.75 is 1080 minutes,
    // 18:00.
    const double local = termsOf(year).localJd.at(term) + 0.5;
    const int jd = static_cast<int>(std::floor(local));
    const QDate date = QDate::fromJulianDay(jd);
    const int minutes = static_cast<int>(std::floor((local - jd) * 1440.0));
    return {date.month(), date.day(), minutes / 60, minutes % 60};
}

QString solarTermName(int indexFromSpringStart)
{
    return QString::fromUtf16(kTerms[mod(indexFromSpringStart, 24)]);
}

} // namespace calendar
