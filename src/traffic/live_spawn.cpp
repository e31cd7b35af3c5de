#include "traffic/live_spawn.h"

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "airports/stand_learning.h"
#include "airports/stand_list.h"
#include "airports/stand_marks.h"
#include "airports/weekday_hour.h"
#include "core/callsign_marks.h"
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
#include "traffic/ground_samples.h"
#include "traffic/ground_stand.h"
#include "traffic/live_life.h"
#include "traffic/live_lists.h"
#include "traffic/live_parking.h"
#include "traffic/making_way.h"
#include "traffic/motion_air.h"
#include "traffic/motion_common.h"
#include "traffic/motion_config.h"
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

constexpr std::size_t kMostQueuedCreates = 11;
constexpr double kUserGroundHoldKt = 8.0;
constexpr double kUserGroundClearNm = 500.0 / kMetresPerNm;
constexpr double kGroundHoldNm = 0.0809935; // 150 m
// Feet of the centre of gravity over the wheels, by category 0..5.
constexpr std::array<double, 6> kTypicalCgHeightFt{4.0, 6.0, 9.0, 14.0, 6.0, 5.0};
constexpr double kRestartPitchDeg = 0.6;
// A standing aircraft whose nose nobody reports waits this long at most
// for its samples to say which way it sets off, and this long for a move
// they already show: waiting for that one, an aircraft that stood 46 s
// before it set off stayed unseen for 31 s of its data's stand.
constexpr std::int64_t kLongestWaitToMoveTicks = 1000;
constexpr std::int64_t kLongestWaitForMoveTicks = 2000;
constexpr std::int64_t kWaitAgainTicks = 100;
constexpr std::string_view kNoLivery = "no match found";

LatLon lf_userAt()
{
    return LatLon{g_userPos.latitude, g_userPos.longitude};
}

// The keys on the adding stack and the live creations queued.
std::size_t lf_creationsWaiting()
{
    return g_addingStack.size() + g_createQueueLive.size();
}

// The aircraft stays out of the simulator for a reason it tells once.
void lf_notCreated(LiveAc& ac, std::string_view reason)
{
    gf_logNotCreated(ac, ac.aiKey, reason);
    ac.sim.erase = 1;
}

// Its front sample's moment passed before it was shown: the fastest of
// the move under way is kept, and where it stood before that move, for the
// first samples it is shown with say nothing of how that move began.
void lf_passFront(LiveAc& ac)
{
    const PositionSample& s = ac.samples.front();
    const bool rolls = s.airborne == 0 && s.onGround == 0 && s.groundSpeed > 0.0;
    ac.passedMoveKt = rolls ? std::max(ac.passedMoveKt, s.groundSpeed) : 0.0;
    if (s.airborne != 0)
    {
        ac.passedStandMoment = 0;
    }
    else if (!rolls)
    {
        ac.passedStandAt = gf_at(s);
        ac.passedStandMoment = s.playMoment;
    }
    ac.samples.pop_front();
}

bool lf_mixedStream(const LiveAc& ac)
{
    bool air = false;
    bool ground = false;
    for (const PositionSample& s : ac.samples)
    {
        (s.airborne != 0 ? air : ground) = true;
    }
    return air && ground;
}

void lf_takeIdentity(LiveAc& ac)
{
    if (ac.key.mark == 0)
    {
        if (const std::optional<FlightKey> registered = gf_findRegistrationKey(ac.registration))
        {
            ac.key = *registered;
            g_liveAircraft.identityChanged();
        }
    }
    if (ac.key.airline == 0)
    {
        const std::optional<std::string> airline = gf_airlineFromCallsign(ac.callsign);
        ac.key.airline = gf_airlineId(airline ? *airline : std::string("PVT"));
    }
}

void lf_setFlightPlan(LiveAc& ac)
{
    if (ac.origin.empty() || ac.destination.empty())
    {
        return;
    }
    const std::filesystem::path path = lf_flightPlanPath(ac.sim.objectId);
    bool set = lf_writeFlightPlan(path, ac);
    if (set && g_simIs2020.load() != 0)
    {
        const std::string narrow = gf_utf8ToAcp(gf_pathToUtf8(path));
        const std::lock_guard lock(g_simConnectMutex);
        set = SimConnect_AISetAircraftFlightPlan(g_simConnect, ac.sim.objectId, narrow.c_str(),
                                                 kReqFlightPlan) == 0;
    }
    ac.flightPlanSet = set ? 1 : 0;
    if (!set)
    {
        gf_log(fmt::format("{} creating a flight plan failed", gf_flightText(ac)));
    }
}

