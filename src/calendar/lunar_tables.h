#pragma once

#include <array>

// Per-year data behind the Chinese calendar, computed from the astronomy once per year.
namespace calendar::detail {

struct YearTerms
{
    std::array<double, 24> localJd {}; // Beijing-time Julian day of each term (0 = 小寒)
    std::array<int, 24> day {};        // Julian day number of the day it falls on
};

// The months from the 11th month holding one winter solstice up to the next such month.
struct SolarYearMonths
{
    int count = 0;                 // 12 or 13
    std::array<int, 14> start {};  // first day (Julian day number); start[count] ends the run
    std::array<int, 13> number {}; // 1-12
    std::array<bool, 13> leap {};
    std::array<int, 13> lunarYear {};
};

const YearTerms &termsOf(int year);
// The run that ends with the 11th month holding the winter solstice of `year`.
const SolarYearMonths &monthsEndingIn(int year);

int julianDayOf(int year, int month, int day);
int previousYear(int year);
int nextYear(int year);

} // namespace calendar::detail
