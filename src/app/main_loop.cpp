#include "app/main_loop.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "airports/weekday_hour.h"
#include "app/main_loop_detail.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/pass_timing.h"
#include "core/stop_request.h"
#include "core/time.h"
#include "gui/option_helpers.h"
#include "gui/setting_controls.h"
#include "gui/window_work.h"
#include "platform/kernel/timing.h"
#include "service/rt_readers.h"
#include "service/traffic_handover.h"
#include "service/traffic_reader.h"
#include "simlink/sim_client.h"
#include "simlink/sim_link_reset.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/adding_stack.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_lists.h"
#include "traffic/making_way.h"
#include "traffic/park_airports.h"

namespace ovr
{

namespace
{

using namespace std::chrono_literals;
constexpr auto kPeriod = 10ms;
// A loop that fell behind (a pass held up, the machine busy) makes the time
// up with passes back to back: the motion clock counts the periods that
// really passed, so a stall does not become time that every aircraft loses.
// Further behind than this (the machine was suspended, a debugger held it)
// it starts counting afresh from the present.
constexpr auto kCatchUpAtMost = 5s;
constexpr auto kMinimumSleep = 1ms;

void lf_takeUserPosition()
{
    g_trafficReader.refPos.store(LatLon{g_userPos.latitude, g_userPos.longitude});
}

// The jobs that hang on the user aircraft's data, once a second. Each marks
// its own end, so that a slow pass names the job that held it.
void lf_perSecondJobs()
{
    const std::int32_t t = g_tick.load();
    const unsigned jobs = detail::jobsDueAt(t, g_staticParkingArmed.load() != 0);
    if ((jobs & detail::kJobEvery5) != 0)
    {
        gf_updateRtIndicators();
        lf_takeUserPosition();
        gf_updateTrafficBox();
        if (!g_reservedStand.empty())
        {
            gf_removeLiveAtStand(g_reservedStand);
        }
        lf_every5Seconds();
        gf_passStepDone(PassStep::every5Seconds);
        if ((jobs & detail::kJobEvery15) != 0)
        {
            lf_every15Seconds();
        }
        return;
    }
    if ((jobs & detail::kJobParking16) != 0)
    {
        gf_handleParking(false);
        gf_passStepDone(PassStep::parking16Seconds);
    }
    if ((jobs & detail::kJobStatics61) != 0)
    {
        lf_removeStaticsReplacedByLive();
        gf_passStepDone(PassStep::statics61Seconds);
    }
}

} // namespace

void gf_setSessionRunning(bool running)
{
    std::lock_guard lock(g_trafficMutex);
    g_running = running ? 1 : 0;
}

void gf_setWeekdayHour()
{
    // One reading of the clock for both: two could fall on either side of
    // midnight and pair one day with the other's first slot.
    const std::int64_t t = gf_now();
    const std::optional<UtcTime> now = gf_utcTime(t);
    const std::uint32_t weekday = now ? static_cast<std::uint32_t>(now->weekday) : 0xFFFFFFFFu;
    const std::int32_t slot = gf_halfHourSlotAt(t);
    g_weekdayHour.store(gf_packWeekdayHour(weekday, static_cast<std::uint32_t>(slot)));
}

void lf_mainLoop()
{
    // The loop never waits for the window's thread.
    const QueuedWindowWork queued;
    gf_handleParking(true);
    gf_updateRtIndicators();

    LoopClock& clock = gf_loopClock();
    g_tick.store(0);
    // The moment the pass is due, on a grid of 10 ms from the loop's start.
    LoopClock::TimePoint due = clock.now();
    // The buffered snapshots were stamped as they arrived, while the motion
    // clock stood: it counts the time since, so that they are played at
    // their delay after their data as the live replies are, however long
    // the start took.
    g_clock.fetch_add(gf_ticksSinceBufferedReply(due));
    LoopClock::TimePoint lastEnd = due;
    g_passTiming = PassTiming();
    gf_setWeekdayHour();
    gf_setSessionRunning(true);
    lf_fillGlobalChoiceCombo();
    gf_enableCsOidButton(true);
    const bool resolutionGranted = timeBeginPeriod(1) == TIMERR_NOERROR;

    // A stop is looked at on every pass: a simulator that stops delivering
    // its data must not keep the session from ending.
    while (!gf_stopRequested())
    {
        // A pass that catches up is not late for its own sake: its lateness
        // counts from the end of the pass before.
        g_passTiming.begin(std::max(due, lastEnd), clock.now());
        if (g_simRunning.load() == 0 || g_simConnectError.load() != 0)
        {
            lf_flightNotRunning();
            gf_passStepDone(PassStep::notRunning);
        }
        else
        {
            lf_handleAddingStack();
            if (g_userDataArrived.exchange(0) != 0)
            {
                lf_everySecond();
                gf_passStepDone(PassStep::perSecond);
                if (gf_stopRequested())
                {
                    break;
                }
                lf_perSecondJobs();
            }
        }
        const LoopClock::TimePoint now = clock.now();
        if (const std::optional<std::string> line = g_passTiming.end(now))
        {
            gf_logWarning(*line);
        }
        lastEnd = now;
        due = now - due > kCatchUpAtMost ? now + kPeriod : due + kPeriod;
        if (due - now >= kMinimumSleep)
        {
            clock.sleepUntil(due);
        }
    }
    if (resolutionGranted)
    {
        timeEndPeriod(1);
    }
}

} // namespace ovr
