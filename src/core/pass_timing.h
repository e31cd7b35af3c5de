// Where the main loop's passes spend their time. A pass that holds the loop
// holds every aircraft: its positions are not written meanwhile. The loop
// opens each pass, its steps mark where they end, and a slow pass is logged
// with the step that held it, at most one line a minute (with the number of
// slow passes since the last line), so that a stall never floods the log.
// The steps read the installed loop clock (core/loop_clock.h), so a test's
// virtual time sees no slow pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/loop_clock.h"

namespace ovr
{

enum class PassStep : std::uint8_t
{
    lateWake, // the sleep before the pass ran over its deadline
    events,   // the simulator's events
    motion,   // the live aircraft's steps
    handOver, // the positions, creations and removals for the simulator
    intake,   // received records and the adding stack
    requests, // the requests to the simulator
    perSecond,
    notRunning, // the reduced loop while no flight runs
    activation, // the new objects' lights, flight plans and first steps
    // The periodic jobs of the per-second step, each on its own: a job
    // whose work grows with the traffic shows by name.
    every5Seconds,
    parkingUpdate, // the two-step parking update, on the 15-second slots
    every30Seconds,
    every60Seconds,
    every20Minutes,
    daily,
    parking16Seconds,
    statics61Seconds,
    count
};

std::string_view gf_passStepText(PassStep step);

class PassTiming
{
  public:
    using TimePoint = LoopClock::TimePoint;
    using Duration = LoopClock::TimePoint::duration;

    // A pass starts at `now`, which was due at `deadline`.
    void begin(TimePoint deadline, TimePoint now);
    // The step ended at `now`: the time since the last mark is its.
    void mark(PassStep step, TimePoint now);
    // The pass ended at `now`. The log line when it was slow and the last
    // line was a minute ago or more; a slow pass is counted either way.
    std::optional<std::string> end(TimePoint now);

    std::int64_t slowPasses() const { return slow_; }

  private:
    std::array<Duration, static_cast<std::size_t>(PassStep::count)> steps_{};
    TimePoint started_{};
    TimePoint lastMark_{};
    std::optional<TimePoint> lastLine_;
    std::int64_t slow_ = 0;
    std::int64_t unreported_ = 0;
};

// The main loop's timing (main-loop thread only).
extern PassTiming g_passTiming;

// Marks the end of a step of the running pass on the installed clock.
void gf_passStepDone(PassStep step);

} // namespace ovr
