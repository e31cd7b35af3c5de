#include "traffic/live_life.h"

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "airports/stand_learning.h"
#include "airports/stand_marks.h"
#include "airports/weekday_hour.h"
#include "core/code_pool.h"
#include "core/flight_text.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "core/user_error.h"
#include "core/user_on_ground.h"
#include "liveries/livery_matching.h"
#include "liveries/registration_lookup.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/flight_plans.h"
#include "traffic/live_lists.h"
#include "traffic/live_parking.h"
#include "traffic/live_spawn.h"
#include "traffic/motion_model.h"
#include "traffic/not_created.h"
#include "traffic/queues.h"
#include "traffic/respawns.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <mutex>
#include <optional>
#include <string_view>

namespace ovr
{

namespace
{

constexpr double kTwoPi = 2.0 * kPi;
constexpr std::int64_t kCreationWaitTicks = 6000; // a minute

} // namespace

// Active and adding2sim live aircraft, counted at the start of each pass and
// kept up to date by the spawns and removals of the pass.
std::int64_t g_liveSlots = 0;

double gf_normalisedHeading(double heading)
{
    double h = std::fmod(heading, kTwoPi);
    if (h < 0.0)
    {
        h += kTwoPi;
    }
    if (std::fabs(h - kTwoPi) < 1e-12)
    {
        h = 0.0;
    }
    return h;
}

void gf_removeCounted(LiveAc& ac)
{
    const bool held = ac.sim.simState == SimState::active || ac.sim.simState == SimState::adding;
    removeAircraftFromSim(ac);
    if (held && ac.sim.simState != SimState::active && ac.sim.simState != SimState::adding)
    {
        --g_liveSlots;
    }
}

namespace
{

void lf_pushPosition(const LiveAc& ac)
{
    g_posUpdates[0]->push_back(PosUpdate{ac.cur.latitude, ac.cur.longitude, ac.cur.pitch, ac.cur.bank,
                                         ac.cur.heading, ac.cur.altitude, ac.cur.verticalSpeed,
                                         ac.cur.trueAirspeed, ac.sim.objectId});
}

// The segment step when the front sample is due, and the per-tick step.
void lf_followSamples(LiveAc& ac)
{
    const SimState state = ac.sim.simState;
    if (g_clock.load() >= ac.samples.front().playMoment)
    {
        nextPosMain(ac);
        ac.cur.verticalSpeed = ac.segmentVerticalSpeed / 60.0;
        ac.cur.trueAirspeed =
            !ac.samples.empty() && ac.samples.front().onGround != 0 ? 0.0 : ac.segmentAirspeed;
    }
    if (ac.sim.simState != state)
    {
        // Removed, or to be created again, by the segment step.
        return;
    }
    // Standing, it may still turn where it stands.
    if (!ac.samples.empty() && (ac.samples.front().onGround == 0 || ac.motion.pivotTicks > 0))
    {
        lf_curveStep(ac);
    }
}

void lf_updateActive(LiveAc& ac)
{
    if (ac.samples.empty())
    {
        gf_log(fmt::format("{} stream empty ? {}, hexid:{}, objectid:{}, alt:{:.0f} ft, lalo:{}, TAS:{:.0f}",
                           "updateLiveAc", gf_flightText(ac), ac.aiKey, gf_idToText(ac.sim.objectId),
                           ac.cur.altitude, fmt::format("{:.6f},{:.6f}", ac.cur.latitude, ac.cur.longitude),
                           ac.cur.trueAirspeed));
        gf_removeCounted(ac);
        return;
    }
    lf_followSamples(ac);
    if (ac.sim.simState != SimState::active)
    {
        return;
    }
    if (ac.sim.objectId != 0)
    {
        lf_pushPosition(ac);
        return;
    }
    gf_log(fmt::format("{} objectid=0? hexid: {},cs:{}, reg:{}, aimo:{} sz:{}", "updateLiveAc", ac.aiKey,
                       ac.callsign, ac.registration, gf_modelKeyText(ac), ac.samples.size()));
    gf_removeCounted(ac);
}

} // namespace

void gf_countLiveSlots()
{
    g_liveSlots = std::ranges::count_if(
        g_liveAircraft, [](const LiveAc& a)
        { return a.sim.simState == SimState::active || a.sim.simState == SimState::adding; });
}

// A creation the simulator never confirms would hold the aircraft, and its
// slot, for the session: after a bounded wait it is dropped (an object that
// still comes is removed as one of an aircraft no longer known).
static void lf_waitForCreation(LiveAc& ac)
{
    if (ac.sim.objectId != 0 && ac.motion.raisedAtCreation == 0 && !ac.samples.empty() &&
        ac.situation() != Situation::parked)
    {
        // It follows its data while it waits for its activation: one created
        // rolling or flying is not held where it appeared and then let go at
        // its data's speed. One on its stand waits there for its engines.
        lf_followSamples(ac);
        if (ac.sim.simState == SimState::adding)
        {
            lf_pushPosition(ac);
        }
    }
    else if (ac.sim.objectId != 0 && ac.motion.raisedAtCreation != 0)
    {
        // Written until the aircraft becomes active: the simulator takes a
        // position only once the object is frozen, a frame or two after its
        // creation.
        lf_pushPosition(ac);
    }
    if (ac.sim.objectId != 0 || g_clock.load() - ac.addingSince <= kCreationWaitTicks)
    {
        return;
    }
    gf_log(fmt::format("{} {} not created within {} s, dropped", "updateLiveAc", gf_flightText(ac),
                       kCreationWaitTicks / 100));
    gf_eraseQueuedCreate(g_createQueueLive, ac);
    ac.sim.erase = 1;
}

bool updateLiveAc(LiveAc& ac)
{
    try
    {
        switch (ac.sim.simState)
        {
        case SimState::buffer:
            lf_spawnDecision(ac);
            break;
        case SimState::active:
            lf_updateActive(ac);
            break;
        case SimState::adding:
            lf_waitForCreation(ac);
            break;
        case SimState::liveryRespawn:
        case SimState::removing:
            break;
        }
    }
    catch (const UserErrorException&)
    {
        throw;
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("{}: {} {}, sz:{}, fs:{}, st:{}", "updateLiveAc", e.what(), gf_flightText(ac),
                           ac.samples.size(), gf_situationText(ac.situation()),
                           gf_simStateText(ac.sim.simState)));
    }
    return ac.sim.erase != 0 || ac.sim.createCancelled != 0;
}

} // namespace ovr