void lf_placeOnGround(LiveAc& ac)
{
    if (!ac.groundMode())
    {
        // Created anew where its samples have come down meanwhile.
        gf_movePhase(ac, Phase::heldOnGround, PhaseCause::createdOnGround);
    }
    gf_setGear(ac, true);
    ac.verticalStep = 0.0;
    if (ac.situation() == Situation::parked)
    {
        ac.sim.parkedSince = g_weekdayHour.load();
        // From now on the stand is taken: an aircraft taxiing in finds it so.
        gf_setStandOccupied(ac.sim.standId, true);
        gf_log(fmt::format("{:8}: {:8} parks", gf_standName(ac.sim.standId), ac.callsign));
        std::erase_if(g_parkCandidates, [&](const ParkCandidate& c)
                      { return c.standId == static_cast<std::int32_t>(ac.sim.standId); });
        for (StaticAc& st : g_staticAircraft)
        {
            if (st.sim.standId == ac.sim.standId && st.sim.simState == SimState::active)
            {
                gf_log(fmt::format("{:8}: {:8} parks over static {} ", gf_standName(ac.sim.standId),
                                   ac.callsign, st.callsign));
                removeAircraftFromSim(st);
                break;
            }
        }
    }
    ac.attitudeTicks = 1;
}

double lf_typicalCgHeight(const LiveAc& ac)
{
    return ac.staticCgHeight > 0.0 ? ac.staticCgHeight
                                   : kTypicalCgHeightFt[std::min<std::size_t>(gf_categoryIndex(ac.category),
                                                                              kTypicalCgHeightFt.size() - 1)];
}

// Created on its stand, it keeps of its later samples only those that
// already show it leaving (taken while its creation waited for its play
// moment), from the first that rolls: it leaves along them when they
// play. Cut to its stand, it stood there while its data drove away, and
// was seen leaving only by samples far along its way.
void lf_keepSamplesLeaving(LiveAc& ac, const Stand& stand)
{
    const LatLon standAt{stand.latitude, stand.longitude};
    const auto begin = ac.samples.begin() + 1;
    const auto away = std::find_if(begin, ac.samples.end(),
                                   [&](const PositionSample& s) {
                                       return s.airborne == 0 && gf_distanceNm(standAt, gf_at(s)) > ac.radius;
                                   });
    if (away == ac.samples.end())
    {
        ac.samples.resize(1);
        return;
    }
    const auto rolls = std::find_if(begin, away + 1, [](const PositionSample& s) { return s.onGround == 0; });
    ac.samples.erase(begin, rolls);
}

// Standing with no nose known, it waits for its samples to set off while
// those the delay holds do, or for a few seconds for them to: its creation
// is not put off for as long as its data stands.
bool lf_waitsToMove(LiveAc& ac)
{
    const std::int64_t front = ac.samples.front().playMoment;
    if (ac.waitsToMoveFrom == 0)
    {
        ac.waitsToMoveFrom = front;
    }
    const std::int64_t waited = front - ac.waitsToMoveFrom;
    return waited < kLongestWaitToMoveTicks ||
           (waited < kLongestWaitForMoveTicks &&
            std::any_of(ac.samples.begin() + 1, ac.samples.end(),
                        [](const PositionSample& s) { return s.airborne == 0 && !gf_standsAt(s); }));
}

} // namespace

bool lf_aheadOfUser(LiveAc& ac, int mode)
{
    const double maxDistance = mode == 0 ? 4.0 : 6.0;
    const double maxAltitude = mode == 0 ? 1000.0 : 3000.0;
    const double maxSide = mode == 0 ? 700.0 : 4000.0;
    // The height first: most aircraft are at other levels, and it spares
    // them the distance, which every live aircraft costs once a second.
    if (std::fabs(ac.cur.altitude - g_userPos.altitude) >= maxAltitude)
    {
        return false;
    }
    const double d = gf_distanceNm(lf_userAt(), LatLon{ac.cur.latitude, ac.cur.longitude});
    if (d > maxDistance)
    {
        return false;
    }
    double x = ac.cur.heading - gf_bearing(lf_userAt(), LatLon{ac.cur.latitude, ac.cur.longitude});
    x = std::remainder(x, kTwoPi);
    const double feet = d * kFeetPerNm;
    if (std::cos(x) * feet <= 0.0 || std::fabs(std::sin(x)) * feet > maxSide)
    {
        return false;
    }
    gf_removeCounted(ac);
    return true;
}

