#include "traffic/ground_stand.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "airports/apf_updates.h"
#include "airports/stand_learning.h"
#include "airports/stand_list.h"
#include "airports/weekday_hour.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "traffic/motion_common.h"
#include "traffic/motion_extend.h"
#include "traffic/queues.h"

namespace ovr
{

void drive2Stand(LiveAc& ac, const Stand& stand, std::int64_t stopsAt)
{
    if (ac.samples.empty())
    {
        gf_log(fmt::format("{} empty sz?", "drive2Stand"));
        return;
    }
    PositionSample& newest = ac.samples.back();
    const double d = gf_distanceNm(gf_at(newest), LatLon{stand.latitude, stand.longitude});
    // Rolling in, it keeps to the pace at which its data comes to its stop,
    // never faster than it rolls: slowed to the stand speed at once, it
    // crept on to the stand long after its data stood.
    double speed = std::max(1.0, ac.standSpeed);
    const double rolls = std::max(ac.motion.rollKt, newest.groundSpeed);
    const std::int64_t now = g_clock.load();
    if (stopsAt > now && rolls > speed)
    {
        speed = std::clamp(d * kTicksPerHour / static_cast<double>(stopsAt - now), speed, rolls);
    }
    const std::int64_t ticks = std::max<std::int64_t>(100, gf_toTicks(d * kTicksPerHour / speed));
    const bool alreadyThere = newest.onGround != 0 && d < 0.00108;
    newest.groundSpeed = speed;
    PositionSample at = newest;
    at.latitude = stand.latitude;
    at.longitude = stand.longitude;
    at.altitude = ac.cur.altitude;
    at.groundSpeed = speed;
    at.trueAirspeed = speed;
    at.track = stand.heading * kRadToDeg;
    at.verticalRate = 0.0;
    at.airborne = 0;
    // Made up: no reported nose.
    at.headingKnown = 0;
    at.onGround = alreadyThere ? 1 : 0;
    at.roll = ac.cur.bank;
    at.playMoment = newest.playMoment + ticks;
    ac.samples.push_back(at);
    PositionSample still = at;
    still.groundSpeed = 0.0;
    still.trueAirspeed = 0.0;
    still.onGround = 1;
    still.playMoment = ac.samples.front().playMoment + 50 + ticks;
    if (still.playMoment <= at.playMoment)
    {
        still.playMoment = at.playMoment + 1;
    }
    ac.samples.push_back(still);
    ac.course = stand.heading;
    if (ac.extrapolationCount > 0 || ac.extrapolated != 0)
    {
        gf_endExtrapolation(ac);
        gf_wideSlack(ac, 3000);
    }
}

void gf_cargoStand(LiveAc& ac)
{
    if (ac.key.cargo == 0 || ac.sim.standFlagCopy != 0)
    {
        return;
    }
    Stand* stand = gf_findStand(static_cast<std::int32_t>(ac.sim.standId));
    if (stand == nullptr || !stand->isRamp())
    {
        return;
    }
    stand->ramp = 0;
    stand->cargo = 1;
    // Saved with the learned file, and counted where the window shows it.
    stand->cargoChanged = 1;
    gf_countApfUpdate();
}

void gf_arriveAtStand(LiveAc& ac)
{
    Stand* stand = gf_findStand(static_cast<std::int32_t>(ac.sim.standId));
    if (stand == nullptr)
    {
        gf_movePhase(ac, Phase::taxi, PhaseCause::standLost);
        return;
    }
    if (stand->occupied != 0)
    {
        // Another aircraft parked there first and keeps the stand and its
        // flag: this one lets go of the stand before it goes.
        ac.sim.standId = 0;
        ac.sim.standFlagCopy = 0;
        ac.extrapolationCount = 1;
        removeAircraftFromSim(ac);
        return;
    }
    if (gf_distanceNm(gf_here(ac), LatLon{stand->latitude, stand->longitude}) > 0.00108)
    {
        gf_movePhase(ac, Phase::taxi, PhaseCause::standLost);
        return;
    }
    gf_movePhase(ac, Phase::parked, PhaseCause::arrives);
    ac.sim.parkedSince = g_weekdayHour.load();
    stand->occupied = 1;
    if (ac.towedMark != 0)
    {
        gf_log(fmt::format("          towed aircraft {} parks", ac.callsign));
    }
    // A short last segment cannot finish a wide turn: it stands straight.
    ac.cur.heading = gf_wrap(stand->heading);
    ac.sim.heading = ac.cur.heading;
    ac.sim.latitude = stand->latitude;
    ac.sim.longitude = stand->longitude;
    if (!ac.samples.empty())
    {
        ac.samples.front().onGround = 1;
        ac.samples.front().groundSpeed = 0.0;
    }
    ac.latitudeStep = 0.0;
    ac.longitudeStep = 0.0;
    ac.parkedTime = gf_loopClock().now().time_since_epoch().count();
    ac.reportedAtStand = 0;
    ac.pullOutWatching = 0;
    ac.pullOutSteps = 0;
    gf_cargoStand(ac);
    gf_setParkedConfig(ac);
    gf_log(fmt::format("{:8}: {:8} arrived at stand", stand->name, ac.callsign));
    gf_queuePendingInit(ac.aiKey);
    lf_addRealStandOption(static_cast<std::int32_t>(ac.sim.standId), ac, 0);
}

} // namespace ovr
