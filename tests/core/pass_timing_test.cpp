// The timing of the main loop's passes: a slow pass names the step that held
// it, at most one line a minute.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/pass_timing.h"

namespace ovr
{
namespace
{

using namespace std::chrono_literals;
using TimePoint = PassTiming::TimePoint;

// One pass: started this late, then each step taking its time.
struct Pass
{
    // Due time, measured from the clock's epoch and passed to begin() as the first argument.
    std::chrono::milliseconds at; // when it was due
    // How long after its due time the pass began; begin() gets both times, so this wait counts in
    // the pass and can be the part named, as in woken_late (250 + 4 = 254 ms).
    std::chrono::milliseconds late;
    std::vector<std::pair<PassStep, std::chrono::milliseconds>> steps;
    // The line end() must return for this pass; nullopt when it must log nothing.
    std::optional<std::string> line;
};

struct TimingCase
{
    const char* name;
    std::vector<Pass> passes;
    // What slowPasses() must report after all passes; it counts slow passes whose line was held
    // back too.
    std::int64_t slow;
};

class PassTimings : public testing::TestWithParam<TimingCase>
{
};

TEST_P(PassTimings, NameTheStepThatHeldASlowPassOnceAMinute)
{
    PassTiming timing;
    for (const Pass& p : GetParam().passes)
    {
        // The clock starts at due plus late, and each mark below adds a step's time.
        TimePoint now = TimePoint(p.at + p.late);
        timing.begin(TimePoint(p.at), now);
        for (const auto& [step, took] : p.steps)
        {
            now += took;
            // Each mark closes the step that just ran, so its share is the time since the previous
            // mark.
            timing.mark(step, now);
        }
        // For held_by_a_step: 2 late + 1 + 280 + 20 = 303 ms, and the 280 ms step is named as the
        // largest part.
        EXPECT_EQ(timing.end(now), p.line) << "the pass due at " << p.at.count() << " ms";
    }
    EXPECT_EQ(timing.slowPasses(), GetParam().slow);
}

// quick_passes shows 95 ms raises no line, while 100 ms already counts. In a_line_a_minute, lines
// come at 0 s and 61 s; the slow passes at 20 s and 40 s are held back and counted in the 61 s
// line's "2 more". The 62 s pass (30 ms) is not slow. The 80 s pass is held back and reported at
// 122 s.
const TimingCase kCases[] = {
    {"quick_passes",
     {{0ms, 0ms, {{PassStep::motion, 3ms}, {PassStep::requests, 1ms}}, std::nullopt},
      {10ms, 5ms, {{PassStep::motion, 90ms}}, std::nullopt}},
     0},
    {"held_by_a_step",
     {{0ms, 2ms, {{PassStep::events, 1ms}, {PassStep::perSecond, 280ms}, {PassStep::motion, 20ms}},
       "Slow main-loop pass: 303 ms, 280 ms of it in the per-second step"}},
     1},
    {"held_by_a_periodic_job",
     {{0ms, 0ms, {{PassStep::perSecond, 5ms}, {PassStep::every5Seconds, 3ms}, {PassStep::every60Seconds, 1400ms}},
       "Slow main-loop pass: 1408 ms, 1400 ms of it in the 60-second jobs"}},
     1},
    {"woken_late",
     {{0ms, 250ms, {{PassStep::motion, 4ms}}, "Slow main-loop pass: 254 ms, 250 ms of it in a late wake-up (the machine was busy)"}},
     1},
    {"a_line_a_minute",
     {{0ms, 0ms, {{PassStep::handOver, 150ms}}, "Slow main-loop pass: 150 ms, 150 ms of it in the hand-over to the simulator link"},
      {20s, 0ms, {{PassStep::intake, 120ms}}, std::nullopt},
      {40s, 0ms, {{PassStep::events, 110ms}}, std::nullopt},
      {61s, 0ms, {{PassStep::motion, 130ms}},
       "Slow main-loop pass: 130 ms, 130 ms of it in the aircraft's motion; 2 more slow passes since the last such line"},
      {62s, 0ms, {{PassStep::motion, 30ms}}, std::nullopt},
      {80s, 0ms, {{PassStep::motion, 101ms}}, std::nullopt},
      {122s, 0ms, {{PassStep::requests, 100ms}},
       "Slow main-loop pass: 100 ms, 100 ms of it in the requests to the simulator; 1 more slow pass since the last such line"}},
     6},
};

// Each case's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, PassTimings, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TimingCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace ovr
