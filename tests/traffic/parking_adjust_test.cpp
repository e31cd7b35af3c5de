// The 20-minute renewal of the static parked aircraft, step by step on a
// small airport: which statics stay, which go, and how the whole is brought
// down to the park limit.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../app/app_fixture.h"
#include "airports/parking_state.h"
#include "airports/stand_list.h"
#include "airports/weekday_hour.h"
#include "core/loop_clock.h"
#include "core/code_pool.h"
#include "core/parameters.h"
#include "core/time.h"
#include "service/traffic_reader.h"
#include "simlink/sim_queues.h"
#include "traffic/adding_stack.h"
#include "traffic/live_aircraft.h"
#include "traffic/parking_adjust.h"
#include "traffic/parking_adjust_detail.h"

namespace ovr::test
{
namespace
{

// Weekday numbers as given to gf_packWeekdayHour, Monday 1 to Sunday 7; a day has slots 0 to 47.
constexpr std::uint32_t kMonday = 1;
constexpr std::uint32_t kWednesday = 3;
constexpr std::uint32_t kSunday = 7;

// Fixture for the parking adjustment: clears traffic, queues and stands, then lays out four stands
// A1 to A4 with numericId 1 to 4.
class ParkingAdjustTest : public AppTest
{
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        gf_clearTrafficState();
        gf_resetSimQueues();
        g_keptPositions.clear();
        g_staticRemovals.clear();
        gf_clearStands();
        // Four stands in a row, 100 m apart; 1-2 and 2-3 are neighbours.
        for (std::int32_t id = 1; id <= 4; ++id)
        {
            Stand stand;
            stand.name = fmt::format("A{}", id);
            stand.numericId = id;
            stand.latitude = 50.0;
            // 0.0014 degrees of longitude at 50 degrees latitude is about 0.0014 x 111 km x cos
            // 50, roughly 100 m.
            stand.longitude = 8.0 + 0.0014 * id;
            stand.radius = 0.02;
            // Resulting adjacency by numericId: A1 [2], A2 [3, 1], A3 [4, 2], A4 [3].
            if (id < 4)
            {
                stand.adjacent.push_back(id + 1);
            }
            if (id > 1)
            {
                stand.adjacent.push_back(id - 1);
            }
            g_stands.push_back(std::move(stand));
        }
    }

    void TearDown() override
    {
        gf_clearTrafficState();
        gf_resetSimQueues();
        g_keptPositions.clear();
        g_staticRemovals.clear();
        gf_clearStands();
        AppTest::TearDown();
    }

    // Adds an active static on a stand; aiKey equals the object id. The returned reference is into
    // g_staticAircraft and lasts only until the next addStatic.
    static StaticAc& addStatic(std::string callsign, std::uint32_t standId, std::uint32_t origin,
                               std::uint64_t parkedSince, std::uint32_t objectId)
    {
        StaticAc ac;
        ac.callsign = std::move(callsign);
        ac.sim.standId = standId;
        ac.source = origin;
        ac.sim.parkedSince = parkedSince;
        ac.sim.objectId = objectId;
        ac.aiKey = objectId;
        ac.sim.simState = SimState::active;
        ac.radius = 0.01;
        g_staticAircraft.push_back(std::move(ac));
        return g_staticAircraft.back();
    }

    // A park candidate from source 1; age is in half hours.
    static ParkCandidate candidate(std::string callsign, std::int32_t standId, std::uint32_t age)
    {
        ParkCandidate c;
        c.callsign = std::move(callsign);
        c.standId = standId;
        c.age = age;
        c.source = 1;
        return c;
    }

    // Statics now in the removing state, in vector order.
    static std::vector<std::string> removedCallsigns()
    {
        std::vector<std::string> out;
        for (const StaticAc& ac : g_staticAircraft)
        {
            if (ac.sim.simState == SimState::removing)
            {
                out.push_back(ac.callsign);
            }
        }
        return out;
    }

