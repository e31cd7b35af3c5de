/*
 * Turns objects the simulator has created into working traffic after a number of main-loop passes,
 * and cleans up when the simulator removes an object or a callsign gets blocked. Each event in
 * g_createdEvents counts its passes in aux. Live objects get a light-toggle event queued at two
 * fixed passes. At kActivationPasses the static or live aircraft is set active and given its
 * engines, lights, spoilers, throttle and flaps. A removal asked for during creation is carried
 * out right after activation. gf_onObjectRemoved either sends a livery-respawn aircraft back to
 * the buffer or drops the aircraft from its list.
 */
#include "traffic/object_activation.h"

#include <algorithm>
#include <array>
#include <mutex>

#include <fmt/format.h>

#include "airports/stand_list.h"
#include "airports/stand_marks.h"
#include "core/flight_text.h"
#include "core/log.h"
#include "core/parameters.h"
#include "core/swap_erase.h"
#include "core/time.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "traffic/flight_plans.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_lists.h"
#include "traffic/queues.h"

namespace ovr
{

namespace
{

constexpr std::uint32_t kFirstToggle = 50;
constexpr std::uint32_t kSecondToggle = 100;
// An entry's pass counter once its object was activated (or is gone).
constexpr std::uint32_t kFinished = 0xFFFFFFFFu;
constexpr double kHighAltitudeFt = 10000.0;
constexpr double kCabinAboveGroundFt = 2000.0;

// A removal requested while the object was still being created waits for activation; the flag is
// cleared before the call, so the removal is done once.
template <class Aircraft> void lf_removeIfAsked(Aircraft& ac)
{
    if (ac.sim.removeWhenCreated != 0)
    {
        ac.sim.removeWhenCreated = 0;
        removeAircraftFromSim(ac);
    }
}

// Activates the static aircraft whose aiKey matches the event; an event whose aircraft is no
// longer in the list has no effect.
void lf_activateStatic(const SimEvent& e)
{
    const auto it =
        std::ranges::find_if(g_staticAircraft, [&](const StaticAc& a) { return a.aiKey == e.key; });
    if (it == g_staticAircraft.end())
    {
        return;
    }
    it->sim.simState = SimState::active;
    it->sim.objectId = e.objectId;
    gf_setParkedConfig(*it);
    gf_log(fmt::format("{:8}: {:8} parked", gf_standName(it->sim.standId), it->callsign));
    lf_removeIfAsked(*it);
}

// Configures a live aircraft from where it is now. Airborne: engines on, spoilers in, and lights
// set from altitude (the low flag needs at most 10000 ft) and height above ground (the last light
// needs at least 2000 ft). For example, 12000 ft altitude and 3000 ft above ground give low 0 and
// last light 1. On the ground: engines off and nav lights from NAV_LIGHTS_WHILE_PARKED when
// parked, engines on otherwise, with lights and flaps depending on taxi and a throttle index that
// differs for rotorcraft.
void lf_activateLive(LiveAc& ac)
{
    const std::uint32_t object = ac.sim.objectId;
    // In the air where it is, whatever its data does half a minute on: one
    // created on short final, its newest samples on the runway, was
    // activated as one on the ground and came down with its flaps in.
    const bool airborne = !ac.samples.empty() && (ac.samples.back().airborne != 0 || !ac.groundMode());
    if (airborne)
    {
        gf_engineStart(object);
        gf_setSpoilers(ac, false);
        const std::uint32_t low = ac.cur.altitude <= kHighAltitudeFt ? 1 : 0;
        const std::array<std::uint32_t, 7> lights{
            1, 1, low, 0, 1, low, ac.aboveGround >= kCabinAboveGroundFt ? 1u : 0u};
        gf_setLights(object, lights);
    }
    else
    {
        gf_setSpoilers(ac, false);
        const bool parked = ac.situation() == Situation::parked;
        std::uint32_t nav = 1;
        if (parked)
        {
            gf_engineShutdown(object);
            nav = NAV_LIGHTS_WHILE_PARKED.current.load() ? 1 : 0;
        }
        else
        {
            gf_engineStart(object);
        }
        const std::array<std::uint32_t, 7> lights{
            nav, parked ? 0u : 1u, 0, ac.situation() == Situation::taxi ? 1u : 0u, 0, 1, 1};
        gf_setLights(object, lights);
        gf_setThrottle(ac, ac.category == AircraftCategory::rotorcraft ? 4 : 0);
        gf_setFlaps(ac, ac.situation() == Situation::taxi ? 1 : 0);
    }
    ac.sim.simState = SimState::active;
    lf_removeIfAsked(ac);
}

} // namespace

void gf_activateNewObjects()
{
    for (SimEvent& e : g_createdEvents)
    {
        if (e.aux == kFinished)
        {
            continue;
        }
        // aux counts main-loop passes since creation; only live objects get the toggles, at passes
        // 50 and 100.
        ++e.aux;
        if (e.type == kSimEventLiveCreated && (e.aux == kFirstToggle || e.aux == kSecondToggle))
        {
            // The client event queue is shared with the simulator link, hence the lock.
            const std::lock_guard lock(g_simConnectMutex);
            g_clientEvents.push_back({e.objectId, kAllLightsToggle, 0});
        }
        if (e.aux < kActivationPasses)
        {
            continue;
        }
        // Statics are matched by key. A live aircraft is matched only when it still owns this
        // object id, so an event whose object was replaced since activates nothing; a livery
        // respawn, for example, sets the id to 0.
        if (e.type == kSimEventStaticCreated)
        {
            lf_activateStatic(e);
        }
        else if (LiveAc* ac = gf_findLiveAc(e.key); ac != nullptr && ac->sim.objectId == e.objectId)
        {
            lf_activateLive(*ac);
        }
        // Activated or not, the event is finished and is erased at the end of this pass.
        e.aux = kFinished;
    }
    std::erase_if(g_createdEvents, [](const SimEvent& e) { return e.aux == kFinished; });
}

void gf_onObjectRemoved(std::uint32_t objectId)
{
    // Object id 0 never matches, so aircraft that hold no object are left alone.
    const auto live = std::ranges::find_if(g_liveAircraft, [&](const LiveAc& a)
                                           { return a.sim.objectId == objectId && objectId != 0; });
    if (live != g_liveAircraft.end())
    {
        if (live->sim.simState == SimState::liveryRespawn)
        {
            // Created again with its new livery; the plan of the old object
            // goes with it.
            if (live->flightPlanSet != 0)
            {
                gf_removeFlightPlan(objectId);
                live->flightPlanSet = 0;
            }
            // Back to the buffer with no object id, so it is created anew from there; its
            // remembered throttle, flaps and air-configuration state are reset.
            live->sim.simState = SimState::buffer;
            live->sim.lastThrottleIndex = 5;
            live->sim.lastFlapsIndex = 4;
            live->sim.objectId = 0;
            live->airConfigDone = 0;
            return;
        }
        if (live->flightPlanSet != 0)
        {
            gf_removeFlightPlan(objectId);
        }
        if (live->sim.simState != SimState::removing)
        {
            // Gone by the simulator's own hand: its stand is free again.
            gf_releaseStandOf(*live);
        }
        // swapErase moves the last aircraft into the freed slot, so list order is not kept.
        g_liveAircraft.swapErase(static_cast<std::size_t>(live - g_liveAircraft.begin()));
        return;
    }
    const auto st = std::ranges::find_if(g_staticAircraft, [&](const StaticAc& a)
                                         { return a.sim.objectId == objectId && objectId != 0; });
    if (st != g_staticAircraft.end())
    {
        gf_swapErase(g_staticAircraft, st);
    }
}

void gf_onCallsignBlocked(std::uint32_t key)
{
    LiveAc* ac = gf_findLiveAc(key);
    if (ac == nullptr)
    {
        return;
    }
    // Buffered ones are only marked for erasing; those being added or already active are removed
    // from the simulator; respawning or removing ones are left to finish.
    switch (ac->sim.simState)
    {
    case SimState::buffer:
        gf_log(fmt::format("{} {} will be removed from buffer while blocked", gf_timeOfDayString(),
                           gf_flightText(*ac)));
        ac->sim.erase = 1;
        break;
    case SimState::adding:
        // Its creation is taken back, or it goes as soon as it exists.
        gf_log(fmt::format("{} removed from simulator immediately while blocked", gf_flightText(*ac)));
        removeAircraftFromSim(*ac);
        break;
    case SimState::active:
        gf_log(fmt::format("{} removed from simulator immediately while blocked", gf_flightText(*ac)));
        removeAircraftFromSim(*ac);
        break;
    case SimState::liveryRespawn:
    case SimState::removing:
        break;
    }
}

} // namespace ovr
