#include "traffic/adding_stack.h"

#include <algorithm>
#include <cmath>

#include <mutex>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "airports/airport_panel_figures.h"
#include "airports/stand_list.h"
#include "core/flight_text.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "core/pass_timing.h"
#include "core/swap_erase.h"
#include "core/text.h"
#include "core/window_repaint.h"
#include "liveries/livery_matching.h"
#include "service/traffic_handover.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/user_aircraft.h"
#include "traffic/ground_samples.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_life.h"
#include "traffic/live_lists.h"
#include "traffic/live_parking.h"
#include "traffic/live_spawn.h"
#include "traffic/making_way.h"
#include "traffic/motion_air.h"
#include "traffic/motion_common.h"
#include "traffic/motion_landing.h"
#include "traffic/motion_model.h"
#include "traffic/motion_takeoff.h"
#include "traffic/not_created.h"
#include "traffic/object_activation.h"
#include "traffic/queues.h"
#include "traffic/received_intake.h"
#include "traffic/respawns.h"
#include "traffic/static_parking.h"

namespace ovr
{

namespace
{

constexpr std::int64_t kRemovalPeriod = 10; // ticks: one removal per 100 ms
constexpr std::int64_t kCreatePeriod = 50;  // one creation per 500 ms
constexpr std::int64_t kNearbyPeriod = 20;  // the aircraft in range every 200 ms
constexpr std::int64_t kUserPeriod = 100;   // the user aircraft once a second
// The simulator activates an object two seconds after its creation.
constexpr std::int64_t kUntilActivation = 200; // ticks
constexpr double kMinCgHeightFt = 1.0;
constexpr double kMaxCgHeightFt = 35.0;
constexpr double kLowestStaticPitch = -1.0 * kDegToRad;
constexpr double kHighestStaticPitch = 2.5 * kDegToRad;
constexpr double kDefaultStaticPitch = 0.7 * kDegToRad;

// Main-loop thread: the events of one pass, swapped out of the shared queue
// so that the traffic logic acts on them without g_objectEventsMutex (it
// queues simulator work, which takes g_simConnectMutex).
std::vector<SimEvent> g_eventsInHand;

// The live aircraft by object id, built at the first event of a pass that
// needs it and dropped when an event changes the list. An open-addressed
// table whose room stays from pass to pass: a hash map made and freed a node
// per aircraft on every pass with events, which cost more than the search.
class ObjectIndex
{
  public:
    LiveAc* find(std::uint32_t objectId)
    {
        std::vector<Slot>& slots = storage();
        if (!m_valid)
        {
            build(slots);
        }
        if (objectId == 0)
        {
            return nullptr;
        }
        for (std::size_t i = home(objectId, slots.size());; i = (i + 1) & (slots.size() - 1))
        {
            if (slots[i].objectId == objectId)
            {
                return &g_liveAircraft[slots[i].at];
            }
            if (slots[i].objectId == 0)
            {
                return nullptr;
            }
        }
    }
    void invalidate() { m_valid = false; }

  private:
    struct Slot
    {
        std::uint32_t objectId = 0; // 0: empty (no object has id 0)
        std::size_t at = 0;
    };

    // One pass's index at a time, on the main loop's thread.
    static std::vector<Slot>& storage()
    {
        static std::vector<Slot> slots;
        return slots;
    }

