// The CPU time of every thread of the process, in the program and in the
// system's calls: the figure for work that runs on several threads (the
// benchmark's own CPU column counts only the thread that calls the work),
// and less disturbed by a busy machine than the real time.
#pragma once

#include <benchmark/benchmark.h>

namespace ovr::bench
{

struct ProcessCpu
{
    double userMs = 0;
    double systemMs = 0;
    // Pages the process faulted in (a fresh page costs a system call's time
    // or more).
    double pageFaults = 0;
};

ProcessCpu processCpu();

// The CPU time of the calling thread so far, in milliseconds.
double threadCpuMs();

// Sets the counters cpu_user_ms, cpu_system_ms and cpu_ms (their sum): the
// process's CPU time since `start`, per iteration; and page_faults, the
// pages faulted in per iteration.
void countProcessCpu(benchmark::State& state, const ProcessCpu& start);

} // namespace ovr::bench