    // Callsigns waiting in the removal list, in list order.
    static std::vector<std::string> listedCallsigns()
    {
        std::vector<std::string> out;
        for (const StaticRemoval& r : g_staticRemovals)
        {
            out.push_back(r.callsign);
        }
        return out;
    }
};

// Age is whole half hours since parking, 48 per day, wrapping from Sunday to Monday.
TEST_F(ParkingAdjustTest, AStaticAgeCountsWholeDaysAndWrapsAtTheWeek)
{
    struct Case
    {
        const char* name;
        std::uint64_t parkedSince;
        std::uint64_t now;
        std::uint32_t age;
    };
    // Monday 10 to Wednesday 20: 2 x 48 + 10 = 106. Monday 40 to Tuesday 2: 8 + 2 = 10. Sunday 47
    // to Monday 1: 1 + 1 = 2. A parkedSince of 0 gives 0.
    const Case cases[] = {
        {"same half hour", gf_packWeekdayHour(kMonday, 10), gf_packWeekdayHour(kMonday, 10), 0},
        {"earlier that day", gf_packWeekdayHour(kMonday, 10), gf_packWeekdayHour(kMonday, 20), 10},
        {"kept longer than a day", gf_packWeekdayHour(kMonday, 10), gf_packWeekdayHour(kWednesday, 20), 106},
        {"a later slot of the day before", gf_packWeekdayHour(kMonday, 40), gf_packWeekdayHour(2, 2), 10},
        {"across the week's end", gf_packWeekdayHour(kSunday, 47), gf_packWeekdayHour(kMonday, 1), 2},
        {"not placed yet", 0, gf_packWeekdayHour(kMonday, 1), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StaticAc ac;
        ac.sim.parkedSince = c.parkedSince;
        EXPECT_EQ(gf_staticAge(ac, c.now), c.age);
        // The kept position takes the same age.
        EXPECT_EQ(detail::keptPosition(ac, c.now).age, c.age);
    }
}

TEST_F(ParkingAdjustTest, AStaticKeptLongerThanADayYieldsToAReportedAircraftThatCameLater)
{
    const std::uint64_t now = gf_packWeekdayHour(kWednesday, 20);
    // Arrived Monday: 106 half hours ago, older than both candidates.
    addStatic("OLD1*", 1, 1, gf_packWeekdayHour(kMonday, 10), 101);
    // Arrived an hour ago.
    addStatic("NEW2*", 2, 1, gf_packWeekdayHour(kWednesday, 18), 102);
    // Both candidates are 60 half hours old: OLD1* at 106 is older, so its candidate came later
    // and replaces it; NEW2* at 2 came after its candidate, which is dropped.
    g_parkCandidates = {candidate("RPT1", 1, 60), candidate("RPT2", 2, 60)};

    detail::checkKeptStatics(now);

    EXPECT_EQ(listedCallsigns(), std::vector<std::string>{"OLD1*"});
    // The candidate for stand 1 stays; the one for stand 2 came before the
    // static and is dropped.
    ASSERT_EQ(g_parkCandidates.size(), 1u);
    EXPECT_EQ(g_parkCandidates.front().callsign, "RPT1");
}

TEST_F(ParkingAdjustTest, KeptPositionsEndingBeforeTheNextHalfHourArePlacedAnew)
{
    struct Case
    {
        const char* name;
        std::uint64_t now;
        std::vector<StandOption> options;
        bool replaced;
    };
    auto option = [](std::uint32_t day, HalfHourSet hours)
    {
        StandOption o;
        o.callsign = "DLH1";
        o.day = day;
        o.hours = hours;
        o.id = 1;
        return o;
    };
    // gf_slotRange bounds count as held: 18 to 22 holds the next slot 21, 18 to 20 does not. At
    // Sunday 47 the next slot is Monday 0, held by Monday 0 to 3 but not by 2 to 3.
    const Case cases[] = {
        {"the option holds the next half hour", gf_packWeekdayHour(kMonday, 20), {option(kMonday, gf_slotRange(18, 22))},
         false},
        {"the option ends now", gf_packWeekdayHour(kMonday, 20), {option(kMonday, gf_slotRange(18, 20))}, true},
        {"no option of that aircraft", gf_packWeekdayHour(kMonday, 20), {}, false},
        {"midnight, the next day goes on", gf_packWeekdayHour(kSunday, 47),
         {option(kSunday, gf_slotRange(40, 47)), option(kMonday, gf_slotRange(0, 3))}, false},
        {"midnight, the next day does not hold it", gf_packWeekdayHour(kSunday, 47),
         {option(kSunday, gf_slotRange(40, 47)), option(kMonday, gf_slotRange(2, 3))}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_staticAircraft.clear();
        g_parkCandidates.clear();
        g_keptPositions.clear();
        g_staticRemovals.clear();
        g_stands[0].options = c.options;
        // Parked in the very slot of now, so its age is 0.
        StaticAc& ac = addStatic("DLH1*", 1, 1, gf_packWeekdayHour(gf_weekdayOf(c.now), gf_slotOf(c.now)), 101);
        ac.secondCallsign = "DLH1";
        // The stand's option fits whenever one exists; without one the
        // aircraft would go for that reason instead.
        if (c.options.empty())
        {
            g_parkCandidates.push_back(candidate("DLH1", 1, 0));
        }
        // compareKept must run first: it fills g_keptPositions, which replaceEnding then checks
        // for positions ending before the next half hour.
        detail::compareKept(c.now);
        detail::replaceEnding();
        // A replaced static is listed for removal and its secondCallsign comes back as a fresh
        // candidate on the same stand, source 1, stays 0.
        if (c.replaced)
        {
            EXPECT_TRUE(g_keptPositions.empty());
            EXPECT_EQ(listedCallsigns(), std::vector<std::string>{"DLH1*"});
            ASSERT_EQ(g_parkCandidates.size(), 1u);
            EXPECT_EQ(g_parkCandidates.front().callsign, "DLH1");
            EXPECT_EQ(g_parkCandidates.front().standId, 1);
            EXPECT_EQ(g_parkCandidates.front().source, 1u);
            EXPECT_EQ(g_parkCandidates.front().stays, 0u);
        }
        else
        {
            ASSERT_EQ(g_keptPositions.size(), 1u);
            EXPECT_TRUE(g_staticRemovals.empty());
        }
    }
}

TEST_F(ParkingAdjustTest, TheTrimmingPopsWhatItActsOnAndEndsWhenAllListsAreEmpty)
{
    struct Case
    {
        const char* name;
        std::size_t kept;
        std::size_t live;
        std::size_t candidates;
        std::int64_t limit;
        std::size_t keptLeft;
        std::size_t liveLeft;
        std::size_t candidatesLeft;
        std::size_t liveRemoved;
    };
    // Over the limit, candidates go first, then kept positions, then parked live aircraft. E.g. 2
    // + 2 + 2 = 6 with limit 1: two candidates, two kept positions and one live aircraft go. A
    // limit of 0 empties the candidates and kept positions but removes no live aircraft.
    const Case cases[] = {
        {"within the limit", 1, 1, 1, 3, 1, 1, 1, 0},
        {"candidates go first", 2, 1, 3, 4, 2, 1, 1, 0},
        {"then kept positions, from the back", 3, 1, 1, 2, 1, 1, 0, 0},
        {"then parked live aircraft", 1, 3, 1, 1, 0, 1, 0, 2},
        {"a surplus reaching the live aircraft", 2, 2, 2, 1, 0, 1, 0, 1},
        {"no limit keeps the live aircraft", 2, 2, 2, 0, 0, 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gf_clearTrafficState();
        g_keptPositions.clear();
        g_staticRemovals.clear();
        for (std::size_t i = 0; i < c.kept; ++i)
        {
            ParkPosition p;
            p.callsign = fmt::format("K{}*", i);
            p.standId = static_cast<std::uint32_t>(i + 1);
            g_keptPositions.push_back(p);
        }
        for (std::size_t i = 0; i < c.live; ++i)
        {
            LiveAc live;
            live.callsign = fmt::format("L{}", i);
            live.aiKey = static_cast<std::uint32_t>(20000 + i);
            live.sim.objectId = static_cast<std::uint32_t>(200 + i);
            live.sim.standId = static_cast<std::uint32_t>(10 + i);
            live.sim.simState = SimState::active;
            live.phase = Phase::parked;
            g_liveAircraft.push_back(live);
            // Each parked live aircraft also has a g_parkedLive entry; trimming pops it and marks
            // the matching aircraft removing.
            g_parkedLive.push_back(ParkedLive{live.callsign, 0, live.sim.standId, 0});
        }
        for (std::size_t i = 0; i < c.candidates; ++i)
        {
            g_parkCandidates.push_back(candidate(fmt::format("C{}", i), 20, 0));
        }

        detail::trimSurplus(c.limit);

        EXPECT_EQ(g_keptPositions.size(), c.keptLeft);
        EXPECT_EQ(g_parkedLive.size(), c.liveLeft);
        EXPECT_EQ(g_parkCandidates.size(), c.candidatesLeft);
        // Every kept position popped becomes one removal entry.
        EXPECT_EQ(g_staticRemovals.size(), c.kept - c.keptLeft);
        const auto removing = static_cast<std::size_t>(std::ranges::count_if(
            g_liveAircraft, [](const LiveAc& a) { return a.sim.simState == SimState::removing; }));
        EXPECT_EQ(removing, c.liveRemoved);
        // The first entries stay: the trimming takes from the back.
        if (c.keptLeft > 0)
        {
            EXPECT_EQ(g_keptPositions.front().callsign, "K0*");
        }
        if (c.liveRemoved > 0)
        {
            // Live aircraft are taken from the back, so the first stays active unless all of them
            // went.
            EXPECT_EQ(g_liveAircraft.front().sim.simState, c.live - c.liveRemoved > 0 ? SimState::active : SimState::removing);
        }
    }
}

TEST_F(ParkingAdjustTest, TheListedStaticsAreRemovedOnceAndTheListEmptied)
{
    addStatic("AAA1*", 1, 1, gf_packWeekdayHour(kMonday, 1), 101);
    addStatic("BBB2*", 2, 0, gf_packWeekdayHour(kMonday, 1), 102);
    StaticAc& adding = addStatic("CCC3*", 3, 1, gf_packWeekdayHour(kMonday, 1), 103);
    adding.sim.simState = SimState::adding;
    addStatic("DDD4*", 4, 1, gf_packWeekdayHour(kMonday, 1), 104);
    for (const StaticAc& ac : g_staticAircraft)
    {
        if (ac.callsign != "DDD4*")
        {
            gf_listForRemoval(ac);
            // The second call adds nothing: each static is listed once.
            gf_listForRemoval(ac); // listed once
        }
    }
    // Another aircraft's callsign on a listed stand is not it.
    g_staticRemovals.push_back(StaticRemoval{"XXX9*", 4});
    // Three listed statics plus the foreign entry.
    EXPECT_EQ(g_staticRemovals.size(), 4u);

    lf_removeListedStatics();

    EXPECT_TRUE(g_staticRemovals.empty());
    // Removal matches callsign and stand together, so XXX9* on stand 4 does not remove DDD4*;
    // BBB2* goes although its source is 0.
    EXPECT_EQ(removedCallsigns(), (std::vector<std::string>{"AAA1*", "BBB2*"}));
    // One still being created goes as soon as its object exists.
    EXPECT_EQ(g_staticAircraft[2].sim.simState, SimState::adding);
    EXPECT_EQ(g_staticAircraft[2].sim.removeWhenCreated, 1);
    EXPECT_EQ(g_staticAircraft[3].sim.simState, SimState::active);
    EXPECT_EQ(g_staticAircraft[3].sim.removeWhenCreated, 0);
}

// DLH1*'s option holds slot 20 (15 to 25) and stays with age 20 - 15 = 5; BAW2*'s option fits too,
// but its secondCallsign flies live; AFR3* has no option on stand 3.
TEST_F(ParkingAdjustTest, AStaticWhoseNameFliesLiveGoesAndOneWhoseOptionNoLongerFitsGoes)
{
    const std::uint64_t now = gf_packWeekdayHour(kMonday, 20);
    StandOption fits;
    fits.registration = "D-AAAA";
    fits.callsign = "DLH1";
    fits.day = kMonday;
    fits.hours = gf_slotRange(15, 25);
    fits.id = 1;
    g_stands[0].options = {fits};
    StaticAc& fitting = addStatic("DLH1*", 1, 1, gf_packWeekdayHour(kMonday, 15), 101);
    fitting.registration = "D-AAAA";
    StaticAc& flying = addStatic("BAW2*", 2, 1, gf_packWeekdayHour(kMonday, 15), 102);
    flying.secondCallsign = "BAW2";
    g_stands[1].options = {fits};
    g_stands[1].options[0].registration = "G-BBBB";
    flying.registration = "G-BBBB";
    addStatic("AFR3*", 3, 1, gf_packWeekdayHour(kMonday, 15), 103); // no option of it on stand 3
    g_callsignsInUse = {"BAW2"};

    detail::compareKept(now);

    EXPECT_EQ(listedCallsigns(), (std::vector<std::string>{"BAW2*", "AFR3*"}));
    ASSERT_EQ(g_keptPositions.size(), 1u);
    EXPECT_EQ(g_keptPositions.front().callsign, "DLH1*");
    EXPECT_EQ(g_keptPositions.front().age, 5u);
    // Cleared so the callsign in use does not reach later tests.
    g_callsignsInUse.clear();
}

TEST_F(ParkingAdjustTest, ACandidateOnTheStandWeighsAgainstTheStaticByArrival)
{
    const std::uint64_t now = gf_packWeekdayHour(kMonday, 20);
    addStatic("EARLY*", 1, 1, gf_packWeekdayHour(kMonday, 10), 101); // 10 half hours
    addStatic("LATE*", 2, 1, gf_packWeekdayHour(kMonday, 18), 102);  // 2 half hours
    // Both candidates arrived 4 half hours ago: EARLY* at 10 is older and yields, LATE* at 2 came
    // later and stays.
    g_parkCandidates = {candidate("NEW1", 1, 4), candidate("NEW2", 2, 4)};

    detail::compareKept(now);

    // The aircraft that came last is the one standing there now. Stand 1:
    // the candidate came after the static, which goes. Stand 2: the static
    // came after the candidate and stays.
    EXPECT_EQ(listedCallsigns(), std::vector<std::string>{"EARLY*"});
    ASSERT_EQ(g_parkCandidates.size(), 1u);
    EXPECT_EQ(g_parkCandidates.front().callsign, "NEW1");
    ASSERT_EQ(g_keptPositions.size(), 1u);
    EXPECT_EQ(g_keptPositions.front().callsign, "LATE*");
}

TEST_F(ParkingAdjustTest, AnAdjustmentShowsItsCountsAndRemovesWhatGoes)
{
    // Limit of one parked aircraft, at 50 percent of the four stands.
    MAX_PARK_SEL.current.store(1);
    CUSTOM_PARKING_PERCENTAGE.current.store(50);
    g_weekdayHour.store(gf_packWeekdayHour(kMonday, 20));
    // Two statics on four stands at 50 % but a limit of one: the one that
    // has stood longer goes.
    StandOption a;
    a.callsign = "DLH1";
    a.day = kMonday;
    // Slots 0 to 47 hold every half hour of Monday, so both statics fit their stands.
    a.hours = gf_slotRange(0, 47);
    a.id = 1;
    g_stands[0].options = {a};
    g_stands[2].options = {a};
    g_stands[2].options[0].callsign = "DLH3";
    addStatic("DLH1*", 1, 1, gf_packWeekdayHour(kMonday, 10), 101);
    // DLH1* is 10 half hours old and DLH3* 8, so DLH1* is the one removed.
    addStatic("DLH3*", 3, 1, gf_packWeekdayHour(kMonday, 12), 103);

    gf_adjustParking(false);

    EXPECT_TRUE(logHas("Parking adjustments: 1 to be removed, 0 to be added"));
    EXPECT_EQ(removedCallsigns(), std::vector<std::string>{"DLH1*"});
    // The removal list is emptied once the adjustment has removed what it listed.
    EXPECT_TRUE(g_staticRemovals.empty());
    // Parameters are global and TearDown does not reset them, so each test restores the defaults
    // itself.
    CUSTOM_PARKING_PERCENTAGE.current.store(CUSTOM_PARKING_PERCENTAGE.defaultValue);
    MAX_PARK_SEL.current.store(MAX_PARK_SEL.defaultValue);
}

TEST_F(ParkingAdjustTest, MoreParkedLiveAircraftThanWantedLoseTheLongestParked)
{
    MAX_PARK_SEL.current.store(1);
    CUSTOM_PARKING_PERCENTAGE.current.store(100);
    g_weekdayHour.store(gf_packWeekdayHour(kMonday, 20));
    const std::int64_t now = gf_loopClock().now().time_since_epoch().count();
    // The loop clock's count is taken in nanoseconds: 60'000'000'000 ticks a minute.
    const std::int64_t minute = 60'000'000'000;
    for (const std::int64_t minutes : {30, 10, 20})
    {
        LiveAc live;
        live.callsign = fmt::format("P{}", minutes);
        live.aiKey = static_cast<std::uint32_t>(20000 + minutes);
        live.sim.objectId = static_cast<std::uint32_t>(200 + minutes);
        // Stand ids 3, 1 and 2 for P30, P10 and P20.
        live.sim.standId = static_cast<std::uint32_t>(minutes / 10);
        live.sim.simState = SimState::active;
        live.phase = Phase::parked;
        live.parkedTime = now - minutes * minute;
        g_liveAircraft.push_back(live);
    }

    gf_adjustParking(false);

    EXPECT_TRUE(logHas("Parking adjustments: 2 more live ac than wanted"));
    std::vector<std::string> removed;
    for (const LiveAc& live : g_liveAircraft)
    {
        if (live.sim.simState == SimState::removing)
        {
            removed.push_back(live.callsign);
        }
    }
    std::ranges::sort(removed);
    // With a limit of one, the two parked longest, 30 and 20 minutes, go, leaving P10.
    EXPECT_EQ(removed, (std::vector<std::string>{"P20", "P30"}));
    ASSERT_EQ(g_parkedLive.size(), 1u);
    EXPECT_EQ(g_parkedLive.front().callsign, "P10");
    // P10 stands on stand 1, the first in g_stands.
    EXPECT_EQ(g_stands[0].staticTaken, 1) << "the remaining live aircraft's stand counts as taken";
    CUSTOM_PARKING_PERCENTAGE.current.store(CUSTOM_PARKING_PERCENTAGE.defaultValue);
    MAX_PARK_SEL.current.store(MAX_PARK_SEL.defaultValue);
}

// The parked traffic answered or refused: a static from an earlier report
// stays when the report still has it on its stand and goes when it does
// not; a refusal (403) is logged and tells nothing, so it stays.
TEST_F(ParkingAdjustTest, TheParkedReportDecidesAboutStaticsFromAnEarlierOne)
{
    struct Case
    {
        const char* name;
        std::int32_t status; // 0: answered with the records below
        std::vector<ParkedTrafficRecord> records;
        bool stays;
        const char* logged;
    };
    ParkedTrafficRecord same;
    same.hexId = 0x3c4b26;
    same.callsign = "DLH77";
    same.registration = "D-AIZB";
    same.latitude = 50.0;
    // The record sits on A2's coordinates and stand name, in the current half-hour slot, keyed
    // like the static below.
    same.longitude = 8.0 + 0.0014 * 2;
    same.standName = "A2";
    same.slot = gf_halfHourSlot();
    same.key.airline = gf_airlineId("DLH");
    same.key.model = gf_modelId("A320");
    const Case cases[] = {
        {"reported again", 0, {same}, true, "0 new parking positions from PT"},
        {"no longer reported", 0, {}, false, "0 new parking positions from PT"},
        {"refused", 403, {}, true, "RT API: no parked traffic for this kind of account"},
    };
    MAX_PARK_SEL.current.store(4);
    CUSTOM_PARKING_PERCENTAGE.current.store(100);
    g_weekdayHour.store(gf_packWeekdayHour(kMonday, 20));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_staticAircraft.clear();
        // Reset so a refusal from the previous case does not carry over.
        g_trafficReader.parkedRefused.store(false);
        // Source 0, with the record's identity and registration, so the report can be matched to
        // it.
        StaticAc& reported = addStatic("DLH77*", 2, 0, gf_packWeekdayHour(kMonday, 18), 102);
        reported.identity = same.hexId;
        reported.registration = same.registration;

        // Arming starts a parked-traffic request and gives it a nonzero sequence; the test then
        // answers it as the reader would, with the case's records and status.
        gf_armAdjustParkedTraffic();
        std::uint64_t sequence = 0;
        {
            const std::scoped_lock lock(g_trafficReader.parkedMutex);
            sequence = g_trafficReader.parkedSequence;
        }
        ASSERT_NE(sequence, 0u);
        // The request flag is cleared by hand, as the reader would after taking the request.
        g_trafficReader.parkedRequest.store(false);
        g_trafficReader.parkedBatch = c.records;
        g_trafficReader.publishParked(sequence, c.status);

        // The adjustment takes the published answer: with status 0 the static stays only if the
        // report has it on its stand; with 403 it stays and the refusal is logged.
        gf_adjustParking(false);

        EXPECT_EQ(g_staticAircraft.front().sim.simState, c.stays ? SimState::active : SimState::removing);
        const std::vector<std::string> lines = logLines();
        EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& l) { return l.find(c.logged) != std::string::npos; }))
            << c.logged;
    }
    g_trafficReader.parkedRefused.store(false);
    CUSTOM_PARKING_PERCENTAGE.current.store(CUSTOM_PARKING_PERCENTAGE.defaultValue);
    MAX_PARK_SEL.current.store(MAX_PARK_SEL.defaultValue);
}

} // namespace
} // namespace ovr::test
