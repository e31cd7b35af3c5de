/*
 * Keeps the main loop's time per step for each pass and turns a slow pass into a log line that is
 * limited in rate. begin clears the step totals and starts the pass, and mark adds the time since
 * the previous mark to the named step. end measures the whole pass: a slow pass is always counted,
 * but a line comes back only when the last one is a minute old or more, and it carries the count
 * of the slow passes left out since then. gf_passStepDone feeds marks from the installed loop
 * clock into the single global instance.
 */
#include "core/pass_timing.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

namespace ovr
{

PassTiming g_passTiming;

namespace
{

using namespace std::chrono_literals;

// Ten periods of the loop: every aircraft stood still for a tenth of a second.
constexpr auto kSlowPass = 100ms;
constexpr auto kLineEvery = 60s;

// Indexed by the value of PassStep, so the texts must keep the order of the enum.
constexpr std::array<std::string_view, static_cast<std::size_t>(PassStep::count)> kStepTexts{
    "a late wake-up (the machine was busy)",
    "the simulator's events",
    "the aircraft's motion",
    "the hand-over to the simulator link",
    "the received records",
    "the requests to the simulator",
    "the per-second step",
    "the loop without a flight",
    "the new objects' activation",
    "the 5-second jobs",
    "the parking update",
    "the 30-second jobs",
    "the 60-second jobs",
    "the 20-minute jobs",
    "the daily jobs",
    "the 16-second parking pass",
    "the 61-second removal of replaced statics",
};

long long lf_ms(PassTiming::Duration d)
{
    // duration_cast truncates, so 99.9 ms is shown as 99 ms.
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

} // namespace

std::string_view gf_passStepText(PassStep step)
{
    const auto index = static_cast<std::size_t>(step);
    // Gives "?" for count or for any value cast beyond the enum.
    return index < kStepTexts.size() ? kStepTexts[index] : std::string_view("?");
}

void PassTiming::begin(TimePoint deadline, TimePoint now)
{
    steps_.fill(Duration::zero());
    // A late pass counts from its deadline, so the late wake-up is charged to lateWake by the mark
    // below: with the deadline at 100 ms and now at 130 ms, lateWake gets 30 ms. An early or
    // on-time pass starts at now and lateWake gets zero.
    started_ = std::min(deadline, now);
    lastMark_ = started_;
    mark(PassStep::lateWake, now);
}

void PassTiming::mark(PassStep step, TimePoint now)
{
    const auto index = static_cast<std::size_t>(step);
    // count and out-of-range steps add nothing, and a clock that has not moved forward adds
    // nothing. The max below keeps lastMark_ from going backwards, so no step ever gets a negative
    // time.
    if (index < steps_.size() && now > lastMark_)
    {
        steps_[index] += now - lastMark_;
    }
    lastMark_ = std::max(lastMark_, now);
}

std::optional<std::string> PassTiming::end(TimePoint now)
{
    const Duration took = now - started_;
    if (took < kSlowPass)
    {
        return std::nullopt;
    }
    ++slow_;
    // The first slow pass always gets a line, because lastLine_ is still empty then.
    if (lastLine_ && now - *lastLine_ < kLineEvery)
    {
        ++unreported_;
        return std::nullopt;
    }
    // The first of several equal maxima wins. For example, with 250 ms taken and motion at 180 ms,
    // the line reads "Slow main-loop pass: 250 ms, 180 ms of it in the aircraft's motion".
    const auto most = std::max_element(steps_.begin(), steps_.end());
    const auto step = static_cast<PassStep>(most - steps_.begin());
    std::string line = fmt::format("Slow main-loop pass: {} ms, {} ms of it in {}", lf_ms(took), lf_ms(*most),
                                   gf_passStepText(step));
    if (unreported_ > 0)
    {
        line += fmt::format("; {} more slow pass{} since the last such line", unreported_,
                            unreported_ == 1 ? "" : "es");
    }
    lastLine_ = now;
    unreported_ = 0;
    return line;
}

void gf_passStepDone(PassStep step)
{
    g_passTiming.mark(step, gf_loopClock().now());
}

} // namespace ovr
