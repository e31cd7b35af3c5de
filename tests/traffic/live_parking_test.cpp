// Parking of live aircraft on the stand list of a small made-up apron: the
// stand search of a taxiing aircraft, what it clears on its way in, who
// keeps a stand when two want it, and the park limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "../app/app_fixture.h"
#include "airports/park_airport.h"
#include "airports/parking_state.h"
#include "airports/stand_list.h"
#include "airports/stand_marks.h"
#include "airports/weekday_hour.h"
#include "core/geometry.h"
#include "core/parameters.h"
#include "core/user_on_ground.h"
#include "simlink/sim_client.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/adding_stack.h"
#include "traffic/ground_stand.h"
#include "traffic/live_intake.h"
#include "traffic/queues.h"
#include "traffic/live_life.h"
#include "traffic/live_parking.h"
#include "traffic/making_way.h"
#include "traffic/motion_model.h"
#include "traffic/respawns.h"

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

// A row of stands 60 m apart along a parallel, noses north; each is the
// neighbour of the next.
constexpr double kApronLat = 50.0;
constexpr double kApronLon = 8.0;
// Sixty metres turned into degrees of longitude. A degree of longitude shrinks by cos(latitude),
// so at 50° it is about 111132.95 × 0.643 ≈ 71,400 m, and the spacing comes to about 0.00084°.
const double kStandSpacingDeg = 60.0 / (111132.95 * std::cos(kApronLat * kDegToRad));

// Stand i lies i spacings east of the apron point on the same latitude, so standAt(1) is 60 m east
// of standAt(0).
LatLon standAt(int i)
{
    return LatLon{kApronLat, kApronLon + kStandSpacingDeg * i};
}

// Index and id are off by one: stand i is named A(i+1) and gets numericId i+1, so g_stands[1] is
// A2 with id 2. `adjacent` lists the numeric ids, not the indices, of the neighbouring stands.
Stand apronStand(int i, std::vector<std::int32_t> adjacent = {})
{
    const LatLon at = standAt(i);
    Stand s = gf_makeStand("A" + std::to_string(i + 1), {}, at.lat, at.lon, 0.0, 40.0, 0, false, false, false);
    s.numericId = i + 1;
    s.adjacent = std::move(adjacent);
    return s;
}

PositionSample groundSample(LatLon at, double gsKt, std::int64_t play)
{
    // Only position, ground speed and play moment are set; every other field keeps its default.
    PositionSample s;
    s.latitude = at.lat;
    s.longitude = at.lon;
    s.groundSpeed = gsKt;
    s.playMoment = play;
    return s;
}

// An active airliner (category 2, 36 m span) taxiing at `at`.
LiveAc taxiing(std::uint32_t key, std::string callsign, LatLon at)
{
    // Radius is half the 36 m span, converted to nautical miles. Live object ids are key − 10000,
    // so they stay apart from the static ids (key + 500) in these tests.
    LiveAc ac;
    ac.aiKey = key;
    ac.sim.objectId = key - 10000;
    ac.callsign = std::move(callsign);
    ac.category = AircraftCategory::large;
    ac.radius = 18.0 * kNmPerMetre;
    ac.standSpeed = 4.0;
    ac.sim.simState = SimState::active;
    ac.phase = Phase::taxi;
    ac.cur.latitude = at.lat;
    ac.cur.longitude = at.lon;
    // One sample at the current clock with zero ground speed makes the aircraft look stopped where
    // it stands, which is the state the stand search acts on.
    ac.samples = {groundSample(at, 0.0, g_clock.load())};
    ac.samples.front().onGround = 1;
    return ac;
}

LiveAc parkedOn(std::uint32_t key, std::string callsign, const Stand& stand)
{
    // Built on taxiing(), so it has the same radius, category and single stopped sample, placed on
    // the stand. It does not set the stand's occupied flag; tests that need the flag set it
    // themselves.
    LiveAc ac = taxiing(key, std::move(callsign), LatLon{stand.latitude, stand.longitude});
    ac.phase = Phase::parked;
    ac.previousSituation = Situation::parking;
    ac.sim.standId = static_cast<std::uint32_t>(stand.numericId);
    ac.sim.latitude = stand.latitude;
    ac.sim.longitude = stand.longitude;
    return ac;
}

StaticAc staticOn(std::uint32_t key, std::string callsign, const Stand& stand, SimState state)
{
    // The registration is "D-" plus the callsign. Log lines such as "D-AFR7* makes way" depend on
    // that pattern.
    StaticAc st;
    st.aiKey = key;
    st.sim.objectId = key + 500;
    st.callsign = std::move(callsign);
    st.registration = "D-" + st.callsign;
    st.radius = 18.0 * kNmPerMetre;
    st.sim.standId = static_cast<std::uint32_t>(stand.numericId);
    st.sim.latitude = stand.latitude;
    st.sim.longitude = stand.longitude;
    st.sim.simState = state;
    return st;
}

