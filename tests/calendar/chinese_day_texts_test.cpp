// Day texts of ChineseDayTexts: names, festivals, era texts and what is kept between dates.
#include "calendar/chinese_day_texts.h"
#include "calendar/era_table.h"
#include "qt_printers.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace calendar;
using namespace Qt::StringLiterals;

namespace {

struct DayCase
{
    QDate date;
    const char16_t *month;
    const char16_t *day;
    const char16_t *lunarFestival;
    const char16_t *solarFestival;
};

void PrintTo(const DayCase &c, std::ostream *os)
{
    PrintTo(c.date, os);
}

class DayTexts : public ::testing::TestWithParam<DayCase>
{
};

TEST_P(DayTexts, FreshObject)
{
    const DayCase &c = GetParam();
    ChineseDayTexts cal;
    cal.setDate(c.date);
    const std::string at = c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(cal.lunarMonth(), QString::fromUtf16(c.month)) << at;
    EXPECT_EQ(cal.lunarDay(), QString::fromUtf16(c.day)) << at;
    EXPECT_EQ(cal.lunarHoliday(), QString::fromUtf16(c.lunarFestival)) << at;
    EXPECT_EQ(cal.solarHoliday(), QString::fromUtf16(c.solarFestival)) << at;
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, DayTexts,
    ::testing::Values(
        // Month and day names.
        DayCase {{2020, 4, 23}, u"四月", u"初一", u"", u""},
        DayCase {{2020, 5, 2}, u"四月", u"初十", u"", u""},
        DayCase {{2020, 5, 3}, u"四月", u"十一", u"", u""},
        DayCase {{2020, 5, 12}, u"四月", u"二十", u"", u""},
        DayCase {{2020, 5, 13}, u"四月", u"廿一", u"", u""},
        DayCase {{2020, 5, 22}, u"四月", u"三十", u"", u""},
        DayCase {{2020, 5, 23}, u"闰四", u"初一", u"", u""},
        DayCase {{2020, 12, 15}, u"冬月", u"初一", u"", u""},
        DayCase {{2021, 1, 13}, u"腊月", u"初一", u"", u""},
        // Lunar festivals; a leap month's day counts like the ordinary month's.
        DayCase {{2021, 2, 12}, u"正月", u"初一", u"春节", u""},
        DayCase {{2024, 2, 24}, u"正月", u"十五", u"元宵节", u""},
        DayCase {{2023, 6, 22}, u"五月", u"初五", u"端午节", u""},
        DayCase {{2009, 6, 27}, u"闰五", u"初五", u"端午节", u""},
        DayCase {{2006, 8, 30}, u"闰七", u"初七", u"七夕节", u""},
        DayCase {{2023, 9, 29}, u"八月", u"十五", u"中秋节", u""},
        DayCase {{2023, 10, 23}, u"九月", u"初九", u"重阳节", u""},
        DayCase {{2024, 1, 18}, u"腊月", u"初八", u"腊八节", u""},
        // 除夕 is the last day of the twelfth month, day 29 or 30.
        DayCase {{2025, 1, 28}, u"腊月", u"廿九", u"除夕", u""},
        DayCase {{2025, 1, 27}, u"腊月", u"廿八", u"", u""},
        DayCase {{2024, 2, 9}, u"腊月", u"三十", u"除夕", u""},
        // Solar festivals; weekday rules count from the first of the month.
        DayCase {{2022, 5, 1}, u"四月", u"初一", u"", u"劳动节"},
        DayCase {{2022, 5, 4}, u"四月", u"初四", u"", u"青年节"},
        DayCase {{2022, 5, 8}, u"四月", u"初八", u"", u"母亲节"},
        DayCase {{2022, 5, 15}, u"四月", u"十五", u"", u""},
        DayCase {{2021, 5, 9}, u"三月", u"廿八", u"", u"母亲节"},
        DayCase {{2022, 6, 19}, u"五月", u"廿一", u"", u"父亲节"},
        DayCase {{2022, 10, 6}, u"九月", u"十一", u"", u"老人节"},
        DayCase {{2022, 10, 31}, u"十月", u"初七", u"", u"万圣节"},
        DayCase {{2022, 11, 24}, u"冬月", u"初一", u"", u"感恩节"},
        DayCase {{2022, 11, 17}, u"十月", u"廿四", u"", u""},
        DayCase {{2022, 12, 25}, u"腊月", u"初三", u"", u"圣诞节"}));

TEST(CalendarDayTexts, NewObjectIsEmptyAndComputesEverythingFirstTime)
{
    ChineseDayTexts cal;
    EXPECT_TRUE(cal.lunarYear().isEmpty());
    EXPECT_TRUE(cal.starSign().isEmpty());
    cal.setDate({2024, 2, 10});
    EXPECT_EQ(cal.lunarYear(), u"2024"_s);
    EXPECT_EQ(cal.lunarMonth(), u"正月"_s);
    EXPECT_EQ(cal.yearStemBranch(), u"甲辰"_s);
    EXPECT_EQ(cal.monthStemBranch(), u"丙寅"_s);
    EXPECT_EQ(cal.dayStemBranch(), u"甲辰"_s);
    EXPECT_EQ(cal.yearAnimal(), u"龙"_s);
    EXPECT_EQ(cal.eraYear(), QString());
    EXPECT_EQ(cal.lunarHoliday(), u"春节"_s);
    EXPECT_EQ(cal.starSign(), u"宝瓶"_s);
    EXPECT_EQ(cal.property("yearAnimal").toString(), u"龙"_s);
}

TEST(CalendarDayTexts, SolarTermOnItsDayOnly)
{
    ChineseDayTexts cal;
    cal.setDate({2024, 2, 4});
    EXPECT_EQ(cal.solarTerm(), u"立春"_s);
    cal.setDate({2024, 2, 5});
    EXPECT_EQ(cal.solarTerm(), QString());
    cal.setDate({2024, 12, 21});
    EXPECT_EQ(cal.solarTerm(), u"冬至"_s);
}

TEST(CalendarDayTexts, LeapMonthAfterItsOrdinaryMonthGetsItsOwnName)
{
    // Days set in order, as the month view does: 四月三十 then 闰四月初一.
    ChineseDayTexts cal;
    cal.setDate({2020, 5, 22});
    EXPECT_EQ(cal.lunarMonth(), u"四月"_s);
    cal.setDate({2020, 5, 23});
    EXPECT_EQ(cal.lunarMonth(), u"闰四"_s);
    cal.setDate({2020, 6, 21});
    EXPECT_EQ(cal.lunarMonth(), u"五月"_s);
}

TEST(CalendarDayTexts, YearTextsFollowTheLunarYear)
{
    // 立春 2024 is 4 February, the lunar new year 10 February: a date in between has
    // the year texts of the lunar year before.
    ChineseDayTexts cal;
    cal.setDate({2024, 1, 20});
    EXPECT_EQ(cal.yearStemBranch(), u"癸卯"_s);
    cal.setDate({2024, 2, 6});
    EXPECT_EQ(cal.yearStemBranch(), u"癸卯"_s);
    EXPECT_EQ(cal.yearAnimal(), u"兔"_s);
    cal.setDate({2024, 2, 10});
    EXPECT_EQ(cal.yearStemBranch(), u"甲辰"_s);
}

TEST(CalendarDayTexts, YearStemBranchAndAnimalChangeTogetherAtTheLunarNewYear)
{
    // The year's stem-branch shown beside the animal is the lunar year's, whether 立春
    // falls before or after 春节, and whatever day was set before.
    const struct
    {
        QDate date;
        QDate before; // a day of the same lunar year, set first
        const char16_t *stemBranch;
        const char16_t *animal;
    } cases[] = {
        {{2023, 1, 21}, {2022, 2, 1}, u"壬寅", u"虎"},  // 除夕
        {{2023, 1, 22}, {2024, 2, 5}, u"癸卯", u"兔"},  // 春节, before 立春
        {{2024, 2, 6}, {2023, 1, 22}, u"癸卯", u"兔"},  // after 立春, before 春节
        {{2025, 1, 28}, {2024, 2, 10}, u"甲辰", u"龙"}, // 除夕
        {{2025, 1, 29}, {2025, 2, 3}, u"乙巳", u"蛇"},  // 春节, before 立春
        {{2025, 2, 2}, {2025, 1, 29}, u"乙巳", u"蛇"},
        {{2025, 2, 3}, {2025, 1, 29}, u"乙巳", u"蛇"},  // 立春
        {{2026, 2, 16}, {2025, 1, 29}, u"乙巳", u"蛇"}, // 除夕, after 立春
        {{2026, 2, 17}, {2027, 2, 5}, u"丙午", u"马"},  // 春节
    };
    for (const auto &c : cases) {
        const std::string at = c.date.toString(Qt::ISODate).toStdString();
        ChineseDayTexts fresh;
        fresh.setDate(c.date);
        EXPECT_EQ(fresh.yearStemBranch(), QString::fromUtf16(c.stemBranch)) << at;
        EXPECT_EQ(fresh.yearAnimal(), QString::fromUtf16(c.animal)) << at;

        ChineseDayTexts primed;
        primed.setDate(c.before);
        primed.setDate(c.date);
        EXPECT_EQ(primed.yearStemBranch(), QString::fromUtf16(c.stemBranch))
            << at << " after " << c.before.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(primed.yearAnimal(), QString::fromUtf16(c.animal)) << at;
    }
}

TEST(CalendarDayTexts, DateOutsideRangeKeepsTexts)
{
    ChineseDayTexts cal;
    cal.setDate({2100, 12, 31});
    cal.setDate({2101, 1, 1});
    EXPECT_EQ(cal.lunarYear(), u"2100"_s);
    EXPECT_EQ(cal.lunarDay(), u"初一"_s);
    EXPECT_EQ(cal.starSign(), u"摩羯"_s);
    EXPECT_EQ(cal.dateTime().date(), QDate(2101, 1, 1));
}

TEST(CalendarDayTexts, EraTexts)
{
    const struct
    {
        int year;
        const char16_t *text;
    } cases[] = {
        {1, u"[西汉]平帝 刘衍 元始元年"},
        {200, u"[东汉]献帝 刘协 建安5年"},
        {560, u"[南朝/陈]文帝 陈蒨 天嘉元年"},
        {565, u"[南朝/陈]文帝 陈蒨 天嘉6年"},
        {1277, u"[南宋]端宗 赵昰 景炎2年"},
        // The last Southern Song row is followed by the Yuan rows from 1271, so it never
        // holds a year: 1278 is found among the Yuan rows.
        {1278, u"[元]世祖 孛儿只斤忽必烈 至元8年"},
        {1909, u"[清] 爱新觉罗溥仪 宣统元年"},
        {1911, u"[近、现代]中华民国  民国元年"},
        {1948, u"[近、现代]中华民国  民国38年"},
        {1949, u""},
        {2024, u""},
        {0, u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eraText(c.year), QString::fromUtf16(c.text)) << c.year;
}

TEST(CalendarDayTexts, EraTableRows)
{
    EXPECT_EQ(QString::fromUtf16(kEraRows[0]), u"1,5,0,西汉,平帝,刘衍,元始"_s);
    EXPECT_EQ(QString::fromUtf16(kEraRows[kEraRowCount - 1]), u"1949,9999,1948,当代,中国,,公历"_s);
    int withoutName = 0;
    for (const char16_t *row : kEraRows) {
        const QStringList f = QString::fromUtf16(row).split(u',');
        ASSERT_EQ(f.size(), 7) << qPrintable(f.join(u','));
        EXPECT_FALSE(f[3].isEmpty() || f[6].isEmpty()) << qPrintable(f.join(u','));
        withoutName += f[5].isEmpty();
    }
    // Only the Republic and the closing row lack a personal name.
    EXPECT_EQ(withoutName, 2);
}

} // namespace
