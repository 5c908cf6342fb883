/*
 * Turns one Gregorian date into the lunar, stem-branch, animal, era, term, holiday and star-sign
 * texts that ChineseDayTexts exposes as properties. setDateTime calls lunarDate once. It
 * recomputes the year texts only when the lunar year differs from the cached one, and the month
 * texts only when the lunar month key differs. The day texts are recomputed on every call. The
 * static helpers keep no state and need only a date, or a lunar month and day.
 */
#include "chinese_day_texts.h"

#include "chinese_date.h"
#include "era_table.h"

namespace calendar {

using namespace Qt::StringLiterals;

namespace {

const char16_t *const kMonthWords[]
    = {u"正", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u"冬", u"腊"};

// n-th weekday (Qt: 7 = Sunday, 4 = Thursday) of the month.
bool isNthWeekday(const QDate &date, int weekday, int n)
{
    // Days 1-7 give 0 and so the first such weekday, and days 8-14 give the second; e.g. a Sunday
    // on 12 May counts as the second Sunday.
    return date.dayOfWeek() == weekday && (date.day() - 1) / 7 == n - 1;
}

} // namespace

ChineseDayTexts::ChineseDayTexts(QObject *parent) : QObject(parent) { }

QString ChineseDayTexts::lunarMonthName(int month, bool leap)
{
    if (month < 1 || month > 12)
        return {};
    const QString word = QString::fromUtf16(kMonthWords[month - 1]);
    // Month 4 gives "四月", leap month 4 gives "闰四" with no "月", and month 11 gives "冬月".
    return leap ? u"闰"_s + word : word + u"月"_s;
}

QString ChineseDayTexts::solarHolidayOf(const QDate &date)
{
    struct Rule
    {
        int month;
        int day;     // 0: the n-th weekday below
        int weekday; // Qt day of week
        int n;
        const char16_t *text;
    };
    static const Rule rules[] = {
        {1, 1, 0, 0, u"元旦节"},  {2, 14, 0, 0, u"情人节"}, {3, 8, 0, 0, u"妇女节"},
        {4, 1, 0, 0, u"愚人节"},  {5, 1, 0, 0, u"劳动节"},  {5, 4, 0, 0, u"青年节"},
        {5, 0, 7, 2, u"母亲节"},  {6, 1, 0, 0, u"儿童节"},  {6, 0, 7, 3, u"父亲节"},
        {7, 1, 0, 0, u"建党节"},  {8, 1, 0, 0, u"建军节"},  {9, 10, 0, 0, u"教师节"},
        {10, 1, 0, 0, u"国庆节"}, {10, 6, 0, 0, u"老人节"}, {10, 31, 0, 0, u"万圣节"},
        {11, 8, 0, 0, u"记者日"}, {11, 0, 4, 4, u"感恩节"}, {12, 25, 0, 0, u"圣诞节"},
    };
    QString text;
    // Every rule of the month is checked, and a later hit overwrites an earlier one.
    for (const Rule &r : rules) {
        if (r.month != date.month())
            continue;
        const bool hit = r.day ? date.day() == r.day : isNthWeekday(date, r.weekday, r.n);
        if (hit)
            text = QString::fromUtf16(r.text);
    }
    return text;
}

QString ChineseDayTexts::lunarHolidayOf(int lunarMonth, int lunarDay, const QDate &date)
{
    switch (lunarDay) {
    case 1:
        return lunarMonth == 1 ? u"春节"_s : QString();
    case 5:
        return lunarMonth == 5 ? u"端午节"_s : QString();
    case 7:
        return lunarMonth == 7 ? u"七夕节"_s : QString();
    case 8:
        return lunarMonth == 12 ? u"腊八节"_s : QString();
    case 9:
        return lunarMonth == 9 ? u"重阳节"_s : QString();
    case 15:
        if (lunarMonth == 1)
            return u"元宵节"_s;
        return lunarMonth == 8 ? u"中秋节"_s : QString();
    default:
        break;
    }
    // 除夕 may be lunar day 29 or 30, so it is found by asking whether the next Gregorian day is
    // lunar 1/1 rather than by its day number.
    if (lunarMonth == 12) {
        const QDate next = date.addDays(1);
        LunarDate l;
        if (lunarDate(next.year(), next.month(), next.day(), &l) && l.month == 1 && l.day == 1)
            return u"除夕"_s;
    }
    return {};
}

QString ChineseDayTexts::solarTermOf(const QDate &date)
{
    const int m = date.month();
    // Counting from 小寒 = 0, Gregorian month m holds terms 2m-2 and 2m-1; e.g. June checks 10 (芒种)
    // and 11 (夏至).
    for (int k : {2 * m - 2, 2 * m - 1}) {
        const TermMoment t = solarTermMoment(date.year(), k);
        if (t.month == m && t.day == date.day())
            return solarTermName((k + 22) % 24);
    }
    return {};
}

void ChineseDayTexts::setDateTime(const QDateTime &value)
{
    // The value is stored even when it is invalid or outside the lunar range; the early return
    // then leaves the previous date's texts in place.
    m_dateTime = value;
    const QDate date = value.date();
    const int y = date.year(), m = date.month(), d = date.day();
    LunarDate lunar;
    if (!date.isValid() || !lunarDate(y, m, d, &lunar))
        return;

    const bool newYear = lunar.year != m_lastLunarYear;
    if (newYear) {
        m_lastLunarYear = lunar.year;
        m_lunarYear = QString::number(lunar.year);
        m_yearStemBranch = stemBranchName(lunarYearStemBranchIndex(lunar.year));
        m_yearAnimal = animalName(animalIndex(lunar.year));
        m_eraYear = eraText(y);
    }
    // A leap month is a month of its own, although it shares the number of the one before.
    const int monthKey = lunar.leap ? -lunar.month : lunar.month;
    // A new lunar year forces the month texts too, because the same month key recurs in the next
    // year.
    if (newYear || monthKey != m_lastLunarMonth) {
        m_lastLunarMonth = monthKey;
        m_lunarMonth = lunarMonthName(lunar.month, lunar.leap);
        m_monthStemBranch = stemBranchName(monthStemBranchIndex(y, m, d));
    }
    m_lunarDay = lunarDayName(lunar.day);
    m_dayStemBranch = stemBranchName(dayStemBranchIndex(y, m, d));
    m_starSign = starSignName(starSignIndex(m, d));
    m_solarHoliday = solarHolidayOf(date);
    m_lunarHoliday = lunarHolidayOf(lunar.month, lunar.day, date);
    m_solarTerm = solarTermOf(date);
}

} // namespace calendar
