#pragma once

// Timing for the benchmark and show tools.
#include <QtGlobal>
#include <vector>

namespace bench {

// Wall-clock time by default; the thread's processor time when the machine is
// shared with other work and the wall clock mostly measures waiting for a core.
class Stopwatch
{
public:
    static void useProcessorTime(bool on) { s_processorTime = on; }
    static bool usesProcessorTime() { return s_processorTime; }

    Stopwatch() : m_start(now()) { }
    double ms() const { return double(now() - m_start) / 1e6; }

private:
    static qint64 now();
    static inline bool s_processorTime = false;
    qint64 m_start;
};

// The middle of the timings (of an even count, the mean of the two middle ones); 0 for none.
double median(std::vector<double> times);

} // namespace bench
