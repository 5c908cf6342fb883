#include "lunar_tables.h"

#include "astro.h"
#include "chinese_date.h"

#include <QDate>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace calendar::detail {

namespace {

// Beijing time is UTC+8.
constexpr double kZoneDays = 8.0 / 24.0;
// Cached years run one either side of the supported range.
constexpr int kCacheFirst = kFirstLunarYear - 2;
constexpr int kCacheLast = kLastLunarYear + 2;

// Months whose first day in the published calendars differs from the astronomy:
// those calendars (then on Beijing local mean time) put a few new moons that fall just
// after midnight on the day before,
// and one at 23:59:57 (2057), beyond what our series can decide, on the next day.
struct MonthStartCorrection
{
    int computed; // Julian day number
    int published;
};
const MonthStartCorrection kMonthStartCorrections[] = {
    {2420455, 2420454}, // 1914-11-18 -> 1914-11-17
    {2420898, 2420897}, // 1916-02-04 -> 1916-02-03
    {2422640, 2422639}, // 1920-11-11 -> 1920-11-10
    {2472635, 2472636}, // 2057-09-28 -> 2057-09-29
};

int localDay(double localJd)
{
    return static_cast<int>(std::floor(localJd + 0.5));
}

YearTerms computeTerms(int year)
{
    astro::clearVectorUpperState();
    YearTerms t;
    const double jan6 = julianDayOf(year, 1, 6);
    for (int k = 0; k < 24; ++k) {
        const double lon = std::fmod(285.0 + 15.0 * k, 360.0);
        const double jde = astro::solarLongitudeMoment(lon, jan6 + 15.2184 * k);
        t.localJd[k] = astro::jdeToJd(jde) + kZoneDays;
        t.day[k] = localDay(t.localJd[k]);
    }
    return t;
}

int newMoonDay(int k)
{
    const int day = localDay(astro::jdeToJd(astro::newMoonJde(k)) + kZoneDays);
    for (const MonthStartCorrection &c : kMonthStartCorrections) {
        if (c.computed == day)
            return c.published;
    }
    return day;
}

// Lunation whose day is the last at or before `day`.
int lunationOfDay(int day)
{
    int k = astro::lunationAtOrBefore(day + 0.5 - kZoneDays);
    while (newMoonDay(k) > day)
        --k;
    while (newMoonDay(k + 1) <= day)
        ++k;
    return k;
}

SolarYearMonths computeMonths(int year)
{
    astro::clearVectorUpperState();
    const YearTerms &prev = termsOf(previousYear(year));
    const YearTerms &cur = termsOf(year);
    const int k0 = lunationOfDay(prev.day[23]);
    const int k1 = lunationOfDay(cur.day[23]);

    SolarYearMonths s;
    s.count = k1 - k0;
    for (int i = 0; i <= s.count; ++i)
        s.start[i] = newMoonDay(k0 + i);

    // In a run of 13 months the first month without a principal term is the leap month.
    int leapIndex = -1;
    if (s.count == 13) {
        for (int i = 1; i < 13 && leapIndex < 0; ++i) {
            bool hasPrincipal = false;
            for (int k = 1; k < 24 && !hasPrincipal; k += 2)
                hasPrincipal = cur.day[k] >= s.start[i] && cur.day[k] < s.start[i + 1];
            if (!hasPrincipal)
                leapIndex = i;
        }
    }

    int number = 11;
    int lunarYear = previousYear(year);
    for (int i = 0; i < s.count; ++i) {
        if (i == leapIndex) {
            s.leap[i] = true;
        } else if (i > 0) {
            number = number % 12 + 1;
            if (number == 1)
                lunarYear = year;
        }
        s.number[i] = number;
        s.lunarYear[i] = lunarYear;
    }
    return s;
}

struct Cache
{
    std::mutex mutex;
    std::vector<std::unique_ptr<YearTerms>> terms
        = std::vector<std::unique_ptr<YearTerms>>(kCacheLast - kCacheFirst + 1);
    std::vector<std::unique_ptr<SolarYearMonths>> months
        = std::vector<std::unique_ptr<SolarYearMonths>>(kCacheLast - kCacheFirst + 1);
};

Cache &cache()
{
    static Cache c;
    return c;
}

} // namespace

int julianDayOf(int year, int month, int day)
{
    return static_cast<int>(QDate(year, month, day).toJulianDay());
}

int previousYear(int year)
{
    return year == 1 ? -1 : year - 1;
}

int nextYear(int year)
{
    return year == -1 ? 1 : year + 1;
}

const YearTerms &termsOf(int year)
{
    Cache &c = cache();
    std::lock_guard lock(c.mutex);
    auto &slot = c.terms.at(year - kCacheFirst);
    if (!slot)
        slot = std::make_unique<YearTerms>(computeTerms(year));
    return *slot;
}

const SolarYearMonths &monthsEndingIn(int year)
{
    Cache &c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto &slot = c.months.at(year - kCacheFirst))
            return *slot;
    }
    auto computed = std::make_unique<SolarYearMonths>(computeMonths(year));
    std::lock_guard lock(c.mutex);
    auto &slot = c.months.at(year - kCacheFirst);
    if (!slot)
        slot = std::move(computed);
    return *slot;
}

} // namespace calendar::detail