bool lf_holdNearUser(LiveAc& ac)
{
    const PositionSample& front = ac.samples.front();
    if (g_userOnGround.load() != 0)
    {
        if (ac.holdNearUser != 0)
        {
            const double fromUser = gf_distanceNm(lf_userAt(), gf_at(front));
            if (g_userPos.groundSpeed > kUserGroundHoldKt ||
                (front.airborne == 0 &&
                 !(front.groundSpeed <= kUserGroundHoldKt && fromUser >= kUserGroundClearNm)))
            {
                lf_passFront(ac);
                return true;
            }
        }
        if (COLLISION_USER_GND.current.load() && front.airborne == 0 &&
            gf_distanceNm(lf_userAt(), gf_at(front)) <= kGroundHoldNm)
        {
            lf_passFront(ac);
            return true;
        }
        return false;
    }
    if (!COLLISION_USER_AIR.current.load())
    {
        return false;
    }
    ac.cur.latitude = front.latitude;
    ac.cur.longitude = front.longitude;
    ac.cur.altitude = front.altitude;
    ac.cur.heading = gf_normalisedHeading(front.track * kDegToRad);
    if (lf_aheadOfUser(ac, 1))
    {
        if (ac.sim.erase != 0)
        {
            gf_logNotCreated(ac, ac.aiKey, "ahead of the user aircraft");
        }
        ac.holdNearUser = 1;
        lf_passFront(ac);
        return true;
    }
    if (ac.holdNearUser != 0)
    {
        lf_passFront(ac);
        return true;
    }
    return false;
}

void lf_spawnDecision(LiveAc& ac)
{
    if (ac.samples.empty())
    {
        ac.sim.erase = 1;
        return;
    }
    if (g_clock.load() < ac.samples.front().playMoment)
    {
        return;
    }
    if (ac.samples.size() == 1)
    {
        // Its reports ran out before it could be created: seen once, or
        // its reports dropped one by one while others waited for creation
        // (below). It comes back with its next report.
        lf_passFront(ac);
        lf_notCreated(ac, lf_creationsWaiting() >= kMostQueuedCreates
                              ? gf_reportsRanOutReason(lf_creationsWaiting())
                              : std::string("one report only when it was due"));
        return;
    }
    if (kGhostMark.on(ac.callsign) &&
        std::ranges::find(g_liveCallsigns, ac.callsign) != g_liveCallsigns.end())
    {
        lf_notCreated(ac, "a ghost of a live flight");
        return;
    }
    if (lf_mixedStream(ac))
    {
        lf_passFront(ac);
        return;
    }
    if (lf_holdNearUser(ac))
    {
        return;
    }
    // Standing, its nose unknown: it is shown once its samples say which
    // way it sets off, never with a nose it would have to turn round.
    if (ac.phase == Phase::birth && ac.respawnMark == 0 && gf_setOffWayUnseen(ac))
    {
        return;
    }
    // The keys on the adding stack count as queued: a whole reply of new
    // aircraft is decided in one pass, before the stack turns any of them
    // into requests, and would otherwise all pass. At one creation per
    // 500 ms the requests past the first hundred or so outwait their minute
    // in adding2sim and are dropped, to be decided again later.
    if (lf_creationsWaiting() >= kMostQueuedCreates && ac.phase == Phase::birth)
    {
        lf_passFront(ac);
        return;
    }
    const std::int32_t maxLive = MAX_LIVE_SEL.current.load();
    if (maxLive <= 0)
    {
        lf_notCreated(ac, "MAX_LIVE_SEL is 0");
        return;
    }
    if (g_liveSlots >= maxLive)
    {
        const double d = gf_distanceNm(lf_userAt(), gf_at(ac.samples.front()));
        if (gf_removeFarthestLiveAc(d))
        {
            lf_notCreated(ac, fmt::format("MAX_LIVE_SEL {} reached", maxLive));
            return;
        }
        --g_liveSlots;
    }
    const std::string blocked = BLOCK_CALLSIGN.value();
    if (!blocked.empty() && blocked == ac.callsign)
    {
        lf_notCreated(ac, "its callsign is blocked");
        return;
    }
    lf_takeIdentity(ac);
    if (!gf_isRealRegistration(ac.callsign))
    {
        ac.callsign = ac.registration;
        g_liveAircraft.identityChanged();
        if (!gf_isRealRegistration(ac.callsign))
        {
            lf_notCreated(ac, "neither callsign nor registration");
            return;
        }
    }
    if (g_noMatch.contains(gf_modelKeyText(ac)))
    {
        lf_notCreated(ac, kNoLivery);
        return;
    }
    if (kGhostMark.on(ac.callsign) && lf_realFlightExists(ac.callsign))
    {
        lf_notCreated(ac, "a ghost of a live flight");
        return;
    }
    spawnLiveAc(ac);
}

