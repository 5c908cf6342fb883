#pragma once

#include <QString>

// Chinese-calendar facts of a Gregorian date: lunar date, stem-branch indexes,
// solar terms, animal and star sign. Years follow QDate (no year 0). All days are
// counted in Beijing time. Results for one year are computed once and kept.
namespace calendar {

struct LunarDate
{
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-30
    bool leap = false;
};

struct TermMoment
{
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};

inline constexpr int kFirstLunarYear = -849;
inline constexpr int kLastLunarYear = 2100;

// Lunar date of a Gregorian date; false outside the years -849 to 2100 or for an invalid date.
bool lunarDate(int year, int month, int day, LunarDate *out);

// Stem-branch indexes 0-59 (0 = 甲子) of the four pillars. The year changes on the day
// of 立春, the month on the day of each term that opens a month.
int yearStemBranchIndex(int year, int month, int day);
int monthStemBranchIndex(int year, int month, int day);
int dayStemBranchIndex(int year, int month, int day);
QString stemBranchName(int index);

// Stem-branch index of a lunar year, which changes with its animal at 春节.
int lunarYearStemBranchIndex(int lunarYear);

// 0 = 鼠.
int animalIndex(int lunarYear);
QString animalName(int index);

// 初一 ... 三十.
QString lunarDayName(int day);

// 0 = 白羊 ... 11 = 双鱼.
int starSignIndex(int month, int day);
QString starSignName(int index);

// Beijing-time moment of term `term` (0 = 小寒 ... 23 = 冬至) of a Gregorian year.
TermMoment solarTermMoment(int year, int term);
// Term names counted from 立春 (0 = 立春).
QString solarTermName(int indexFromSpringStart);

} // namespace calendar
