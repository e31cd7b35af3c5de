// Where a thread's time goes when it does not run its own code: a thread
// that only reads two clocks, the monotonic one and its own CPU clock, sees
// every gap between two readings beyond a few microseconds. A gap the CPU
// clock counted (charged) is time the thread is billed for without having
// run: the host of a virtual machine took the core and did not report it,
// or an interrupt ran that the kernel does not account apart. A gap it did
// not count (uncharged) is time the thread waited: another task had the
// core (the run queue's wait, /proc/thread-self/schedstat), the host took
// it and reported it as steal, or the kernel accounted an interrupt apart
// (both in /proc/stat). A pass timed by the thread's CPU clock pays for the
// charged gaps alone; its wall time pays for both.
#pragma once

#include <array>
#include <chrono>

namespace ovr::bench
{

struct CoreGaps
{
    double seconds = 0.0;  // the probe's wall time
    double cpuShare = 0.0; // of it, what the thread's CPU clock counted
    // Gaps over 0.2, 0.5 and 1 ms, and the longest, in microseconds.
    std::array<long, 3> charged{};
    std::array<long, 3> uncharged{};
    double chargedLongestUs = 0.0;
    double unchargedLongestUs = 0.0;
    // The sums of the gaps' parts over 20 µs, in milliseconds.
    double chargedMs = 0.0;
    double unchargedMs = 0.0;
    // What the system says of the same time: the core's steal and its time
    // in interrupts (/proc/stat, in clock ticks of 10 ms; -1 when the thread
    // changed cores) and the thread's wait in the run queue.
    double stealMs = -1.0;
    double interruptsMs = -1.0;
    double runQueueMs = 0.0;
};

// Reads the clocks for `duration` on the calling thread (pin it to the core
// in question).
CoreGaps probeCoreGaps(std::chrono::duration<double> duration);

} // namespace ovr::bench
