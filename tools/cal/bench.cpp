#include "bench.h"

#include "chncal.h"

#include <QDate>
#include <QElapsedTimer>

#include <cstdio>

int runBenchmarks()
{
    QElapsedTimer timer;

    // Every day of 1901-2100 on one object, from a cold start (nothing computed yet).
    timer.start();
    calendar::TChnCal cal;
    int days = 0;
    for (QDate d(1901, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1), ++days)
        cal.setDate(d);
    std::printf("DateTime for %d days, cold: %.1f ms\n", days, timer.nsecsElapsed() / 1e6);

    timer.restart();
    for (QDate d(1901, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1))
        cal.setDate(d);
    std::printf("DateTime for %d days, warm: %.1f ms\n", days, timer.nsecsElapsed() / 1e6);
    return 0;
}