void spawnLiveAc(LiveAc& ac)
{
    if (ac.samples.size() < 2)
    {
        gf_log(fmt::format("{} sz:{}", "spawnLiveAc", ac.samples.size()));
        return;
    }
    if (ac.samples[1].onGround != 0)
    {
        // Created standing where its stop stands, it has the nose the stop
        // reports, not the one it rolled in with: an airliner that had lined
        // up was created along the taxiway and pivoted 90 degrees in its
        // data's stop.
        const PositionSample& stop = ac.samples[1];
        if (stop.headingKnown != 0 && gf_samePlace(ac.samples[0], stop))
        {
            ac.samples[0].headingKnown = 1;
            ac.samples[0].trueHeading = stop.trueHeading;
        }
        ac.samples[0].onGround = 1;
        ac.samples[0].groundSpeed = 0.0;
        ac.samples[1].groundSpeed = 0.0;
        if (ac.samples.size() > 2 && ac.samples[2].onGround != 0)
        {
            ac.samples[2].groundSpeed = 0.0;
        }
    }
    else
    {
        ac.samples[0].onGround = 0;
    }
    if (ac.situation() == Situation::birth)
    {
        if (ac.liveryTitle.empty())
        {
            if (const std::optional<std::string_view> remembered = gf_isFailedLivery(ac.aiKey))
            {
                ac.liveryTitle = *remembered;
            }
            else
            {
                gf_matchLivery4SpawnedAc(ac);
                if (!ac.liveryTitle.empty())
                {
                    gf_rememberLivery(ac.aiKey, ac.liveryTitle);
                }
            }
        }
        if (ac.liveryTitle.empty())
        {
            if (!ac.registration.empty())
            {
                g_noMatch.insert(gf_modelKeyText(ac));
            }
            // The list of keys without a match comes only every 20 minutes
            // and leaves out aircraft without a registration.
            lf_notCreated(ac, kNoLivery);
            return;
        }
        if (ac.samples.front().airborne != 0)
        {
            gf_movePhase(ac, Phase::air, PhaseCause::spawnedInAir);
        }
        else if (const std::optional<Stand> stand = lf_standForNewAc(ac))
        {
            ac.sim.latitude = stand->latitude;
            ac.sim.longitude = stand->longitude;
            ac.sim.heading = stand->heading;
            ac.sim.standId = static_cast<std::uint32_t>(stand->numericId);
            ac.sim.standFlagCopy = stand->cargo;
            gf_movePhase(ac, Phase::parked, PhaseCause::spawnedOnStand);
            ac.sim.parkedSince = g_weekdayHour.load();
            ac.parkedTime = gf_loopClock().now().time_since_epoch().count();
            ac.pullOutWatching = 0;
            ac.pullOutSteps = 0;
            gf_cargoStand(ac);
            lf_keepSamplesLeaving(ac, *stand);
            ac.samples.front().latitude = stand->latitude;
            ac.samples.front().longitude = stand->longitude;
            ac.samples.front().track = stand->heading * kRadToDeg;
            lf_addRealStandOption(stand->numericId, ac, 1);
            gf_checkMaxPark(1);
        }
        else if (ac.samples[1].onGround != 0 && !gf_departsFromParkAirport(ac) &&
                 ac.samples.front().headingKnown == 0 && lf_waitsToMove(ac))
        {
            // Standing away from the stands with no nose reported, about to
            // set off: it is created once it moves, nose along the way it
            // leaves. Standing on, it is created standing, nose along the
            // way it last moved (its track): waiting for it to move left it
            // unseen while its data stood (45 s, a real-time run). Its
            // data standing on, it asks again in a second, not at its next
            // report of the stand, which may come 18 s on.
            PositionSample& front = ac.samples.front();
            const PositionSample& next = ac.samples[1];
            const std::int64_t again = g_clock.load() + kWaitAgainTicks;
            if (gf_standsAt(next) && gf_samePlace(front, next) && next.playMoment > again)
            {
                front.playMoment = again;
                return;
            }
            lf_passFront(ac);
            return;
        }
        else
        {
            // Rolling, or standing still away from the stands (holding
            // short, queueing, at a stand the program does not know) with a
            // departure's or a reported nose: it waits where it stands.
            // Waiting for it to move left it unseen while its data stood.
            gf_movePhase(ac, Phase::taxi, PhaseCause::spawnedRolling);
            // Rolling, it rolls on at its data's speed, not from standing.
            ac.motion.rollKt = ac.samples.front().groundSpeed;
            // A first report that stands before its samples roll: it waits
            // there and sets off when they do, not creeping to the next.
            if (ac.samples[0].onGround == 0 && ac.samples[0].groundSpeed == 0.0)
            {
                ac.samples[0].onGround = 1;
            }
        }
    }
    if (ac.sim.erase != 0)
    {
        return;
    }
    lf_initialAttitude(ac);
    ac.sim.simState = SimState::adding;
    ac.addingSince = g_clock.load();
    ++g_liveSlots;
    g_addingStack.push_back(ac.aiKey);
    if (!ac.callsign.empty() && !kGhostMark.on(ac.callsign))
    {
        lf_ghostReplaced(ac.callsign);
    }
}

