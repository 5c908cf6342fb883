/*
 * Times the Chinese-calendar computations and the lunar month view, printing the results with
 * printf. benchDays runs setDate over every day of 1901–2100 twice on one object, so the first
 * pass measures the cold cost and the second the cost once earlier results exist. benchMonthView
 * times each of the 2400 month selections on its own and reports the median, 99th percentile and
 * maximum from the sorted list. It then times 50 renders into an image the size of the view.
 */
#include "bench.h"

#include "calendar/chinese_day_texts.h"
#include "calendar/lunar_month_view.h"

#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void benchDays()
{
    QElapsedTimer timer;
    // Every day of 1901-2100 on one object, from a cold start (nothing computed yet).
    timer.start();
    calendar::ChineseDayTexts cal;
    // The day count is taken from the first pass only, and the second pass reuses it.
    int days = 0;
    for (QDate d(1901, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1), ++days)
        cal.setDate(d);
    std::printf("DateTime for %d days (1901-2100), cold: %8.1f ms\n", days,
                timer.nsecsElapsed() / 1e6);
    timer.restart();
    for (QDate d(1901, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1))
        cal.setDate(d);
    std::printf("DateTime for %d days (1901-2100), warm: %8.1f ms\n", days,
                timer.nsecsElapsed() / 1e6);
}

void benchMonthView()
{
    calendar::LunarMonthView view;
    view.resize(773, 486);
    std::vector<double> ms;
    QElapsedTimer timer;
    // Every month of 1901-2100: selecting a date rebuilds the month and its background.
    for (int y = 1901; y <= 2100; ++y) {
        for (int m = 1; m <= 12; ++m) {
            timer.start();
            view.setDateTime(QDateTime(QDate(y, m, 15), QTime(12, 0)));
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    std::sort(ms.begin(), ms.end());
    // With 2400 months the median is element 1200 and the 99% figure is element 2376 of the sorted
    // list.
    std::printf("month view (773 x 486), %zu months: median %.3f ms, 99%% %.3f ms, max %.3f ms\n",
                ms.size(), ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back());

    QImage shot(view.size(), QImage::Format_RGB32);
    timer.start();
    constexpr int paints = 50;
    for (int i = 0; i < paints; ++i)
        view.render(&shot);
    std::printf("painting the month view: %.3f ms per paint\n",
                timer.nsecsElapsed() / 1e6 / paints);
}

} // namespace

int runBenchmarks()
{
    benchDays();
    benchMonthView();
    return 0;
}