    static std::size_t home(std::uint32_t objectId, std::size_t size)
    {
        return static_cast<std::size_t>((objectId * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
    }

    // At most half full; of two aircraft with one id the first is found.
    void build(std::vector<Slot>& slots)
    {
        std::size_t size = 16;
        while (size < 2 * g_liveAircraft.size())
        {
            size *= 2;
        }
        slots.assign(size, Slot{});
        for (std::size_t at = 0; at < g_liveAircraft.size(); ++at)
        {
            const std::uint32_t id = g_liveAircraft[at].sim.objectId;
            if (id == 0)
            {
                continue;
            }
            std::size_t i = home(id, size);
            while (slots[i].objectId != 0 && slots[i].objectId != id)
            {
                i = (i + 1) & (size - 1);
            }
            if (slots[i].objectId == 0)
            {
                slots[i] = Slot{id, at};
            }
        }
        m_valid = true;
    }

    bool m_valid = false;
};

void lf_onGroundData(LiveAc& ac, const SimEvent& e)
{
    if (e.key == 1 && !ac.groundMode() && ac.attitudeTicks <= 1 && ac.sim.simState != SimState::removing &&
        ac.situation() != Situation::takeOff)
    {
        if (ac.landingMark())
        {
            gf_onTouchdown(ac);
        }
        else if (!gf_climbsAway(ac, e.a) && ac.phase != Phase::birth)
        {
            // Down without a landing under way: held on the ground, it rolls
            // or lifts off again as its samples go.
            gf_movePhase(ac, Phase::heldOnGround, PhaseCause::groundReported);
            ac.verticalStep = 0.0;
            ac.attitudeTicks = 1;
        }
    }
    ac.aboveGround = e.b;
    if (ac.groundMode() || ac.attitudeTicks >= 2)
    {
        ac.cur.altitude = e.a + ac.staticCgHeight;
    }
    else if (ac.cur.altitude < e.a + ac.staticCgHeight && !ac.landingMark())
    {
        // Flying on samples below the terrain (a lift-off read before the
        // field's elevation was known): on the ground, not through it.
        ac.aboveGround += e.a + ac.staticCgHeight - ac.cur.altitude;
        ac.cur.altitude = e.a + ac.staticCgHeight;
    }
}

void lf_takeStaticValues(LiveAc& ac, const SimEvent& e)
{
    if (e.a >= kMinCgHeightFt && e.a <= kMaxCgHeightFt)
    {
        ac.staticCgHeight = e.a;
    }
    ac.staticPitch = e.b <= kLowestStaticPitch || e.b > kHighestStaticPitch ? kDefaultStaticPitch : e.b;
}

void lf_dropFailedCreation(std::uint32_t key, ObjectIndex& index)
{
    if (key > kLiveKeyAbove)
    {
        const auto it =
            std::ranges::find_if(g_liveAircraft, [key](const LiveAc& a) { return a.aiKey == key; });
        if (it != g_liveAircraft.end())
        {
            gf_liveryNotCreated(*it);
            g_liveAircraft.swapErase(static_cast<std::size_t>(it - g_liveAircraft.begin()));
            index.invalidate();
        }
        return;
    }
    const auto it =
        std::ranges::find_if(g_staticAircraft, [key](const StaticAc& a) { return a.aiKey == key; });
    if (it != g_staticAircraft.end())
    {
        gf_liveryNotCreated(*it);
        gf_swapErase(g_staticAircraft, it);
    }
}

void lf_onLiveCreated(const SimEvent& e, ObjectIndex& index)
{
    LiveAc* ac = gf_findLiveAc(e.key);
    if (ac == nullptr)
    {
        // The request is no longer known (its aircraft was dropped while the
        // creation was under way): the object would stand frozen for the
        // rest of the session.
        if (e.objectId > g_userObjectId.load())
        {
            gf_log(fmt::format("{} object {} of an aircraft no longer known is removed", "lf_onGroundSlots",
                               e.objectId));
            gf_queueObjectRemoval(e.objectId);
        }
        return;
    }
    if (gf_onLiveAcCreated(*ac, e))
    {
        g_createdEvents.push_back(e);
        g_createdEvents.back().aux = 0;
        index.invalidate();
    }
}

void lf_popAddingStack()
{
    if (g_addingStack.empty())
    {
        return;
    }
    const std::uint32_t key = g_addingStack.back();
    g_addingStack.pop_back();
    LiveAc* ac = gf_findLiveAc(key);
    if (ac == nullptr)
    {
        return;
    }
    if (ac->callsign.empty())
    {
        gf_log(fmt::format("{} {} objectid = 0?", "lf_handleAddingStack", gf_flightText(*ac)));
        // Nothing would ever create it; it must not wait in adding2sim.
        ac->sim.erase = 1;
        return;
    }
    CreateRequest request;
    request.initPosition.Latitude = ac->cur.latitude;
    request.initPosition.Longitude = ac->cur.longitude;
    request.initPosition.Altitude = ac->cur.altitude;
    request.initPosition.Pitch = ac->cur.pitch * kRadToDeg;
    request.initPosition.Bank = ac->cur.bank * kRadToDeg;
    request.initPosition.Heading = ac->cur.heading * kRadToDeg;
    // An aircraft created on the ground is put there by the simulator, on
    // its own wheels: the altitude the program has for it until the first
    // ground report (the field's elevation and a typical height of the
    // type's centre of gravity) would leave it a few feet up or down.
    request.initPosition.OnGround = !ac->samples.empty() && ac->samples.front().airborne == 0 ? 1 : 0;
    request.initPosition.Airspeed = 0;
    request.callsign = ac->callsign;
    request.liveryTitle = ac->liveryTitle;
    request.key = ac->aiKey;
    g_createQueueLive.push_back(std::move(request));
}

// Where the data turns steadily from `f` to `n` (a glider circling in a
// thermal), `f` moved on round the circle it flies through both, `share`
// of the way in time, with the whole circles the reported speeds fly
// between them; returns how far it turned (radians, to the right). None
// where the data does not circle.
std::optional<double> lf_circledTo(PositionSample& f, const PositionSample& n, double share)
{
    const double half = gf_steadyHalfTurn(f, n);
    const double chordNm = gf_distanceNm(gf_at(f), gf_at(n));
    if (half == 0.0 || chordNm <= 0.0 || f.groundSpeed <= 0.0 || n.groundSpeed <= 0.0)
    {
        return std::nullopt;
    }
    const double side = half > 0.0 ? 1.0 : -1.0;
    const double radiusNm = chordNm / (2.0 * std::sin(std::fabs(half)));
    const double wayNm = (f.groundSpeed + n.groundSpeed) / 2.0 * (n.feedTime - f.feedTime) / 3600.0;
    const double circles = std::max(0.0, std::round((wayNm / radiusNm - 2.0 * std::fabs(half)) / kTwoPi));
    const double turned = side * (2.0 * std::fabs(half) + kTwoPi * circles) * share;
    const double track = f.track * kDegToRad;
    const LatLon centre = gf_destinationPoint(gf_at(f), track + side * kPi / 2.0, radiusNm * kFeetPerNm);
    const LatLon on = gf_destinationPoint(centre, track - side * kPi / 2.0 + turned, radiusNm * kFeetPerNm);
    f.latitude = on.lat;
    f.longitude = on.lon;
    return turned;
}

// Creations go one per 500 ms: the last aircraft of a full reply waits
// seconds for its turn. One in the air or rolling on the ground is created
// where its data has come to by then, not where it was when it was decided,
// which it would only catch up with over the following minute. One standing
// or pushed back is created where it was decided. One whose reports ran
// out while it waited is not created (false): put where its last report
// was, with nothing after it, an airliner leaving the range hung still at
// 21,000 ft until it was removed. It comes back with its next report.
bool lf_placeWhereItIsNow(CreateRequest& request)
{
    LiveAc* ac = gf_findLiveAc(request.key);
    if (ac == nullptr || ac->sim.simState != SimState::adding || ac->sim.objectId != 0 ||
        ac->samples.size() < 2 || ac->motion.backing != 0)
    {
        return true;
    }
    const bool flying = ac->situation() == Situation::flying;
    if (!flying && ac->situation() != Situation::taxi)
    {
        return true;
    }
    // A sample of the same kind as the aircraft's motion: in the air, or
    // rolling on the ground.
    const auto alike = [flying](const PositionSample& s)
    { return flying ? s.airborne != 0 : s.airborne == 0 && s.onGround == 0; };
    const std::int64_t now = g_clock.load();
    auto& samples = ac->samples;
    if (!alike(samples[0]))
    {
        return true;
    }
    const double decidedAt = samples.front().altitude;
    // Its data standing, or coming to a stop before the aircraft is
    // activated, it is created standing there, nose as the stop reports: put
    // between its samples, it crept through its data's stop, or rolled in
    // late and turned its nose round in it.
    const std::int64_t activated = now + kUntilActivation;
    const auto stands = [flying](const PositionSample& s)
    { return !flying && s.airborne == 0 && gf_standsAt(s); };
    bool passed = false;
    PositionSample rolledIn = samples.front();
    while (samples.size() > 2 && ((samples[1].playMoment <= now && alike(samples[1])) ||
                                  (samples[1].playMoment <= activated && stands(samples[1]))))
    {
        rolledIn = samples.front();
        samples.pop_front();
        passed = true;
    }
    if (samples.size() == 2 && samples[1].playMoment <= now && alike(samples[1]))
    {
        // Its own request is the queue's front.
        gf_logNotCreated(*ac, ac->aiKey,
                         gf_reportsRanOutReason(g_addingStack.size() + g_createQueueLive.size() - 1));
        ac->sim.erase = 1;
        return false;
    }
    PositionSample& f = samples[0];
    const PositionSample& n = samples[1];
    bool onCircle = false;
    const bool inStop = stands(f) && passed;
    if (inStop)
    {
        f.onGround = 1;
    }
    else if (alike(n) && now > f.playMoment && n.playMoment > f.playMoment &&
             std::fabs(n.longitude - f.longitude) <= 180.0)
    {
        const double share = std::min(1.0, static_cast<double>(now - f.playMoment) /
                                               static_cast<double>(n.playMoment - f.playMoment));
        if (const std::optional<double> turned = flying ? lf_circledTo(f, n, share) : std::nullopt)
        {
            // Where the data circles between them (a glider in a thermal),
            // on its circle, headed along it. Put on the straight line
            // between reports a circle apart, a glider started across its
            // circle 86 degrees off its data's heading.
            onCircle = true;
            ac->cur.heading = gf_normalisedHeading(f.track * kDegToRad + *turned);
            ac->course = ac->cur.heading;
        }
        else
        {
            f.latitude += (n.latitude - f.latitude) * share;
            f.longitude += (n.longitude - f.longitude) * share;
        }
        f.altitude += (n.altitude - f.altitude) * share;
        // With the speed it has there: left at the older sample's, one
        // created in its take-off roll set off 12 kt slow and fell 150 m
        // behind before the ramp caught up.
        f.groundSpeed += (n.groundSpeed - f.groundSpeed) * share;
        f.trueAirspeed += (n.trueAirspeed - f.trueAirspeed) * share;
        if (f.feedTime > 0.0 && n.feedTime > 0.0)
        {
            f.feedTime += (n.feedTime - f.feedTime) * share;
        }
        f.playMoment = now;
    }
    else if (!passed)
    {
        return true;
    }
    ac->cur.latitude = f.latitude;
    ac->cur.longitude = f.longitude;
    ac->cur.trueAirspeed = inStop ? 0.0 : f.trueAirspeed;
    ac->segmentAirspeed = f.trueAirspeed;
    if (!flying)
    {
        // Its roll goes on from there too.
        ac->motion.rollKt = f.groundSpeed;
    }
    if (flying)
    {
        ac->cur.altitude += f.altitude - decidedAt;
    }
    if (passed && !onCircle)
    {
        // In a stop that reports no nose, the stop's track where it turned
        // from the way the aircraft rolled in, else the nose it was decided
        // with: the way to its next report, from where it stands, points
        // nowhere (a departure lined up on the runway was nosed north and
        // turned round as its take-off roll began).
        std::optional<double> nose;
        if (!flying && f.headingKnown != 0)
        {
            nose = f.trueHeading;
        }
        else if (inStop)
        {
            const bool wayKnown =
                gf_distanceNm(gf_at(rolledIn), gf_at(f)) * kMetresPerNm >= kBeyondScatterMetres;
            nose = gf_standingTrackNose(
                rolledIn, f, wayKnown ? gf_bearing(gf_at(rolledIn), gf_at(f)) : rolledIn.track * kDegToRad);
        }
        else
        {
            nose = gf_bearing(gf_at(f), gf_at(n));
        }
        ac->cur.heading = gf_normalisedHeading(nose.value_or(ac->cur.heading));
        ac->course = ac->cur.heading;
        if (flying)
        {
            // The bank too is the one where it is now: decided where its
            // data turned, it flew on straight banked 28 degrees.
            ac->cur.bank = gf_createdBank(*ac);
        }
    }
    request.initPosition.Latitude = ac->cur.latitude;
    request.initPosition.Longitude = ac->cur.longitude;
    request.initPosition.Altitude = ac->cur.altitude;
    request.initPosition.Heading = ac->cur.heading * kRadToDeg;
    request.initPosition.Bank = ac->cur.bank * kRadToDeg;
    return true;
}

void lf_sendQueuedWork()
{
    const std::int64_t clock = g_clock.load();
    if (clock % kRemovalPeriod == 0 && !g_removalQueue.empty())
    {
        {
            const std::lock_guard lock(g_simConnectMutex);
            g_removeRequests.push_back(g_removalQueue.front());
        }
        g_removalQueue.pop_front();
    }
    if (clock % kCreatePeriod != 0)
    {
        return;
    }
    if (!g_createQueueLive.empty())
    {
        if (lf_placeWhereItIsNow(g_createQueueLive.front()))
        {
            gf_queueCreateAc(g_createQueueLive.front());
        }
        g_createQueueLive.pop_front();
        return;
    }
    if (!g_createQueueStatic.empty())
    {
        gf_queueCreateAc(g_createQueueStatic.front());
        g_createQueueStatic.pop_front();
    }
    if (!g_parkCandidates.empty())
    {
        lf_checkStaticStand();
    }
}

void lf_requestNearbyAndUser()
{
    const std::int64_t clock = g_clock.load();
    if (clock % kNearbyPeriod == 0)
    {
        bool failed = false;
        {
            const std::lock_guard lock(g_simConnectMutex);
            if (g_simConnectError.load() == 0)
            {
                failed = SimConnect_RequestDataOnSimObjectType(
                             g_simConnect, kReqNearby, kDefNearby,
                             static_cast<DWORD>(std::max(g_rangeMeters.load(), 0)),
                             SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT) < 0;
            }
        }
        if (failed)
        {
            gf_log("SimConnect request ac within range fails");
            gf_onSimRequestError();
        }
    }
    if (clock % kUserPeriod == 0)
    {
        gf_requestUserAcPosition(g_userPos);
    }
}

void lf_swapPositionBuffers()
{
    std::unique_lock lock(g_simConnectMutex, std::try_to_lock);
    if (lock.owns_lock())
    {
        std::swap(g_posUpdates[0], g_posUpdates[1]);
    }
    // Without the lock the updates of this pass are dropped whole: the
    // SimClient thread never sees part of a pass.
    g_posUpdates[0]->clear();
}

} // namespace

void lf_onGroundSlots()
{
    {
        const std::lock_guard lock(g_objectEventsMutex);
        g_eventsInHand.swap(g_objectEvents);
    }
    ObjectIndex index;
    for (const SimEvent& e : g_eventsInHand)
    {
        switch (e.type)
        {
        case kSimEventLiveCreated:
            lf_onLiveCreated(e, index);
            break;
        case kSimEventStaticCreated:
            g_createdEvents.push_back(e);
            g_createdEvents.back().aux = 0;
            break;
        case kSimEventRemoved:
            gf_onObjectRemoved(e.objectId);
            index.invalidate();
            break;
        case kSimEventGroundData:
            if (LiveAc* ac = index.find(e.objectId))
            {
                lf_onGroundData(*ac, e);
            }
            break;
        case kSimEventStaticValues:
            if (LiveAc* ac = index.find(e.objectId))
            {
                lf_takeStaticValues(*ac, e);
            }
            break;
        case kSimEventBlockedCallsign:
            gf_onCallsignBlocked(e.key);
            index.invalidate();
            break;
        case kSimEventCreateFailed:
            lf_dropFailedCreation(e.key, index);
            break;
        default:
            break;
        }
    }
    g_eventsInHand.clear();
    gf_passStepDone(PassStep::events);
    if (!g_createdEvents.empty())
    {
        gf_activateNewObjects();
        gf_passStepDone(PassStep::activation);
    }
}

void lf_handleAddingStack()
{
    lf_onGroundSlots();
    gf_countLiveSlots();
    bool compact = false;
    for (LiveAc& ac : g_liveAircraft)
    {
        compact = updateLiveAc(ac) || compact;
    }
    if (compact)
    {
        g_liveAircraft.eraseIf([](const LiveAc& a)
                               { return a.sim.erase != 0 || a.sim.createCancelled != 0; });
    }
    gf_passStepDone(PassStep::motion);
    lf_swapPositionBuffers();
    lf_sendQueuedWork();
    gf_passStepDone(PassStep::handOver);
    gf_takeReceivedRecords();
    lf_popAddingStack();
    gf_passStepDone(PassStep::intake);
    lf_requestNearbyAndUser();
    gf_passStepDone(PassStep::requests);
    g_clock.fetch_add(1);
}

void gf_reserveTrafficContainers()
{
    g_parkedLive.reserve(64);
    g_liveAircraft.reserve(512);
    g_staticAircraft.reserve(256);
    g_objectEvents.reserve(256);
    g_eventsInHand.reserve(256);
    g_createdEvents.reserve(128);
    g_addingStack.reserve(64);
    g_parkCandidates.reserve(512);
    g_liveCallsigns.reserve(64);
    gf_reserveReceivedWaiting();
}

void gf_clearTrafficState()
{
    {
        const std::lock_guard lock(g_objectEventsMutex);
        g_objectEvents.clear();
    }
    g_eventsInHand.clear();
    g_createdEvents.clear();
    g_liveCallsigns.clear();
    g_parkCandidates.clear();
    g_addingStack.clear();
    g_removalQueue = {};
    g_createQueueLive = {};
    g_createQueueStatic = {};
    g_staticAircraft.clear();
    g_parkedLive.clear();
    // The objects of the last session are gone with its connection: records
    // kept from it would be moved and removed under ids that no longer
    // exist.
    g_liveAircraft.clear();
    g_pendingInit.clear();
    lf_clearNoMatchSet();
    gf_clearNotCreated();
    gf_forgetRememberedLiveries();
    {
        const std::lock_guard lock(g_trafficMutex);
        g_trafficHandover.clear();
    }
    gf_clearReceivedWaiting();
}

} // namespace ovr
