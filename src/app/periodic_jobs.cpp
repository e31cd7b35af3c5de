/*
 * Carries the main loop's timed housekeeping. lf_everySecond runs on each arrival of the user
 * aircraft's data, advances g_tick and takes the window's requests, which arrive as atomic flags
 * read with exchange(0) so each is handled once. lf_every15Seconds runs the slower jobs that
 * detail::jobsDueAt picks from g_tick. lf_flightNotRunning stands in for all of them, pass by
 * pass, while no flight runs. The static-parking update is spread over successive calls through
 * g_parkingUpdatePhase, so the parked traffic asked for in its first step has time to arrive.
 */
#include <algorithm>
#include <ctime>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "airports/apf_reader.h"
#include "airports/option_identity.h"
#include "airports/parking_state.h"
#include "airports/stand_list.h"
#include "airports/weekday_hour.h"
#include "app/main_loop.h"
#include "app/main_loop_detail.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/pass_timing.h"
#include "core/status_line.h"
#include "core/text.h"
#include "core/time.h"
#include "core/user_on_ground.h"
#include "gui/app_window.h"
#include "gui/option_helpers.h"
#include "gui/setting_controls.h"
#include "gui/window_state.h"
#include "liveries/livery_matching.h"
#include "service/traffic_reader.h"
#include "simlink/sim_client.h"
#include "simlink/sim_link_reset.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/adding_stack.h"
#include "traffic/callsign_choices.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_lists.h"
#include "traffic/making_way.h"
#include "traffic/not_created.h"
#include "traffic/park_airports.h"
#include "traffic/parking_adjust.h"
#include "traffic/queues.h"