class LiveParkingTest : public AppTest
{
  protected:
    // The clock starts at 100000, so `clock − restedTicks` in the wide-search cases stays
    // positive.
    void SetUp() override
    {
        AppTest::SetUp();
        gf_clearTrafficState();
        g_clock.store(100000);
        g_liveAircraft.clear();
        g_staticAircraft.clear();
        // Tests keep the reference that add() returns across later add() calls. Reserving room for
        // 16 stops push_back from reallocating and leaving those references dangling, as long as a
        // test adds no more than 16 aircraft.
        g_liveAircraft.reserve(16);
        g_userOnGround.store(0);
        g_userPos = UserAcState{};
        {
            const std::lock_guard lock(g_parkAirportsMutex);
            // The park airport sits on the apron point itself, so every stand counts as near it.
            // AStandIsGivenToASpawnOnlyNearTheParkAirport moves it away to test the opposite case.
            g_parkAirport = Airport{IcaoCode("EDDF"), IataCode("FRA"), kApronLat, kApronLon, 364.0f, 0};
            // Four stands, matching the list below. MaxParkTest derives its limit from this count
            // and the percentage.
            g_parkAirport.stands = 4;
            g_reservedStand.clear();
        }
        // The stands are chained A1–A2–A3–A4, and each lists the ids of the stands on either side.
        setStands({apronStand(0, {2}), apronStand(1, {1, 3}), apronStand(2, {2, 4}), apronStand(3, {3})});
    }

    // Global state is reset in the opposite order from SetUp. Client events queued by removals are
    // dropped under the simulator mutex, so no test sees events left by another.
    void TearDown() override
    {
        g_liveAircraft.clear();
        g_staticAircraft.clear();
        gf_clearStands();
        {
            const std::lock_guard lock(g_parkAirportsMutex);
            g_parkAirport = Airport{};
            g_reservedStand.clear();
        }
        g_userOnGround.store(0);
        g_userPos = UserAcState{};
        {
            const std::lock_guard lock(g_simConnectMutex);
            g_clientEvents.clear();
        }
        gf_clearTrafficState();
        AppTest::TearDown();
    }

    static void setStands(std::vector<Stand> stands)
    {
        // Replaces the whole stand list in one edit. Callers pass stands by value, so the list
        // owns its copies.
        g_stands.edit([&](std::vector<Stand>& v) { v = std::move(stands); });
    }

    static LiveAc& add(LiveAc ac)
    {
        // The returned reference points into g_liveAircraft and stays valid only while the vector
        // does not reallocate.
        g_liveAircraft.push_back(std::move(ac));
        return g_liveAircraft.back();
    }
};

TEST_F(LiveParkingTest, AStoppedAircraftIsSentToTheStandWhereItStops)
{
    LiveAc& ac = add(taxiing(20001, "DLH1", standAt(1)));
    // `false` runs the ordinary search. The wide-search test shows that `true` lets the stand lie
    // farther off.
    try2Park(ac, false);
    EXPECT_EQ(ac.situation(), Situation::parking);
    EXPECT_EQ(ac.previousSituation, Situation::taxi);
    // Id 2 is A2, the stand under the aircraft.
    EXPECT_EQ(ac.sim.standId, 2u);
    EXPECT_DOUBLE_EQ(ac.sim.latitude, standAt(1).lat);
    EXPECT_DOUBLE_EQ(ac.sim.longitude, standAt(1).lon);
    // The path in: where it is, the stand, and standing still on it.
    ASSERT_EQ(ac.samples.size(), 3u);
    EXPECT_DOUBLE_EQ(ac.samples.back().longitude, standAt(1).lon);
    EXPECT_EQ(ac.samples.back().onGround, 1);
}

TEST_F(LiveParkingTest, TheSameSpotIsNotSearchedTwice)
{
    // Half a spacing away puts the aircraft 30 m from both A1 and A2, too far for the ordinary
    // search.
    const LatLon between{kApronLat, kApronLon + kStandSpacingDeg * 0.5}; // 30 m from two stands
    LiveAc& ac = add(taxiing(20001, "DLH1", between));
    try2Park(ac, false);
    EXPECT_EQ(ac.situation(), Situation::taxi);
    // The failed search still records the spot it tried, and later calls compare against it.
    EXPECT_DOUBLE_EQ(ac.lastParkLongitude, between.lon);

    // A stand appears under it, but the aircraft has not moved by 1e-8
    // degrees: no new search.
    setStands({apronStand(0), Stand(apronStand(1)), apronStand(2)});
    g_stands.edit([&](std::vector<Stand>& v) { v[1].longitude = between.lon; });
    // Moved by 0.5e-8°, below the 1e-8° threshold, so the spot counts as already searched and
    // nothing changes even though a stand now lies beneath it.
    ac.samples.back().longitude = between.lon + 0.5e-8;
    try2Park(ac, false);
    EXPECT_EQ(ac.situation(), Situation::taxi);

    // Moved by 2e-8°, past the threshold, so the search runs again and finds the relocated A2.
    ac.samples.back().longitude = between.lon + 2e-8;
    try2Park(ac, false);
    EXPECT_EQ(ac.situation(), Situation::parking);
    EXPECT_EQ(ac.sim.standId, 2u);
}

// One aircraft 40 m from A3 with a route, an arrival mark and a rest time. `parks` says whether
// the wide search gives it A3.
struct WideCase
{
    const char* name;
    const char* origin;
    const char* destination;
    bool landedHere;
    std::int64_t restedTicks; // its records at rest (or stopped) this long
    bool parks;
};

class WideSearchTest : public LiveParkingTest, public ::testing::WithParamInterface<WideCase>
{
};