double gf_createdBank(const LiveAc& ac)
{
    // The bank it flew before it was created again. A new aircraft starts
    // with its wings level: it flies its first way straight to its next
    // sample and turns there. With the bank its data reported in a turn (or
    // a stale or noisy one on a straight way), it flew on straight banked
    // 25 degrees for 7 s while its wings levelled.
    const PositionSample& front = ac.samples.front();
    return front.rollKnown != 0 && ac.respawnMark != 0 ? front.roll : 0.0;
}

void lf_initialAttitude(LiveAc& ac)
{
    gf_queuePendingInit(ac.aiKey);
    const PositionSample& front = ac.samples.front();
    ac.cur.latitude = front.latitude;
    ac.cur.longitude = front.longitude;
    ac.cur.altitude = front.altitude;
    if (front.airborne == 0 && front.altitude == 0.0)
    {
        // A ground sample carries no altitude: the aircraft appears at its
        // field's elevation, not below the ground, until the simulator
        // reports the ground under it.
        ac.cur.altitude = gf_fieldElevationAt(front.latitude, front.longitude).value_or(0.0);
    }
    if (front.airborne == 0)
    {
        // Created on its wheels, not on its belly: until the simulator
        // reports the aircraft's own height, a typical one of its kind.
        ac.staticCgHeight = lf_typicalCgHeight(ac);
        ac.cur.altitude += ac.staticCgHeight;
    }
    else if (const std::optional<double> field = gf_fieldElevationAt(front.latitude, front.longitude))
    {
        // A pressure altitude a few feet below the field's elevation is no
        // reason to create the aircraft inside the ground.
        ac.cur.altitude = std::max(ac.cur.altitude, *field + lf_typicalCgHeight(ac));
    }
    ac.cur.trueAirspeed = front.trueAirspeed;
    ac.cur.verticalSpeed = front.verticalRate / 60.0;
    ac.segmentVerticalSpeed = front.verticalRate;
    ac.segmentAirspeed = front.trueAirspeed;
    if (front.airborne != 0)
    {
        ac.cur.pitch = ac.category == AircraftCategory::rotorcraft ? gf_rotorPitch(front.groundSpeed)
                                                                   : gf_pitchForRate(front.verticalRate);
    }
    else
    {
        ac.cur.pitch = kRestartPitchDeg * kDegToRad;
    }
    ac.cur.bank = gf_createdBank(ac);
    double heading = 0.0;
    if (ac.respawnMark != 0)
    {
        heading = ac.respawnHeading;
    }
    else if (ac.situation() == Situation::parked && front.headingKnown == 0)
    {
        heading = ac.sim.heading;
    }
    else if (front.airborne == 0 && front.headingKnown != 0)
    {
        // On the ground the nose is where the data says, on its stand,
        // standing or pushed back as much as rolling: a track is no heading.
        heading = front.trueHeading;
    }
    else if (const std::optional<double> standNose =
                 front.airborne == 0 && ac.situation() != Situation::parked ? gf_pushedOffStandNose(ac)
                                                                            : std::nullopt)
    {
        // Seen from the middle of its pushback: the nose is the stand's,
        // never along its first move backwards.
        heading = *standNose;
        ac.motion.backing = 1;
        ac.motion.pushedAlong = 1;
        ac.motion.pushedFrom = gf_at(front);
    }
    else if (ac.samples[1].onGround != 0)
    {
        // Standing, its track is where it last moved: where it then sets
        // off under its own power more than a quarter turn off that, its
        // last move was a push. Nosed along it, a departure created just
        // after its pushback turned round on the spot as it taxied off.
        heading = front.track * kDegToRad;
        if (const std::optional<double> way = gf_ownPowerWayOut(ac);
            way && std::fabs(gf_turn(heading, *way)) > kPi / 2.0)
        {
            heading = *way;
        }
    }
    else if (ac.category == AircraftCategory::rotorcraft && front.headingKnown != 0 &&
             gf_distanceNm(gf_at(front), gf_at(ac.samples[1])) * kMetresPerNm <= kRotorcraftMovesMetres)
    {
        // A hovering rotorcraft points where the feed says.
        heading = front.trueHeading;
    }
    else
    {
        heading = gf_bearing(gf_at(front), gf_at(ac.samples[1]));
        // The way to a next sample within the scatter of a standing
        // aircraft's positions points anywhere.
        const std::optional<double> way =
            front.airborne == 0 &&
                    gf_distanceNm(gf_at(front), gf_at(ac.samples[1])) * kMetresPerNm < kBeyondScatterMetres
                ? gf_ownPowerWayOut(ac)
                : std::nullopt;
        heading = way.value_or(heading);
    }
    ac.cur.heading = gf_normalisedHeading(heading);
    ac.course = ac.cur.heading;
    ac.headingStep = 0.0;
    ac.holdNearUser = 0;
}

