/*
 * Reads the clock that Stopwatch was set to use, in nanoseconds, and takes the median of a copy of
 * the timings after sorting it.
 */
#include "bench_timing.h"

#include <algorithm>
#include <time.h>

namespace bench {

qint64 Stopwatch::now()
{
    timespec t {};
    clock_gettime(s_processorTime ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double median(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    // For example, {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

} // namespace bench
