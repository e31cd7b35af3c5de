// What the intake counted, and its pacing, for the tests and the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovr::detail
{

// Records a pass takes at least, while any wait.
inline constexpr std::size_t kRecordsPerPass = 2;
// A collected batch is spread over this many passes (half a second)...
inline constexpr std::size_t kWorkOffPasses = 50;
// ...taking at most this many records in one pass.
inline constexpr std::size_t kMostRecordsPerPass = 32;
// A collected batch is sorted (the records of aircraft in the simulator
// apart from the others) this many records a pass, before any is taken.
inline constexpr std::size_t kMostSortedPerPass = 128;

struct IntakeCounts
{
    std::uint64_t taken = 0;      // given to gf_takeReceivedAc
    std::uint64_t shownTaken = 0; // of them, of aircraft in the simulator
    std::uint64_t superseded = 0; // replaced by a newer record of the aircraft
    std::size_t mostInOnePass = 0;
    std::size_t mostSortedInOnePass = 0; // records looked up and moved
};
const IntakeCounts& intakeCounts();
void resetIntakeCounts();

} // namespace ovr::detail