bool gf_onLiveAcCreated(LiveAc& ac, const SimEvent& event)
{
    // Ids up to the user aircraft's are never one of ours (2 while the
    // simulator has not named the user's); every id above it may be.
    if (event.objectId < 3 && event.objectId <= g_userObjectId.load())
    {
        return false;
    }
    ac.sim.objectId = event.objectId;
    ac.aboveGround = event.b;
    if (!ac.samples.empty() && ac.samples.front().airborne == 0)
    {
        lf_placeOnGround(ac);
    }
    else
    {
        gf_configureAirSpawn(ac);
        const double lowest = event.a + lf_typicalCgHeight(ac);
        if (ac.cur.altitude < lowest)
        {
            // Created inside terrain the program did not know: out of it at
            // once, not when the aircraft becomes active.
            ac.aboveGround += lowest - ac.cur.altitude;
            ac.cur.altitude = lowest;
            ac.motion.raisedAtCreation = 1;
        }
    }
    lf_setFlightPlan(ac);
    bool failed = false;
    {
        const std::lock_guard lock(g_simConnectMutex);
        failed = SimConnect_RequestDataOnSimObject(g_simConnect, kReqStaticValues, kDefStaticValues,
                                                   ac.sim.objectId, SIMCONNECT_PERIOD_ONCE, 0, 0, 0, 0) < 0;
    }
    if (failed)
    {
        gf_log("SimConnect request StaticCG fails");
        gf_onSimRequestError();
    }
    return true;
}

} // namespace ovr
