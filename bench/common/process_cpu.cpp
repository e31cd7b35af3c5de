/*
 * Reads the whole process's CPU time and page faults through getrusage, and the calling thread's
 * CPU clock. It turns the difference from a start reading into per-iteration benchmark counters.
 */
#include "process_cpu.h"

#include <sys/resource.h>

#include <ctime>

namespace ovr::bench
{

ProcessCpu processCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t)
    { return 1000.0 * static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1000.0; };
    // Minor and major faults are summed, so a page found in memory counts the same as one read
    // from disk.
    return {ms(usage.ru_utime), ms(usage.ru_stime), static_cast<double>(usage.ru_minflt + usage.ru_majflt)};
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1000.0 * static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e6;
}

void countProcessCpu(benchmark::State& state, const ProcessCpu& start)
{
    const ProcessCpu end = processCpu();
    const double user = end.userMs - start.userMs;
    const double system = end.systemMs - start.systemMs;
    // kAvgIterations divides each total by the iteration count: 500 ms of user time over 1,000
    // iterations shows as 0.5.
    state.counters["cpu_user_ms"] = benchmark::Counter(user, benchmark::Counter::kAvgIterations);
    state.counters["cpu_system_ms"] = benchmark::Counter(system, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(user + system, benchmark::Counter::kAvgIterations);
    state.counters["page_faults"] = benchmark::Counter(end.pageFaults - start.pageFaults, benchmark::Counter::kAvgIterations);
}

} // namespace ovr::bench
