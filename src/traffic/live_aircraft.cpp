// The records of the aircraft the program puts into the simulator and the
// small operations on one aircraft's simulator object: removal by state,
// configuration events (each only on change), the parked configuration and
// the erasing of a queued creation.
#include <algorithm>
#include <array>
#include <mutex>
#include <stdexcept>

#include <fmt/format.h>

#include "airports/stand_list.h"
#include "airports/stand_marks.h"
#include "core/flight_text.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/parameters.h"
#include "core/random.h"
#include "liveries/model_lookups.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_queues.h"
#include "traffic/callsign_choices.h"
#include "traffic/live_aircraft.h"
#include "traffic/queues.h"

namespace ovr
{

// Builds the records of aircraft placed in the simulator and changes the state of one aircraft's
// simulator object. A new AI record takes its turn, pitch, timing, altitude-change and stand-speed
// values from one row of a per-category table, and live and static aircraft start from a copy of
// that record. Removal depends on the object's simState: a buffered object is only marked for
// erasing, an object being added has its creation cancelled or its removal deferred, and any other
// object is marked as removing once before its removal is queued. Every event push takes
// g_simConnectMutex; flaps and throttle keep the last index so that an event is sent only when the
// index changes.
LiveAircraftList g_liveAircraft;

namespace
{

// Per-category values, index = category 0..5.
struct CategoryValues
{
    double baseTurnStepDeg;
    double rotationPitchDeg;
    double climbOutPitchDeg;
    std::uint32_t flareTicks;
    std::uint32_t noseLoweringTicks;
    std::uint32_t rotationTicks;
    std::uint32_t pitchUpTicks;
    double maxAltitudeChange; // feet per tick, live only
    double standSpeed;        // knots, live only
};

// Each row is one category, in the order gf_categoryIndex gives. Angles are in degrees and become
// radians in gf_makeAiRecord.
constexpr std::array<CategoryValues, kCategoryCount> kCategories{{
    {0.15, -9.0, -15.0, 250, 250, 100, 200, 0.5, 5.0},
    {0.10, -8.0, -18.0, 300, 300, 200, 250, 0.75, 4.5},
    {0.07, -6.0, -16.5, 400, 350, 200, 300, 0.6, 4.0},
    {0.05, -5.0, -12.5, 450, 450, 250, 400, 0.5, 3.0},
    {0.10, -6.0, -20.0, 150, 150, 100, 200, 1.0, 4.5},
    {0.20, -20.0, -30.0, 100, 100, 100, 100, 0.75, 5.0},
}};

const CategoryValues& lf_categoryValues(AircraftCategory category)
{
    // at() throws std::out_of_range for an index of 6 or more instead of reading past the table.
    return kCategories.at(gf_categoryIndex(category));
}

// Flaps indices 0..3 and throttle indices 0..4 select the event value, so throttle index 2 sends
// 8191.
constexpr std::array<std::uint32_t, 4> kFlapsValues{0, 3072, 10240, 16383};
constexpr std::array<std::uint32_t, 5> kThrottleValues{0, 4914, 8191, 11468, 16383};

void lf_queueEvent(std::uint32_t object, std::uint32_t event, std::uint32_t data)
{
    const std::lock_guard lock(g_simConnectMutex);
    g_clientEvents.push_back({object, event, data});
}

} // namespace

std::string_view gf_simStateText(SimState state)
{
    static constexpr std::array<std::string_view, 5> texts{"buffer", "adding2sim", "active", "liveryrespawn",
                                                           "removingfromsim"};
    // Any state whose value lies past the five texts gives "?" rather than an out-of-range read.
    const auto index = static_cast<std::size_t>(state);
    return index < texts.size() ? texts[index] : "?";
}

PositionSample gf_sampleOf(const TrafficRecord& record)
{
    PositionSample sample = record.sample;
    // An absent bank or heading becomes a cleared known flag with a value of 0.0, so readers must
    // check the flag before using the value.
    sample.rollKnown = record.bank ? 1 : 0;
    sample.roll = record.bank.value_or(0.0);
    sample.headingKnown = record.trueHeading ? 1 : 0;
    sample.trueHeading = record.trueHeading.value_or(0.0);
    sample.feedTime = record.dataTime;
    return sample;
}

AiAircraftRecord gf_makeAiRecord(const FlightBase& flight, std::uint32_t key)
{
    AiAircraftRecord r;
    // Only the FlightBase part of the record is assigned, and the fields set below complete it.
    static_cast<FlightBase&>(r) = flight;
    r.category = gf_categoryOfModel(flight.key.model);
    const CategoryValues& v = lf_categoryValues(r.category);
    r.radius = gf_wingspanOf(flight.key.model);
    r.baseTurnStep = v.baseTurnStepDeg * kDegToRad;
    // The turn step starts at the category's base step.
    r.turnStep = r.baseTurnStep;
    // The category's pitches go through gf_varyByPercent (2.5 for rotation, 5.0 for climb-out)
    // before they become radians.
    r.rotationPitch = gf_varyByPercent(v.rotationPitchDeg, 2.5) * kDegToRad;
    r.climbOutPitch = gf_varyByPercent(v.climbOutPitchDeg, 5.0) * kDegToRad;
    r.flareTicks = v.flareTicks;
    r.noseLoweringTicks = v.noseLoweringTicks;
    r.rotationTicks = v.rotationTicks;
    r.pitchUpTicks = v.pitchUpTicks;
    r.maxAltitudeChangePerTick = v.maxAltitudeChange;
    r.standSpeed = v.standSpeed;
    r.aiKey = key;
    return r;
}

LiveAc gf_makeLiveAc(const PositionSample& sample, const AiAircraftRecord& record, double dataTime)
{
    LiveAc ac;
    lf_copySimAc(ac, record);
    ac.samples.push_back(sample);
    ac.lastDataTime = dataTime;
    // The first sample is both the only entry in the stream and the last one taken in.
    ac.intake.taken = sample;
    return ac;
}

StaticAc gf_makeStaticAc(const AiAircraftRecord& record, std::uint32_t standId, double latitude,
                         double longitude, double heading, std::uint8_t standFlag)
{
    StaticAc ac;
    lf_copySimAc(ac, record);
    ac.sim.standId = standId;
    ac.sim.latitude = latitude;
    ac.sim.longitude = longitude;
    ac.sim.heading = heading;
    ac.sim.standFlagCopy = standFlag;
    return ac;
}

void lf_copySimAc(AiAircraftRecord& target, const AiAircraftRecord& source)
{
    target = source;
}

LiveAc* gf_findLiveAc(std::uint32_t key)
{
    return g_liveAircraft.find(key);
}

void gf_releaseStandOf(const LiveAc& aircraft)
{
    // The stand's flag belongs to the aircraft that parked there: one still
    // driving in, or one that has pulled out (another may stand there now),
    // leaves it alone.
    if (aircraft.situation() == Situation::parked && !aircraft.pullOutMark())
    {
        gf_setStandOccupied(aircraft.sim.standId, false);
    }
}

namespace
{

// `live` is the aircraft when it is a live one: it lets go of its stand and
// of being followed.
void lf_removeFromSim(const AiAircraftRecord& aircraft, SimObject& object, const LiveAc* live)
{
    // A buffered object has no simulator request yet, so it is only flagged for erasing.
    if (object.simState == SimState::buffer)
    {
        object.erase = 1;
        return;
    }
    // A removal that is already deferred or cancelled makes any later call do nothing.
    if (object.removeWhenCreated != 0 || object.createCancelled != 0)
    {
        return;
    }
    if (object.simState == SimState::adding)
    {
        // A key still on the adding stack has no request yet: taking it off
        // cancels the creation as surely as erasing a queued request.
        const auto stacked = std::ranges::find(g_addingStack, aircraft.aiKey);
        // Only keys above kLiveKeyAbove are searched for on the adding stack.
        const bool onStack = aircraft.aiKey > kLiveKeyAbove && stacked != g_addingStack.end();
        if (onStack)
        {
            g_addingStack.erase(stacked);
        }
        // The checks stop at the first success: the stack first, then the live create queue, then
        // the static one.
        if (onStack || gf_eraseQueuedCreate(g_createQueueLive, aircraft) ||
            gf_eraseQueuedCreate(g_createQueueStatic, aircraft))
        {
            object.createCancelled = 1;
        }
        else
        {
            // The creation request has already gone out, so removal waits until the object exists.
            object.removeWhenCreated = 1;
        }
        return;
    }
    // One removal per object: a second would reach the simulator for an
    // object that is already on its way out.
    if (object.simState == SimState::removing)
    {
        return;
    }
    // Static aircraft pass nullptr, so removing one leaves stand flags and the followed object
    // unchanged.
    if (live != nullptr)
    {
        gf_releaseStandOf(*live);
        // The objectId check keeps an object that has no id from matching a followed id of 0.
        if (object.objectId != 0 && g_followedObjectId.load() == object.objectId)
        {
            g_followedObjectId.store(0);
            gf_updateBlockedList();
        }
    }
    // The state is set before the id check, so even an object with id 0 goes through this path
    // only once.
    object.simState = SimState::removing;
    if (object.objectId == 0)
    {
        gf_log(fmt::format("{} removing act {}, with objectid=0 ?", "removeAircraftFromSim",
                           gf_flightText(aircraft)));
        return;
    }
    gf_queueObjectRemoval(object.objectId);
}

void lf_setSpoilers(AircraftCategory category, const SimObject& object, bool on)
{
    if (category != AircraftCategory::rotorcraft)
    {
        // The event sends 16383 for on and 0 for off. Rotorcraft get no event.
        lf_queueEvent(object.objectId, kSpoilersSet, on ? 16383u : 0u);
    }
}

void lf_setFlaps(AircraftCategory category, SimObject& object, std::uint32_t index)
{
    // An index of 5 or more is logged and is neither stored nor sent.
    if (index > 4)
    {
        gf_log("gf_setFlaps: invalid flaps index");
        return;
    }
    // 4 is the unknown value a record starts with: it is stored, never sent.
    if (index != object.lastFlapsIndex && category != AircraftCategory::rotorcraft &&
        index < kFlapsValues.size())
    {
        lf_queueEvent(object.objectId, kFlapsSet, kFlapsValues[index]);
    }
    object.lastFlapsIndex = index;
}

void lf_setThrottle(SimObject& object, std::uint32_t index)
{
    // A throttle index of 5 or more is stored but sends nothing. A later valid index therefore
    // always counts as a change.
    if (index != object.lastThrottleIndex && index < kThrottleValues.size())
    {
        lf_queueEvent(object.objectId, kThrottleSet, kThrottleValues[index]);
    }
    object.lastThrottleIndex = index;
}

void lf_setParkedConfig(AircraftCategory category, SimObject& object)
{
    // Throttle and flaps go to index 0 before shutdown; an index already at 0 sends nothing.
    lf_setThrottle(object, 0);
    lf_setFlaps(category, object, 0);
    gf_engineShutdown(object.objectId);
    // Cabin lights are on only when standFlagCopy is 0 and gf_randomIndex(10) returns less than 9.
    const std::uint32_t cabin = object.standFlagCopy == 0 && gf_randomIndex(10) < 9 ? 1 : 0;
    // Of the seven flags, the first follows NAV_LIGHTS_WHILE_PARKED, the sixth is always 1 and the
    // seventh is the cabin choice.
    const std::array<std::uint32_t, 7> lights{
        NAV_LIGHTS_WHILE_PARKED.current.load() ? 1u : 0u, 0, 0, 0, 0, 1, cabin};
    gf_setLights(object.objectId, lights);
}

} // namespace

void removeAircraftFromSim(StaticAc& aircraft)
{
    lf_removeFromSim(aircraft, aircraft.sim, nullptr);
}

void removeAircraftFromSim(LiveAc& aircraft)
{
    lf_removeFromSim(aircraft, aircraft.sim, &aircraft);
}

void gf_setSpoilers(LiveAc& aircraft, bool on)
{
    lf_setSpoilers(aircraft.category, aircraft.sim, on);
}

void gf_setFlaps(LiveAc& aircraft, std::uint32_t index)
{
    lf_setFlaps(aircraft.category, aircraft.sim, index);
}

void gf_setGear(LiveAc& aircraft, bool down)
{
    // As with spoilers and flaps, rotorcraft get no gear event.
    if (aircraft.category != AircraftCategory::rotorcraft)
    {
        lf_queueEvent(aircraft.sim.objectId, kGearSet, down ? 1u : 0u);
    }
}

void gf_setThrottle(LiveAc& aircraft, std::uint32_t index)
{
    lf_setThrottle(aircraft.sim, index);
}

void gf_setParkedConfig(LiveAc& aircraft)
{
    lf_setParkedConfig(aircraft.category, aircraft.sim);
}

void gf_setParkedConfig(StaticAc& aircraft)
{
    lf_setParkedConfig(aircraft.category, aircraft.sim);
}

} // namespace ovr