namespace ovr
{

// Set by lf_flightNotRunning on its first pass and taken back with exchange by lf_everySecond, so
// the stop and the resume are each logged once.
std::atomic<std::uint8_t> g_flightPaused{0};
// 0 means the next step asks for the parked traffic, 1 means it was asked for, and 2 is the one
// extra slot given to a slow answer.
std::atomic<std::uint8_t> g_parkingUpdatePhase{0};

namespace
{

// A move of this many seconds or more in the simulator's epoch between two once-a-second readings
// is taken as a jump of the sim clock.
constexpr std::int64_t kSimTimeJumpSeconds = 30;
constexpr std::int32_t kStaticRenewPeriodMinutes = 20;
constexpr std::int32_t kPassesPerSecond = 100;

// Passes counted down while no flight runs (start-up thread only).
std::int32_t g_pausedPasses = kPassesPerSecond;

// Aircraft still being added or removed are passed over, and nullptr comes back when no active one
// has the callsign.
LiveAc* lf_findActive(const std::string& callsign)
{
    const auto it = std::ranges::find_if(
        g_liveAircraft, [&](const LiveAc& aircraft)
        { return aircraft.sim.simState == SimState::active && aircraft.callsign == callsign; });
    return it == g_liveAircraft.end() ? nullptr : &*it;
}

void lf_setFollowText(std::string text)
{
    g_followText = std::move(text);
    gf_repaintRect(kOptionsAreaRect);
}

void lf_followSimTime()
{
    // Without the professional feed or sim time, the base is not updated either.
    if (g_rtProfessional.load() == 0 || !SIM_TIME.current.load())
    {
        return;
    }
    const std::int64_t simNow = g_simEpoch.load();
    if (std::llabs(simNow - g_simTimeBase.load()) >= kSimTimeJumpSeconds)
    {
        // This is the whole minutes the simulator is behind real time, floored at zero: a sim set
        // 90 minutes back gives 90, and one set ahead gives 0.
        const std::int64_t behind = (static_cast<std::int64_t>(std::time(nullptr)) - simNow) / 60;
        gf_timeShift(static_cast<std::int32_t>(std::max<std::int64_t>(behind, 0)), true);
    }
    // The base is stored on every call, so the normal one-second advance never reaches the
    // threshold; only a change of 30 s or more between readings does.
    g_simTimeBase.store(simNow);
}

void lf_initialiseOnePending()
{
    // One key is taken per call, so a burst of pending keys is spread over as many seconds, and a
    // key whose aircraft has gone is simply dropped.
    if (g_pendingInit.empty())
    {
        return;
    }
    const std::uint32_t key = g_pendingInit.front();
    g_pendingInit.pop_front();
    const auto it = std::ranges::find_if(g_liveAircraft, [key](const LiveAc& a) { return a.aiKey == key; });
    if (it != g_liveAircraft.end())
    {
        // The names of a learned option are taken once: a key comes here
        // again at every landing and arrival at a stand.
        if (it->identityTaken == 0)
        {
            gf_takeIdentityFromOption(g_weekdayHour.load(), *it);
            it->identityTaken = 1;
        }
        lf_removeStaticsFor(*it);
    }
}

void lf_follow()
{
    // Taken in one step: a change requested while this runs stays for the
    // next pass.
    if (g_followChanged.exchange(0) == 0)
    {
        return;
    }
    // The object id is stored only when an active aircraft has the callsign held in
    // CALLSIGN_2_OBJECTID.
    if (const LiveAc* followed = lf_findActive(CALLSIGN_2_OBJECTID.value()))
    {
        g_followedObjectId.store(followed->sim.objectId);
        lf_setFollowText(fmt::format("= {}", gf_idToText(followed->sim.objectId)));
    }
    else
    {
        lf_setFollowText("has left");
    }
}

void lf_flushStatics()
{
    if (g_flushStaticRequested.exchange(0) == 0)
    {
        return;
    }
    gf_removeAllStatics();
    // Turning INITIAL_LOAD_ONLY on also keeps lf_renewStaticsCountdown from scheduling new statics
    // after the flush.
    if (!INITIAL_LOAD_ONLY.current.load())
    {
        INITIAL_LOAD_ONLY.current.store(true);
        gf_showParameterCheck(INITIAL_LOAD_ONLY);
    }
}

void lf_avoidCollisions()
{
    // The two user checks exclude each other by onGround, while the taxi-path clearing runs either
    // way.
    const bool onGround = g_userOnGround.load() != 0;
    if (!onGround && COLLISION_USER_AIR.current.load())
    {
        gf_avoidCollisionUserAir();
    }
    if (onGround && COLLISION_USER_GND.current.load())
    {
        gf_avoidCollisionUserGnd();
    }
    if (COLLISION_LIVE_PARKED_GND.current.load())
    {
        gf_clearStaticsOnTaxiPaths();
    }
}

void lf_removeBlocked()
{
    if (g_blockListChanged.exchange(0) == 0)
    {
        return;
    }
    const std::string blocked = BLOCK_CALLSIGN.value();
    // The flag is spent even when no callsign is blocked.
    if (blocked.empty())
    {
        return;
    }
    if (LiveAc* aircraft = lf_findActive(blocked))
    {
        removeAircraftFromSim(*aircraft);
    }
}

void lf_twoStepParkingUpdate()
{
    if (g_staticParkingArmed.load() == 0)
    {
        return;
    }
    const std::uint8_t phase = g_parkingUpdatePhase.load();
    if (phase == 0)
    {
        // The live aircraft seen from now on are kept out of the statics, and
        // the parked traffic is asked for without waiting for it.
        g_parkingUpdatePhase.store(1);
        gf_parkingBusy();
        g_trafficReader.collecting.store(true);
        gf_armAdjustParkedTraffic();
        return;
    }
    // A slow answer gets one more slot; after that the adjustment goes on
    // without it.
    if (phase == 1 && gf_adjustParkedTrafficPending())
    {
        // Phase 2 is left by the next call whatever the answer, while a prompt answer finishes
        // straight from phase 1.
        g_parkingUpdatePhase.store(2);
        return;
    }
    g_parkingUpdatePhase.store(0);
    gf_clearErrorStatus();
    // The stands read from its file, not the airport list's count, say
    // whether there is anything to adjust.
    if (!g_parkAirport.icao.empty() && !g_stands.empty())
    {
        // exchange reads and clears the option-changed flag together, so a change is passed to
        // exactly one adjustment.
        gf_adjustParking(g_parkingOptionChanged.exchange(0) != 0);
    }
    else
    {
        // Nobody takes the identities collected since the first step: the
        // collection ends here instead of growing for the rest of the
        // session.
        g_trafficReader.takeCollected();
    }
    // The update is disarmed only once its last step is done, and the renewal countdown waits for
    // this before it schedules another.
    g_staticParkingArmed.store(0);
}

void lf_renewStaticsCountdown()
{
    // fetch_sub returns the old value, so this tests the new one: from 20 it fires on the 20th
    // call. The period restarts even when the renewal's conditions fail, so that chance is skipped
    // rather than retried next minute.
    if (g_staticRenewMinutes.fetch_sub(1) - 1 < 1)
    {
        g_staticRenewMinutes.store(kStaticRenewPeriodMinutes);
        if (g_learnedOverride.load() != 0 && !INITIAL_LOAD_ONLY.current.load() && g_parkingBusy.load() == 0 &&
            g_staticParkingArmed.load() == 0)
        {
            gf_scheduleParkingUpdate();
        }
    }
    gf_repaintRect(kOptionsAreaRect);
    if (OBJECTID_LIST.current.load())
    {
        lf_writeLiveAcFile();
    }
}

// The main loop's half of the window's commands that change the traffic.
void lf_takeWindowRequests()
{
    if (std::optional<DestinationRequest> destination = g_destinationRequest.load())
    {
        g_destinationRequest.store(std::nullopt);
        gf_setFirstParkAirport(destination->icao, destination->latitude, destination->longitude);
    }
    if (g_timeShiftFlushRequested.exchange(0) != 0)
    {
        for (LiveAc& aircraft : g_liveAircraft)
        {
            // A queued creation is taken back; one under way goes as soon
            // as its object exists.
            if (aircraft.sim.simState == SimState::active || aircraft.sim.simState == SimState::adding)
            {
                removeAircraftFromSim(aircraft);
            }
        }
        g_liveAircraft.eraseIf([](const LiveAc& aircraft) { return aircraft.sim.createCancelled != 0; });
        gf_removeAllStatics();
        gf_scheduleParkingUpdate();
    }
    if (g_maxLiveChanged.exchange(0) != 0)
    {
        const auto active = std::ranges::count_if(g_liveAircraft, [](const LiveAc& aircraft)
                                                  { return aircraft.sim.simState == SimState::active; });
        // This is the surplus over the new maximum: 25 active with a maximum of 20 removes the
        // five farthest, and a raised maximum removes none.
        for (auto k = active - MAX_LIVE_SEL.current.load(); k > 0; --k)
        {
            gf_removeFarthestLiveAc(-1.0);
        }
    }
    if (g_navLightsChanged.exchange(0) != 0)
    {
        const std::uint32_t on = NAV_LIGHTS_WHILE_PARKED.current.load() ? 1 : 0;
        for (const StaticAc& aircraft : g_staticAircraft)
        {
            if (aircraft.sim.simState == SimState::active)
            {
                gf_setNavLights(aircraft.sim.objectId, on);
            }
        }
        // A live aircraft on its stand is parked as much as a static one.
        for (const LiveAc& aircraft : g_liveAircraft)
        {
            if (aircraft.sim.simState == SimState::active && aircraft.situation() == Situation::parked)
            {
                gf_setNavLights(aircraft.sim.objectId, on);
            }
        }
    }
}

} // namespace

void lf_everySecond()
{
    if (g_flightPaused.exchange(0) != 0)
    {
        gf_log(fmt::format("{} Flight resumed", gf_timeOfDayString()));
        gf_setSessionRunning(true);
    }
    gf_ageStatus();
    gf_updateTrafficCounts();
    gf_setWeekdayHour();
    lf_followSimTime();
    // The tick is advanced before the jobs of this second, and lf_perSecondJobs reads it after
    // this returns.
    g_tick.fetch_add(1);
    lf_initialiseOnePending();
    lf_follow();
    lf_flushStatics();
    lf_takeWindowRequests();
    if (g_csOidRequested.exchange(0) != 0)
    {
        lf_setFollowText("");
        gf_updateLiveCallsignList();
        // lf_follow has already run this second, so the followed aircraft is looked up again on
        // the next one.
        g_followChanged.store(1);
    }
    lf_avoidCollisions();
    lf_removeBlocked();
    gf_tellFoldedNotCreated();
    if (g_parkingBusy.load() != 0)
    {
        gf_repaintRect(kCandidatesStripRect);
    }
}

void lf_every5Seconds()
{
    // While parking is busy the re-read flag is not read, so the request waits for a later call
    // instead of being lost.
    if (g_parkingBusy.load() != 0 || g_rereadRequested.exchange(0) == 0)
    {
        return;
    }
    std::string message;
    // The user's reserved stand is what "Re-read" is for: a changed one is
    // taken over at once.
    if (gf_recheckParkAirports(true, message))
    {
        gf_setStatus(message, true);
    }
    gf_enableRereadButton(true);
    lf_enableSettingControl(DESTINATION);
}

void lf_every15Seconds()
{
    // The tick and armed state are the ones the caller used, so these bits agree with those that
    // brought it here.
    const unsigned jobs = detail::jobsDueAt(g_tick.load(), g_staticParkingArmed.load() != 0);
    lf_twoStepParkingUpdate();
    gf_passStepDone(PassStep::parkingUpdate);
    if ((jobs & detail::kJobEvery30) != 0)
    {
        if (g_noMatchListRequested.exchange(0) != 0)
        {
            lf_clearNoMatchSet();
        }
        if (AUTO_RANGE.current.load())
        {
            gf_autoRange();
        }
        gf_passStepDone(PassStep::every30Seconds);
    }
    if ((jobs & detail::kJobEvery60) != 0)
    {
        lf_renewStaticsCountdown();
        gf_passStepDone(PassStep::every60Seconds);
    }
    if ((jobs & detail::kJobEvery20Minutes) != 0)
    {
        gf_logNoMatches();
        gf_passStepDone(PassStep::every20Minutes);
    }
    if ((jobs & detail::kJobDaily) != 0)
    {
        // Zeroing the tick restarts the schedule that jobsDueAt reads from it.
        g_tick.store(0);
        gf_showLiveryMatchingSummary();
        gf_forgetRememberedLiveries();
        gf_passStepDone(PassStep::daily);
    }
}

void lf_flightNotRunning()
{
    if (g_flightPaused.exchange(1) == 0)
    {
        gf_setSessionRunning(false);
        g_pausedPasses = kPassesPerSecond;
        gf_clearPosUpdates();
        gf_log(fmt::format("{} Flight not running", gf_timeOfDayString()));
    }
    lf_onGroundSlots();
    // The count runs from 99 down to 0 over 100 passes, about a second at 10 ms. At 0 both blocks
    // below run on the same pass and the count restarts at 100.
    --g_pausedPasses;
    if (g_pausedPasses % kPassesPerSecond == 0)
    {
        lf_every5Seconds();
        gf_updateTrafficBox();
    }
    if (g_pausedPasses < 1)
    {
        g_pausedPasses = kPassesPerSecond;
        gf_updateTrafficCounts();
        gf_setWeekdayHour();
    }
}

} // namespace ovr