// On made-up samples the stand may lie farther off, for an aircraft that has
// come to rest where it stays: an arrival, or one whose records have stood
// still for minutes. A departure holding short beside a stand waits there.
TEST_P(WideSearchTest, OnMadeUpSamplesTheStandMayLieFartherOff)
{
    // Every case first fails the ordinary search at 40 m, then tries the wide search.
    const WideCase& c = GetParam();
    const LatLon off{kApronLat + 40.0 / 111132.95, standAt(2).lon}; // 40 m behind stand A3
    LiveAc taxi = taxiing(20001, "DLH1", off);
    // StaticAc's own `origin` hides the route's.
    FlightBase& route = taxi;
    // An empty string leaves that end of the route unset, so the aircraft's direction is unknown.
    if (c.origin[0] != 0)
        route.origin = IataCode(c.origin);
    if (c.destination[0] != 0)
        route.destination = IataCode(c.destination);
    // parkedDurationMark set to 1 is the landed-here mark these cases use.
    taxi.parkedDurationMark = c.landedHere ? 1 : 0;
    // The rest point equals the current position, and rest began restedTicks before now.
    taxi.intake.restLatitude = off.lat;
    taxi.intake.restLongitude = off.lon;
    taxi.intake.restingSince = g_clock.load() - c.restedTicks;
    LiveAc& ac = add(std::move(taxi));
    try2Park(ac, false);
    EXPECT_EQ(ac.situation(), Situation::taxi);
    // Zeroing the recorded search spot makes the second call count as having moved. Without it the
    // same-spot check would skip the wide search.
    ac.lastParkLatitude = 0.0;
    try2Park(ac, true);
    EXPECT_EQ(ac.situation(), c.parks ? Situation::parking : Situation::taxi);
    // Id 3 is A3, and 0 means no stand was given.
    EXPECT_EQ(ac.sim.standId, c.parks ? 3u : 0u);
}

// Arrivals park: the ones that landed here, and the ones whose destination is FRA, the park
// airport's code. A departure from FRA never parks, even after 60000 ticks. An aircraft with an
// unknown route parks after 18000 ticks at rest but not after 3000.
INSTANTIATE_TEST_SUITE_P(Cases, WideSearchTest,
                         ::testing::Values(WideCase{"landed_here", "", "", true, 0, true},
                                           WideCase{"bound_here", "MUC", "FRA", false, 0, true},
                                           WideCase{"departing_from_here", "FRA", "MUC", false, 0, false},
                                           WideCase{"departing_and_holding_long", "FRA", "MUC", false, 60000, false},
                                           WideCase{"unknown_way_just_stopped", "", "", false, 3000, false},
                                           WideCase{"unknown_way_at_rest_for_minutes", "", "", false, 18000, true}),
                         [](const ::testing::TestParamInfo<WideCase>& i) { return std::string(i.param.name); });

// `reserved` is a stand name, or empty for none.
struct KeptCase
{
    const char* name;
    const char* reserved; // the user's reserved stand
    bool userOnStand;     // the user aircraft stands on A2
};

class StandsTheUserKeepsTest : public LiveParkingTest, public ::testing::WithParamInterface<KeptCase>
{
};

TEST_P(StandsTheUserKeepsTest, AreNeverGivenEvenWhenNearest)
{
    const KeptCase& c = GetParam();
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        // The reserved stand name is written under the same mutex that guards the park airport.
        g_reservedStand = c.reserved;
    }
    if (c.userOnStand)
    {
        // Both the on-ground value and its valid flag are set, with the user's position right on
        // A2.
        g_userOnGround.store(1);
        g_userOnGroundValid.store(1);
        g_userPos.latitude = standAt(1).lat;
        g_userPos.longitude = standAt(1).lon;
    }
    LiveAc& ac = add(taxiing(20001, "DLH1", standAt(1)));
    // The wide search is used so the test shows that even the widest search skips a kept stand.
    try2Park(ac, true);
    EXPECT_NE(ac.sim.standId, 2u);
    // The neighbours lie 60 m off, beyond even the wide search.
    EXPECT_EQ(ac.situation(), Situation::taxi);
}

