#include "core_gaps.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace ovr::bench
{

namespace
{

std::int64_t lf_ns(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct CoreTimes
{
    double stealMs = -1.0;
    double interruptsMs = -1.0;
};

// What the system counted for one core so far, in milliseconds; -1 when it
// cannot be read.
CoreTimes lf_coreTimes(int cpu)
{
    std::ifstream in("/proc/stat");
    const std::string name = "cpu" + std::to_string(cpu);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first != name)
        {
            continue;
        }
        // user nice system idle iowait irq softirq steal
        std::array<long long, 8> ticks{};
        for (long long& value : ticks)
        {
            if (!(fields >> value))
            {
                return {};
            }
        }
        const double msPerTick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
        return {static_cast<double>(ticks[7]) * msPerTick, static_cast<double>(ticks[5] + ticks[6]) * msPerTick};
    }
    return {};
}

// The calling thread's wait in the run queue so far, in milliseconds.
double lf_runQueueMs()
{
    std::ifstream in("/proc/thread-self/schedstat");
    long long running = 0;
    long long waiting = 0;
    in >> running >> waiting;
    return static_cast<double>(waiting) / 1e6;
}

} // namespace

CoreGaps probeCoreGaps(std::chrono::duration<double> duration)
{
    constexpr std::int64_t kCountedNs = 20'000;
    // A round of the two readings takes about a microsecond.
    constexpr std::int64_t kQuietNs = 10'000;
    constexpr std::array<std::int64_t, 3> kOverNs{200'000, 500'000, 1'000'000};
    const auto limitNs = static_cast<std::int64_t>(duration.count() * 1e9);
    CoreGaps gaps;
    const int cpu = sched_getcpu();
    const CoreTimes before = lf_coreTimes(cpu);
    const double waitBefore = lf_runQueueMs();
    const std::int64_t wallStart = lf_ns(CLOCK_MONOTONIC);
    const std::int64_t cpuStart = lf_ns(CLOCK_THREAD_CPUTIME_ID);
    // The two clocks are read one after the other, so a stall between the
    // two readings shows in one clock's step now and in the other's on the
    // next round. A gap is therefore judged from the last quiet round
    // before it to the first quiet one after it, where both clocks agree.
    const auto judge = [&](std::int64_t wallNs, std::int64_t cpuNs)
    {
        const std::int64_t charged = std::clamp<std::int64_t>(cpuNs, 0, wallNs);
        const std::int64_t uncharged = wallNs - charged;
        for (std::size_t i = 0; i < kOverNs.size(); ++i)
        {
            gaps.charged[i] += charged > kOverNs[i] ? 1 : 0;
            gaps.uncharged[i] += uncharged > kOverNs[i] ? 1 : 0;
        }
        if (charged > kCountedNs)
        {
            gaps.chargedMs += static_cast<double>(charged) / 1e6;
            gaps.chargedLongestUs = std::max(gaps.chargedLongestUs, static_cast<double>(charged) / 1e3);
        }
        if (uncharged > kCountedNs)
        {
            gaps.unchargedMs += static_cast<double>(uncharged) / 1e6;
            gaps.unchargedLongestUs = std::max(gaps.unchargedLongestUs, static_cast<double>(uncharged) / 1e3);
        }
    };
    std::int64_t lastWall = wallStart;
    std::int64_t lastCpu = cpuStart;
    std::int64_t quietWall = wallStart;
    std::int64_t quietCpu = cpuStart;
    bool inGap = false;
    while (lastWall - wallStart < limitNs)
    {
        const std::int64_t wall = lf_ns(CLOCK_MONOTONIC);
        const std::int64_t cpuNow = lf_ns(CLOCK_THREAD_CPUTIME_ID);
        const bool quiet = wall - lastWall <= kQuietNs && cpuNow - lastCpu <= kQuietNs;
        if (quiet && inGap)
        {
            judge(wall - quietWall, cpuNow - quietCpu);
        }
        inGap = !quiet;
        if (quiet)
        {
            quietWall = wall;
            quietCpu = cpuNow;
        }
        lastWall = wall;
        lastCpu = cpuNow;
    }
    gaps.seconds = static_cast<double>(lastWall - wallStart) / 1e9;
    gaps.cpuShare = static_cast<double>(lastCpu - cpuStart) / static_cast<double>(lastWall - wallStart);
    gaps.runQueueMs = lf_runQueueMs() - waitBefore;
    const CoreTimes after = lf_coreTimes(cpu);
    if (sched_getcpu() == cpu && before.stealMs >= 0.0 && after.stealMs >= 0.0)
    {
        gaps.stealMs = after.stealMs - before.stealMs;
        gaps.interruptsMs = after.interruptsMs - before.interruptsMs;
    }
    return gaps;
}

} // namespace ovr::bench