INSTANTIATE_TEST_SUITE_P(Kept, StandsTheUserKeepsTest,
                         ::testing::Values(KeptCase{"reserved", "A2", false}, KeptCase{"under_the_user", "", true},
                                           KeptCase{"both", "A2", true}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// `spanX` is a full span in metres. The radius used is half of it.
struct AdjacentCase
{
    const char* name;
    double spanX;        // metres, of the aircraft on the neighbour
    SimState state; // its simulator state
    Phase phase;
    bool inTheWay;
};

class AdjacentClearanceTest : public LiveParkingTest, public ::testing::WithParamInterface<AdjacentCase>
{
};

// The stands lie 60 m apart; the one parking spans 36 m: a neighbour of
// 73.1 m or more reaches it ((18 + 36.55) x 1.1 = 60.005).
TEST_P(AdjacentClearanceTest, ANeighbourWithinTheClearanceGoesWhenAnotherParks)
{
    const AdjacentCase& c = GetParam();
    // The neighbour stands on A3 (index 2), one spacing east of A2, where the taxiing aircraft
    // stops.
    LiveAc x = parkedOn(20002, "BAW2", g_stands[2]);
    // Half the span, converted to nautical miles, is the radius the clearance check uses.
    x.radius = c.spanX / 2.0 * kNmPerMetre;
    x.sim.simState = c.state;
    x.phase = c.phase;
    add(std::move(x));
    LiveAc& y = add(taxiing(20001, "DLH1", standAt(1)));

    // Asks whether stand id 3 leaves room for y on A2. Worked numbers: 72.9 m gives (18 + 36.45) ×
    // 1.1 = 59.9 < 60, so clear; 73.2 m gives (18 + 36.6) × 1.1 = 60.06, so in the way.
    EXPECT_EQ(gf_adjacentStandClear(3, y, g_stands[1]), !c.inTheWay);
    // The check only reports; removal happens when the aircraft actually parks.
    EXPECT_EQ(g_liveAircraft[0].sim.simState, c.state) << "the test removes nothing";

    // Parking at A2 removes the neighbour only when it was in the way. A taxiing neighbour, or one
    // still being added, is passed over even at 80 m.
    try2Park(y, false);
    EXPECT_EQ(y.sim.standId, 2u);
    EXPECT_EQ(g_liveAircraft[0].sim.simState == SimState::removing, c.inTheWay);
    EXPECT_EQ(logHas("A3      : BAW2     removed by parking DLH1 at adjacent and possibly colliding stand A2"),
              c.inTheWay);
}

INSTANTIATE_TEST_SUITE_P(
    Neighbours, AdjacentClearanceTest,
    ::testing::Values(AdjacentCase{"reaches", 73.2, SimState::active, Phase::parked, true},
                      AdjacentCase{"falls_short", 72.9, SimState::active, Phase::parked, false},
                      AdjacentCase{"pushing_back", 80.0, SimState::active, Phase::pushback, true},
                      AdjacentCase{"taxiing_away", 80.0, SimState::active, Phase::taxi, false},
                      AdjacentCase{"still_being_created", 80.0, SimState::adding, Phase::parked, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(LiveParkingTest, TheClearanceTestPassesOverItsOwnCallsignAndUnknownStands)
{
    // The same callsign as the aircraft parking, with a radius of 0.1 NM (about 185 m) that would
    // otherwise reach A2 easily.
    LiveAc x = parkedOn(20002, "DLH1", g_stands[2]);
    x.radius = 0.1;
    add(std::move(x));
    LiveAc& y = add(taxiing(20001, "DLH1", standAt(1)));
    // The stand is clear because an aircraft with the parking aircraft's own callsign is skipped.
    EXPECT_TRUE(gf_adjacentStandClear(3, y, g_stands[1]));
    // Renamed, the same wide neighbour now blocks A2.
    g_liveAircraft[0].callsign = "BAW2";
    EXPECT_FALSE(gf_adjacentStandClear(3, y, g_stands[1]));
    // A stand at 0,0, an id of none or one not in the list: nothing known there.
    g_stands.edit([](std::vector<Stand>& v) { v[2].latitude = v[2].longitude = 0.0; });
    // A stand placed at 0,0 is treated as having no position, so nothing can be in the way there.
    EXPECT_TRUE(gf_adjacentStandClear(3, y, g_stands[1]));
    // Stand id 0 and an id missing from the list both count as clear.
    EXPECT_TRUE(gf_adjacentStandClear(0, y, g_stands[1]));
    EXPECT_TRUE(gf_adjacentStandClear(99, y, g_stands[1]));
}

TEST_F(LiveParkingTest, AParkedOccupantGoesAndStaticsMakeWay)
{
    // A live aircraft parked on A2, the stand DLH1 wants.
    add(parkedOn(20002, "BAW2", g_stands[1]));
    // A static aircraft on A2 as well. The live occupant and the static are handled separately and
    // logged differently.
    g_staticAircraft.push_back(staticOn(7, "AFR7*", g_stands[1], SimState::active));
    StaticAc wide = staticOn(8, "KLM8*", g_stands[2], SimState::active);
    // 0.03 NM is about 55.6 m. Added to the 18 m of the aircraft parking, it spans the 60 m to A2.
    wide.radius = 0.03; // reaches across to A2
    g_staticAircraft.push_back(wide);
    g_staticAircraft.push_back(staticOn(9, "UAE9*", g_stands[0], SimState::active)); // 18 m span: clear
    LiveAc& ac = add(taxiing(20001, "DLH1", standAt(1)));
    // The registration appears in the static's "makes way" log line next to the callsign.
    ac.registration = "D-AIZZ";

    try2Park(ac, false);
    EXPECT_EQ(g_liveAircraft[0].sim.simState, SimState::removing);
    EXPECT_TRUE(logHas("A2      : BAW2     removed, DLH1 wants to park there"));
    EXPECT_EQ(g_staticAircraft[0].sim.simState, SimState::removing);
    EXPECT_TRUE(logHas("A2      : AFR7*    D-AFR7* makes way for DLH1 D-AIZZ"));
    EXPECT_EQ(g_staticAircraft[1].sim.simState, SimState::removing);
    EXPECT_TRUE(logHas("A3      : KLM8*    makes way for DLH1 parking at excluded stand A2"));
    // The static on A1 keeps its state, so only aircraft touching A2 go.
    EXPECT_EQ(g_staticAircraft[2].sim.simState, SimState::active);
}

TEST_F(LiveParkingTest, AQueuedStaticIsTakenBackAndDropped)
{
    // The static is still being added, and its secondCallsign is the live aircraft's callsign.
    StaticAc st = staticOn(7, "AFR7*", g_stands[1], SimState::adding);
    st.secondCallsign = "DLH1";
    g_staticAircraft.push_back(st);
    g_staticAircraft.push_back(staticOn(8, "KLM8*", g_stands[3], SimState::adding));
    // Both statics also wait in the create queue, found by callsign and key.
    g_createQueueStatic.push_back(CreateRequest{{}, "AFR7*", {}, 7});
    g_createQueueStatic.push_back(CreateRequest{{}, "KLM8*", {}, 8});
    LiveAc ac = taxiing(20001, "DLH1", standAt(1));
    // Making way for DLH1 on A2 drops the queued static that is the same aircraft as DLH1 from
    // both the static list and the create queue. It is dropped rather than marked removing. The
    // KLM static on A4 is untouched.
    lf_makeWay(ac, g_stands[1]);
    EXPECT_TRUE(logHas("queued A2      : AFR7*    D-AFR7* makes way for the same live version DLH1 "));
    ASSERT_EQ(g_staticAircraft.size(), 1u);
    EXPECT_EQ(g_staticAircraft[0].callsign, "KLM8*");
    ASSERT_EQ(g_createQueueStatic.size(), 1u);
    EXPECT_EQ(g_createQueueStatic[0].callsign, "KLM8*");
}

TEST_F(LiveParkingTest, TheLoserOfAStandKeepsTheWinnersFlag)
{
    LiveAc& first = add(taxiing(20001, "DLH1", standAt(1)));
    // The first aircraft is sent to A2 and gets the path to it.
    try2Park(first, false);
    // Moving the current position onto the final sample and keeping a single sample puts the
    // aircraft on the stand, so arrival is accepted.
    first.cur.latitude = first.samples.back().latitude;
    first.cur.longitude = first.samples.back().longitude;
    first.samples.resize(1);
    gf_arriveAtStand(first);
    ASSERT_EQ(first.situation(), Situation::parked);
    // Arrival sets A2's occupied flag.
    ASSERT_EQ(g_stands[1].occupied, 1);
    EXPECT_TRUE(logHas("A2      : DLH1     arrived at stand"));

    // A second one was sent there before the first arrived.
    LiveAc second = taxiing(20002, "BAW2", standAt(1));
    // Sent into A2 before the first arrived, so it still holds stand id 2.
    second.phase = Phase::intoStand;
    second.sim.standId = 2;
    LiveAc& loser = add(std::move(second));
    // Arriving at a stand that is already flagged occupied removes this aircraft and clears its
    // stand id. The flag stays with the winner.
    gf_arriveAtStand(loser);
    EXPECT_EQ(loser.sim.simState, SimState::removing);
    EXPECT_EQ(loser.sim.standId, 0u);
    EXPECT_EQ(g_stands[1].occupied, 1);

    // One still driving in leaves the flag alone when it goes; the one
    // parked there clears it.
    LiveAc third = taxiing(20003, "AFR3", standAt(0));
    third.phase = Phase::intoStand;
    third.sim.standId = 2;
    // Removing an aircraft that has not yet parked leaves the winner's flag set.
    removeAircraftFromSim(add(std::move(third)));
    EXPECT_EQ(g_stands[1].occupied, 1);
    // g_liveAircraft[0] is the winner parked on A2, and removing it clears the flag.
    removeAircraftFromSim(g_liveAircraft[0]);
    EXPECT_EQ(g_stands[1].occupied, 0);
}

TEST_F(LiveParkingTest, ACargoFlightOnARampMakesItACargoStandToBeSaved)
{
    // A2 starts as a ramp stand that is not cargo.
    g_stands.edit([](std::vector<Stand>& v) { v[1].ramp = 1; });
    LiveAc& ac = add(taxiing(20001, "BOX1", standAt(1)));
    ac.key.cargo = 1;
    try2Park(ac, false);
    // A2 carries no cargo flag yet, so there is nothing for the aircraft to copy.
    EXPECT_EQ(ac.sim.standFlagCopy, 0);
    ac.cur.latitude = standAt(1).lat;
    ac.cur.longitude = standAt(1).lon;
    // A cargo flight arriving on a ramp turns the stand into a cargo stand. cargoChanged records
    // that the stand list needs saving.
    gf_arriveAtStand(ac);
    EXPECT_EQ(g_stands[1].cargo, 1);
    EXPECT_EQ(g_stands[1].ramp, 0);
    EXPECT_EQ(g_stands[1].cargoChanged, 1);

    // The next one there copies the cargo flag.
    LiveAc& next = add(taxiing(20002, "BOX2", standAt(1)));
    // The flag is freed by hand so the next aircraft can be sent to A2.
    g_stands[1].occupied = 0;
    try2Park(next, false);
    // The next aircraft sent there copies A2's new cargo flag.
    EXPECT_EQ(next.sim.standFlagCopy, 1);
}

TEST_F(LiveParkingTest, AParkedSpawnTestsItsNeighboursAndPushesNobodyOff)
{
    LiveAc x = parkedOn(20002, "BAW2", g_stands[2]);
    // 0.05 NM is about 92.6 m, which reaches A2 from A3.
    x.radius = 0.05;
    add(std::move(x));
    LiveAc spawn = taxiing(20001, "DLH1", standAt(1));
    // A new aircraft in the buffer, at birth, with two samples, as the stand lookup for new
    // aircraft expects.
    spawn.sim.simState = SimState::buffer;
    spawn.phase = Phase::birth;
    spawn.samples.push_back(spawn.samples.front());
    LiveAc& ac = add(std::move(spawn));
    // A neighbour in the way refuses the stand and marks the spawn for erasing. Unlike a taxiing
    // aircraft parking, it removes nobody.
    EXPECT_FALSE(lf_standForNewAc(ac).has_value());
    EXPECT_EQ(ac.sim.erase, 1);
    EXPECT_EQ(g_liveAircraft[0].sim.simState, SimState::active);

    // 0.005 NM is about 9.3 m, well short of A2, so the same spawn gets the stand.
    g_liveAircraft[0].radius = 0.005;
    ac.sim.erase = 0;
    const std::optional<Stand> stand = lf_standForNewAc(ac);
    ASSERT_TRUE(stand.has_value());
    EXPECT_EQ(stand->name, "A2");
    // The sample given the stand is set on the ground and at rest.
    EXPECT_EQ(ac.samples.front().onGround, 1);
    EXPECT_EQ(ac.samples.front().groundSpeed, 0.0);
}

TEST_F(LiveParkingTest, AStandIsGivenToASpawnOnlyNearTheParkAirport)
{
    {
        const std::lock_guard lock(g_parkAirportsMutex);
        // 0.1° of latitude is about 6 NM. At that distance the spawn is not near the park airport.
        g_parkAirport.latitude = kApronLat + 0.1; // 6 NM north
    }
    LiveAc spawn = taxiing(20001, "DLH1", standAt(1));
    spawn.samples.push_back(spawn.samples.front());
    // There is no stand for it, but the spawn is not marked for erasing, unlike the
    // blocked-neighbour case.
    EXPECT_FALSE(lf_standForNewAc(spawn).has_value());
    EXPECT_EQ(spawn.sim.erase, 0);
}

struct WatchCase
{
    const char* name;
    // Distances in metres due south of A2. Each one becomes one sample.
    std::vector<double> metresSouth; // successive samples from the stand
    bool pullsOut;
    bool removed;
    bool alongSamples = false; // it leaves along them
    bool noseReported = false;  // the samples carry a true heading
    bool waits = false;         // it stays until they begin to move
};

class PullOutWatchTest : public LiveParkingTest, public ::testing::WithParamInterface<WatchCase>
{
};

// A parked airliner (18 m radius) on A2 takes samples from the service.
TEST_P(PullOutWatchTest, SamplesAwayFromTheStandStartTheDeparture)
{
    // The 18 m radius makes half a radius 9 m. The thresholds named in the cases are measured
    // against these values.
    const WatchCase& c = GetParam();
    LiveAc& ac = add(parkedOn(20001, "DLH1", g_stands[1]));
    // A birth history marks an aircraft that was created already parked.
    ac.previousSituation = Situation::birth;
    // The flag is set by hand so the test can check who clears it.
    g_stands[1].occupied = 1;
    // Samples play 600 ticks apart, starting after now.
    std::int64_t play = g_clock.load() + 100;
    for (const double south : c.metresSouth)
    {
        PositionSample s =
            groundSample(LatLon{kApronLat - south / 111132.95, standAt(1).lon}, 3.0, play += 600);
        s.headingKnown = c.noseReported ? 1 : 0;
        s.track = 180.0; // away from the stand
        // Each sample goes through the same path as one from the live service.
        decodeExisting(ac, s);
    }
    EXPECT_EQ(ac.pullOutMark(), c.pullsOut);
    EXPECT_EQ(ac.sim.simState == SimState::removing, c.removed);
    EXPECT_EQ(ac.reportedAtStand, 1);
    // The stand flag is given up when the aircraft pulls out or is removed, and kept while it
    // stands.
    EXPECT_EQ(g_stands[1].occupied, c.pullsOut || c.removed ? 0 : 1);
    if (c.pullsOut)
    {
        EXPECT_EQ(ac.motion.leavesAlongData, c.alongSamples ? 1 : 0);
        // Seen leaving, it stands until its samples begin to move: the last
        // one plays after the way to it; else it goes at once.
        ASSERT_GE(ac.samples.size(), 2u);
        // The first remaining sample's play moment is when the aircraft sets off.
        const std::int64_t setsOff = ac.samples.front().playMoment;
        if (c.waits)
        {
            EXPECT_GT(setsOff, g_clock.load() + 1);
            EXPECT_LT(setsOff, ac.samples.back().playMoment);
        }
        else
        {
            // now + 1 means it sets off on the next tick.
            EXPECT_EQ(setsOff, g_clock.load() + 1);
        }
    }
}

// Worked example: 1 → 4.5 → 8 → 11.5 is three steps of 3.5 m and 10.5 m in all, past half the
// radius (9 m). Two steps, or a step back that restarts the count, are not enough. A single jump
// to 20 m passes the full 18 m radius. Past 85 m the aircraft leaves along its samples only when
// it was seen stepping out or its nose is reported. At 250 m it is removed.
INSTANTIATE_TEST_SUITE_P(
    Samples, PullOutWatchTest,
    ::testing::Values(WatchCase{"standing", {1.0, 1.5, 1.0, 2.0}, false, false},
                      // Three steps of more than 3 m, 10.5 m out in all: beyond half a radius.
                      WatchCase{"three_steps_out", {1.0, 4.5, 8.0, 11.5}, true, false, true, false, true},
                      WatchCase{"two_steps", {1.0, 4.5, 8.0}, false, false},
                      WatchCase{"a_step_back_resets", {1.0, 4.5, 1.0, 4.5, 8.0}, false, false},
                      WatchCase{"beyond_a_radius_at_once", {1.0, 20.0}, true, false, true, false, true},
                      WatchCase{"beyond_85_m", {100.0}, true, false},
                      // A step out, then beyond 85 m: seen leaving, it goes along its samples.
                      WatchCase{"a_step_out_then_beyond_85_m", {1.0, 4.5, 92.0}, true, false, true},
                      // Watched first already rolling 15 m out (the records near the stand
                      // thinned out): a step from where it stands.
                      WatchCase{"first_seen_rolling_out", {15.0, 19.0, 92.0}, true, false, true, false, true},
                      WatchCase{"beyond_85_m_with_its_nose", {100.0}, true, false, true, true},
                      WatchCase{"beyond_200_m", {250.0}, false, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct StandFlagCase
{
    const char* name;
    Phase phase;
    bool forgetLivery; // else removed from the simulator
    // The flag value expected after the aircraft goes.
    std::uint8_t occupiedAfter;
};

class StandFlagTest : public LiveParkingTest, public ::testing::WithParamInterface<StandFlagCase>
{
};

// A live aircraft gives its stand's flag back only when the flag is its own:
// once it has pulled out, another aircraft may stand there.
TEST_P(StandFlagTest, OnlyTheAircraftParkedOnTheStandClearsItsFlag)
{
    const StandFlagCase& c = GetParam();
    LiveAc& ac = add(parkedOn(20001, "DLH1", g_stands[1]));
    ac.phase = c.phase;
    // The stand's flag is set as if this aircraft holds it.
    gf_setStandOccupied(ac.sim.standId, true);
    // Forgetting the livery and removing the aircraft from the simulator are two separate routes.
    // Each must follow the same rule about who clears the flag.
    if (c.forgetLivery)
        lf_forgetLivery(ac);
    else
        removeAircraftFromSim(ac);
    EXPECT_EQ(g_stands[1].occupied, c.occupiedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StandFlagTest,
    ::testing::Values(StandFlagCase{"removed_parked", Phase::parked, false, 0},
                      StandFlagCase{"removed_pulled_out", Phase::pullOut, false, 1},
                      StandFlagCase{"livery_forgotten_parked", Phase::parked, true, 0},
                      StandFlagCase{"livery_forgotten_pulled_out", Phase::pullOut, true, 1},
                      StandFlagCase{"livery_forgotten_driving_in", Phase::intoStand, true, 1}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The park limit with 4 stands at 50 %: two aircraft.
class MaxParkTest : public LiveParkingTest
{
  protected:
    // Settings: 50 % of the stands, MAX_PARK_SEL 500, and both restrictions off. Four aircraft are
    // placed on the four stands, so one arrival goes over the limit.
    void SetUp() override
    {
        LiveParkingTest::SetUp();
        CUSTOM_PARKING_PERCENTAGE.current.store(50);
        MAX_PARK_SEL.current.store(500);
        INITIAL_LOAD_ONLY.current.store(false);
        RT_PARKTRAFFIC_ONLY.current.store(false);
        // The second argument counts half hours: 20 is 10:00, 16 is 08:00 and 45 is 22:30. Day 1
        // is Monday.
        g_weekdayHour.store(gf_packWeekdayHour(2, 20));
        // Two live aircraft parked 30 and 10 minutes ago, two statics
        // arrived on Tuesday 08:00 and Monday 22:30; it is Tuesday 10:00.
        LiveAc a = parkedOn(20001, "DLH1", g_stands[0]);
        // The parked times come from the fixture's test clock, which is advanced between the two
        // live aircraft: DLH1 ends up 30 min parked and BAW2 10 min.
        a.parkedTime = clock.now().time_since_epoch().count();
        add(std::move(a));
        clock.advance(20min);
        LiveAc b = parkedOn(20002, "BAW2", g_stands[1]);
        b.parkedTime = clock.now().time_since_epoch().count();
        add(std::move(b));
        clock.advance(10min);
        StaticAc late = staticOn(7, "AFR7*", g_stands[2], SimState::active);
        late.sim.parkedSince = gf_packWeekdayHour(2, 16);
        g_staticAircraft.push_back(late);
        StaticAc early = staticOn(8, "KLM8*", g_stands[3], SimState::active);
        early.sim.parkedSince = gf_packWeekdayHour(1, 45);
        g_staticAircraft.push_back(early);
    }
    void TearDown() override
    {
        // The percentage goes back to −1 and every other setting to its SetUp value, so other
        // suites see the defaults.
        CUSTOM_PARKING_PERCENTAGE.current.store(-1);
        MAX_PARK_SEL.current.store(500);
        INITIAL_LOAD_ONLY.current.store(false);
        RT_PARKTRAFFIC_ONLY.current.store(false);
        g_weekdayHour.store(0);
        LiveParkingTest::TearDown();
    }

    // Live callsigns come first, then statics, each in vector order. The expected lists depend on
    // that order.
    std::vector<std::string> removed() const
    {
        std::vector<std::string> out;
        for (const LiveAc& a : g_liveAircraft)
            if (a.sim.simState == SimState::removing)
                out.push_back(a.callsign);
        for (const StaticAc& s : g_staticAircraft)
            if (s.sim.simState == SimState::removing)
                out.push_back(s.callsign);
        return out;
    }
};

TEST_F(MaxParkTest, OneLiveAndOneStaticGoPerCallLongestParkedAndEarliestFirst)
{
    // One aircraft arrives. One live and one static are removed: DLH1, parked 30 min, and KLM8*,
    // standing since Monday 22:30.
    gf_checkMaxPark(1);
    EXPECT_EQ(removed(), (std::vector<std::string>{"DLH1", "KLM8*"}));
    EXPECT_TRUE(logHas("A1      : DLH1 live max park exceeded, removed"));
    EXPECT_TRUE(logHas("A4      : KLM8* static max park exceeded, removed"));
}

struct LimitCase
{
    const char* name;
    std::int32_t percent;
    std::int32_t maxParkSel;
    bool initialLoadOnly;
    bool parkTrafficOnly;
    std::vector<std::string> removed;
};

class MaxParkSettingsTest : public MaxParkTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(MaxParkSettingsTest, TheSettingsDecideWhatTheLimitRemoves)
{
    const LimitCase& c = GetParam();
    // Settings are stored after SetUp has placed the four aircraft and before the check runs.
    CUSTOM_PARKING_PERCENTAGE.current.store(c.percent);
    MAX_PARK_SEL.current.store(c.maxParkSel);
    INITIAL_LOAD_ONLY.current.store(c.initialLoadOnly);
    RT_PARKTRAFFIC_ONLY.current.store(c.parkTrafficOnly);
    gf_checkMaxPark(1);
    EXPECT_EQ(removed(), c.removed);
}

// MAX_PARK_SEL 0 removes nothing. Initial-load-only spares the live aircraft. Park-traffic-only
// removes nothing. At 100 % only the static goes, but a cap of 1 brings DLH1 back into the
// removal.
INSTANTIATE_TEST_SUITE_P(
    Limits, MaxParkSettingsTest,
    // 2 live and 2 static aircraft stand, 1 more arrives.
    ::testing::Values(LimitCase{"max_park_0", 100, 0, false, false, {}},
                      LimitCase{"initial_load_only", 50, 500, true, false, {"KLM8*"}},
                      LimitCase{"park_traffic_only", 50, 500, false, true, {}},
                      LimitCase{"room_for_the_live_ones", 100, 500, false, false, {"KLM8*"}},
                      LimitCase{"cap_below_share", 100, 1, false, false, {"DLH1", "KLM8*"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct ArrivalCase
{
    const char* name;
    std::uint64_t now;
    std::uint64_t afrArrival;
    std::uint64_t klmArrival;
    const char* removedStatic;
};

class MaxParkArrivalTest : public MaxParkTest, public ::testing::WithParamInterface<ArrivalCase>
{
};

// The static aircraft that has stood longest goes, its age counted back
// through the week.
TEST_P(MaxParkArrivalTest, TheStaticThatHasStoodLongestGoes)
{
    const ArrivalCase& c = GetParam();
    // The current weekday-hour and both static arrival times are replaced per case.
    g_weekdayHour.store(c.now);
    g_staticAircraft[0].sim.parkedSince = c.afrArrival;
    g_staticAircraft[1].sim.parkedSince = c.klmArrival;
    gf_checkMaxPark(1);
    EXPECT_EQ(removed(), (std::vector<std::string>{"DLH1", c.removedStatic}));
}

// Age is counted back through the week. Monday 00:30 minus Sunday 23:00 is 1.5 h, older than
// Monday 00:00. On Wednesday 02:00, Tuesday 08:00 beats Wednesday 01:00. On a tie the static
// listed first goes.
INSTANTIATE_TEST_SUITE_P(
    Arrivals, MaxParkArrivalTest,
    ::testing::Values(
        // Monday 00:30: Sunday 23:00 is older than Monday 00:00.
        ArrivalCase{"across_the_weeks_end", gf_packWeekdayHour(1, 1), gf_packWeekdayHour(1, 0),
                    gf_packWeekdayHour(7, 46), "KLM8*"},
        ArrivalCase{"within_the_week", gf_packWeekdayHour(3, 4), gf_packWeekdayHour(2, 16), gf_packWeekdayHour(3, 2),
                    "AFR7*"},
        ArrivalCase{"a_tie_takes_the_first", gf_packWeekdayHour(3, 4), gf_packWeekdayHour(2, 16),
                    gf_packWeekdayHour(2, 16), "AFR7*"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(MaxParkTest, TheLongestParkedGoFirst)
{
    // A third live aircraft parked just now, so it is the youngest.
    LiveAc c = parkedOn(20003, "AFR3", g_stands[2]);
    c.parkedTime = clock.now().time_since_epoch().count();
    add(std::move(c));
    // Removes the two longest parked, DLH1 and then BAW2, writing one "live parked … removed" log
    // line each.
    gf_removeLongestParkedLive(2);
    EXPECT_EQ(removed(), (std::vector<std::string>{"DLH1", "BAW2"}));
    EXPECT_EQ(std::ranges::count_if(logLines(), [](const std::string& l)
                                    { return l.find("live parked ") != std::string::npos && l.find(" removed") != std::string::npos; }),
              2);
    // Asking for more than remain removes only the one left, AFR3, so three in total.
    gf_removeLongestParkedLive(10);
    EXPECT_EQ(removed().size(), 3u);
}

} // namespace
} // namespace ovr::test
