/*
 * Tests the search that picks stand options for static aircraft, the check whether an aircraft
 * fits a stand option, and the count of standing static aircraft. The fixture appends stands with
 * numbered options to g_stands and runs lf_searchStands or a StandSearch object at a weekday and
 * half-hour slot. It then checks the chosen registrations and the marks the search leaves:
 * staticTaken and adjacentTaken on stands, and id 0 on an option it retired. The searches read
 * shared globals (g_parkCandidates, g_callsignsInUse, g_staticAircraft, g_parkedLive), which the
 * tests fill before searching. The HELICOPTERS setting is saved and restored around each test
 * because one test switches it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "airports/airport_panel_figures.h"
#include "airports/parking_state.h"
#include "airports/stand_list.h"
#include "airports/static_count.h"
#include "airports/static_parking_search.h"
#include "airports/weekday_hour.h"
#include "airports_test_support.h"
#include "core/code_pool.h"
#include "core/parameters.h"

namespace ovr::test
{
namespace
{

// Day 1, slot 1. Slots are half hours from 0 to 47, and the offset test shows that day 7 comes
// before day 1.
constexpr std::uint64_t kMonday1 = gf_packWeekdayHour(1, 1);

class StaticParkingTest : public ParkAirportTest
{
  protected:
    void SetUp() override
    {
        ParkAirportTest::SetUp();
        // Kept so TearDown can put back the value a test overwrote.
        m_helicopters = HELICOPTERS.current.load();
    }
    void TearDown() override
    {
        HELICOPTERS.current.store(m_helicopters);
        ParkAirportTest::TearDown();
    }

    // A stand 100 m east of the last one, with the options given.
    Stand& addStand(std::vector<StandOption> options = {})
    {
        // Ids start at 1 and follow the order of g_stands, so stand n sits at g_stands[n - 1]; an
        // adjacent list or staticOn names it by n.
        const auto id = static_cast<std::int32_t>(g_stands.size() + 1);
        Stand stand = makeTestStand("S" + std::to_string(id), id, 0.0, 100.0 * id, 30.0, 9);
        // Each option gets id 1, 2, ... within its stand; a retired option shows id 0, which
        // several tests check.
        for (std::size_t i = 0; i < options.size(); ++i)
            options[i].id = static_cast<std::uint32_t>(i + 1);
        stand.options = std::move(options);
        g_stands.push_back(std::move(stand));
        // The returned reference lets a test set fields such as adjacent, reserved or heli on the
        // new stand.
        return g_stands[g_stands.size() - 1];
    }
    // Builds a KLM A320 option for one day and one half-hour slot. real 1 makes it a real option
    // and real 0 a soft one, which kSearchReal and kSearchSoft tell apart below.
    static StandOption option(std::string_view registration, std::uint32_t day, std::uint32_t slot,
                              std::string_view callsign = "", std::string_view callsign2 = "",
                              std::uint32_t real = 1)
    {
        StandOption o;
        o.key = FlightKey{gf_airlineId("KLM"), 0, gf_modelId("A320"), 0, 0};
        o.registration = std::string(registration);
        o.callsign = std::string(callsign);
        o.callsign2 = std::string(callsign2);
        o.day = day;
        // hours is a bit mask of slots; a test can add more slots with gf_slotBit.
        o.hours = gf_slotBit(slot);
        o.real = real;
        return o;
    }
    std::vector<ParkCandidate> search(std::uint64_t now, std::int32_t kind, std::int32_t scope,
                                      std::int32_t offset)
    {
        // A fresh vector per call, so each result holds only this search's candidates.
        std::vector<ParkCandidate> out;
        lf_searchStands(now, kind, scope, offset, out, 9);
        return out;
    }
    static std::vector<std::string> registrations(const std::vector<ParkCandidate>& candidates)
    {
        std::vector<std::string> result;
        for (const ParkCandidate& c : candidates)
            result.push_back(c.registration);
        return result;
    }
    // A static aircraft already on a stand; origin goes into source, and the key matches the
    // options made by option().
    static StaticAc staticOn(std::int32_t standId, std::string_view callsign, std::uint32_t origin,
                             SimState state = SimState::active)
    {
        StaticAc ac;
        ac.sim.standId = static_cast<std::uint32_t>(standId);
        ac.callsign = std::string(callsign);
        ac.source = origin;
        ac.sim.simState = state;
        ac.key = FlightKey{gf_airlineId("KLM"), 0, gf_modelId("A320"), 0, 0};
        return ac;
    }

  private:
    // true is only the value before SetUp stores the real one.
    bool m_helicopters = true;
};

TEST_F(StaticParkingTest, TheOffsetReachesBackIntoTheDayBefore)
{
    // Slot 1 minus 3 half hours wraps to day 7 slot 46, so only the first stand's option is in
    // reach; day 1 slot 46 lies ahead of now.
    addStand({option("PH-AAA", 7, 46)});
    addStand({option("PH-BBB", 1, 46)});
    const auto found = search(kMonday1, kSearchReal, kScopeDay, 3);
    EXPECT_EQ(registrations(found), std::vector<std::string>{"PH-AAA"});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].source, 1u);
    EXPECT_EQ(found[0].standId, 1);
    EXPECT_EQ(found[0].age, 9u);
    // Choosing a stand marks it taken, so a later search would skip it.
    EXPECT_EQ(g_stands[0].staticTaken, 1);
}

TEST_F(StaticParkingTest, WeekScopeTakesAnyDayAndKindPicksRealOrSoft)
{
    addStand({option("PH-AAA", 3, 1)});
    addStand({option("PH-BBB", 5, 1, "", "", 0)});
    // Week scope ignores the option's day: the options on days 3 and 5 are found from day 1.
    EXPECT_EQ(registrations(search(kMonday1, kSearchReal, kScopeWeek, 0)),
              std::vector<std::string>{"PH-AAA"});
    EXPECT_EQ(registrations(search(kMonday1, kSearchSoft, kScopeWeek, 0)),
              std::vector<std::string>{"PH-BBB"});
}

TEST_F(StaticParkingTest, ATakenStandBlocksItsNeighboursInTheSameSearch)
{
    // Stands 1 and 2 list each other; stand 3 has no neighbour and stays free.
    addStand({option("PH-AAA", 1, 1)}).adjacent = {2};
    addStand({option("PH-BBB", 1, 1)}).adjacent = {1};
    addStand({option("PH-CCC", 1, 1)});
    EXPECT_EQ(registrations(search(kMonday1, kSearchReal, kScopeDay, 0)),
              (std::vector<std::string>{"PH-AAA", "PH-CCC"}));
    // The blocked stand counts its taken neighbour but is not taken itself.
    EXPECT_EQ(g_stands[1].adjacentTaken, 1);
    EXPECT_EQ(g_stands[1].staticTaken, 0);
}

TEST_F(StaticParkingTest, ReservedTakenAndHelicopterStandsAreSkipped)
{
    addStand({option("PH-AAA", 1, 1)}).reserved = 1;
    addStand({option("PH-BBB", 1, 1)}).staticTaken = 1;
    addStand({option("PH-CCC", 1, 1)}).heli = 1;
    // With helicopters off, all three stands are out: one is reserved, one is taken and one is a
    // helipad. Turning helicopters on brings back only the helipad.
    HELICOPTERS.current.store(false);
    EXPECT_TRUE(search(kMonday1, kSearchReal, kScopeDay, 0).empty());
    HELICOPTERS.current.store(true);
    EXPECT_EQ(registrations(search(kMonday1, kSearchReal, kScopeDay, 0)), std::vector<std::string>{"PH-CCC"});
}

TEST_F(StaticParkingTest, AnAircraftAlreadyThereRetiresItsOption)
{
    addStand({option("PH-AAA", 1, 1, "KLM1")});
    addStand({option("PH-BBB", 1, 1, "KLM2")});
    addStand({option("PH-CCC", 1, 1, "KLM3")});
    addStand({option("PH-DDD", 1, 1, "KLM4")});
    addStand({option("PH-EEE", 1, 1, "KLM5")});
    // Each of the first four aircraft is in use in a different way: PH-AAA as a park candidate,
    // KLM2 as a callsign in use with a trailing underscore, KLM3 as a static aircraft with a
    // trailing star on another stand, and KLM4 as a live parked aircraft.
    g_parkCandidates.push_back(ParkCandidate{0, 0, 9, 0, {}, "X", "", "PH-AAA", 1});
    g_callsignsInUse.insert("KLM2_");
    g_staticAircraft.push_back(staticOn(20, "KLM3*", 0));
    g_parkedLive.push_back(ParkedLive{"KLM4", 0, 30, 5});
    EXPECT_EQ(registrations(search(kMonday1, kSearchReal, kScopeDay, 0)), std::vector<std::string>{"PH-EEE"});
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(g_stands[i].options[0].id, 0u) << i;
    // The stand whose option was retired is left free.
    EXPECT_EQ(g_stands[0].staticTaken, 0);
}

TEST_F(StaticParkingTest, OneAircraftIsNotChosenForTwoStands)
{
    addStand({option("PH-AAA", 1, 1)});
    addStand({option("PH-AAA", 1, 1)});
    // Both stands hold PH-AAA at the same slot; only one of them gets it.
    EXPECT_EQ(search(kMonday1, kSearchReal, kScopeDay, 0).size(), 1u);
}

// The searches of one fill share their index: an aircraft chosen by an
// earlier step stays in use after it moved to g_parkCandidates, and one
// dropped from the candidates, or a static aircraft that came, is seen.
TEST_F(StaticParkingTest, TheStepsOfOneFillSeeWhatTheEarlierStepsChose)
{
    addStand({option("PH-AAA", 1, 1)});
    addStand({option("PH-AAA", 1, 0)});
    StandSearch fill;
    std::vector<ParkCandidate> out;
    // Offset 0 looks at slot 1, where stand 1 holds PH-AAA.
    fill.searchStands(kMonday1, kSearchReal, kScopeDay, 0, out, 0);
    EXPECT_EQ(registrations(out), std::vector<std::string>{"PH-AAA"});
    // Moving the result into g_parkCandidates, as a fill does between steps, must not release
    // PH-AAA for the next step.
    g_parkCandidates.insert(g_parkCandidates.end(), out.begin(), out.end());
    out.clear();
    // Offset 1 looks at slot 0, where stand 2 offers PH-AAA again; the aircraft is still in use,
    // so that option is retired.
    fill.searchStands(kMonday1, kSearchReal, kScopeDay, 1, out, 1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(g_stands[1].options[0].id, 0u);
}

TEST_F(StaticParkingTest, AFillSeesCandidatesDroppedAndStaticsAddedBetweenSteps)
{
    addStand({option("PH-AAA", 1, 1)});
    addStand({option("PH-AAA", 1, 0)});
    addStand({option("PH-CCC", 1, 0, "KLM3")});
    StandSearch fill;
    std::vector<ParkCandidate> out;
    fill.searchStands(kMonday1, kSearchReal, kScopeDay, 0, out, 0);
    ASSERT_EQ(registrations(out), std::vector<std::string>{"PH-AAA"});
    // This time the first step's choice is dropped instead of kept, which frees PH-AAA for stand 2
    // in the next step.
    out.clear();
    // KLM3* appears between the steps, so the KLM3 option on stand 3 is now held by an aircraft
    // already present.
    g_staticAircraft.push_back(staticOn(20, "KLM3*", 0));
    fill.searchStands(kMonday1, kSearchReal, kScopeDay, 1, out, 1);
    EXPECT_EQ(registrations(out), std::vector<std::string>{"PH-AAA"});
    EXPECT_EQ(g_stands[2].options[0].id, 0u);
}

TEST_F(StaticParkingTest, TheOptionOfTheStaticAircraftOnTheStandIsPreferred)
{
    addStand(
        {option("PH-AAA", 1, 1, "KLM1"), option("PH-BBB", 1, 1, "KLM2"), option("PH-CCC", 1, 1, "KLM3")});
    // The static aircraft on stand 1 is in buffer state and carries KLM2 with a star; its option
    // wins over the two others in every draw.
    g_staticAircraft.push_back(staticOn(1, "KLM2*", 1, SimState::buffer));
    for (int i = 0; i < 20; ++i)
    {
        // Reset because each successful search takes the stand.
        g_stands[0].staticTaken = 0;
        EXPECT_EQ(registrations(search(kMonday1, kSearchReal, kScopeDay, 0)),
                  std::vector<std::string>{"PH-BBB"});
    }
}

TEST_F(StaticParkingTest, SeveralOptionsAreDrawnAtRandom)
{
    addStand({option("PH-AAA", 1, 1), option("PH-BBB", 1, 1), option("PH-CCC", 1, 1)});
    std::set<std::string> drawn;
    // Draws up to 200 times and stops once all three registrations have come out; a fixed pick
    // would leave the set at one.
    for (int i = 0; i < 200 && drawn.size() < 3; ++i)
    {
        g_stands[0].staticTaken = 0;
        drawn.insert(search(kMonday1, kSearchReal, kScopeDay, 0).at(0).registration);
    }
    EXPECT_EQ(drawn.size(), 3u);
}

TEST_F(StaticParkingTest, AWideNeighbourKeepsABigAircraftOff)
{
    Stand& stand = addStand({option("PH-AAA", 1, 1)});
    stand.options[0].key.model = gf_modelId("B744"); // 32.2 m half span
    stand.adjacent = {2};
    addStand();
    StaticAc wide = staticOn(2, "DLH1", 0);
    wide.key.model = gf_modelId("B744");
    // Stand 1 lies at 100 m and stand 2 at 200 m; the wide aircraft is placed at 160 m, 60 m from
    // stand 1.
    const LatLon sixtyMetresOn = offsetMetres(0.0, 160.0);
    wide.sim.latitude = sixtyMetresOn.lat;
    wide.sim.longitude = sixtyMetresOn.lon;
    // Two B744 half spans make 32.2 + 32.2 = 64.4 m, more than the 60 m; an A320 beside the B744
    // makes 50.1 m and fits.
    g_staticAircraft.push_back(wide);
    EXPECT_TRUE(search(kMonday1, kSearchReal, kScopeDay, 0).empty()); // 64.4 m of spans, 60 m apart

    g_stands[0].options[0].key.model = gf_modelId("A320"); // 50.1 m of spans
    EXPECT_EQ(search(kMonday1, kSearchReal, kScopeDay, 0).size(), 1u);
}

// One case: the slot searched on day 3, the option's second callsign, extra slots held by the
// chosen option, whether another option holds day 4 slot 0, and the stays value expected.
struct StaysCase
{
    std::uint32_t slot;
    std::string callsign2;
    std::vector<std::uint32_t> hours; // of the chosen option
    bool nextDayHoldsSlot0;
    std::uint8_t stays;
};

class StaysTest : public StaticParkingTest, public ::testing::WithParamInterface<StaysCase>
{
};

TEST_P(StaysTest, TheAircraftStaysWhenItsOptionHoldsTheNextHalfHour)
{
    const StaysCase& c = GetParam();
    // The option sits on day 3 at the searched slot, with callsign KLM1.
    StandOption chosen = option("PH-AAA", 3, c.slot, "KLM1", c.callsign2);
    for (std::uint32_t s : c.hours)
        chosen.hours |= gf_slotBit(s);
    std::vector<StandOption> options{chosen};
    if (c.nextDayHoldsSlot0)
        options.push_back(option("PH-ZZZ", 4, 0, "", "", 1));
    addStand(options);
    // Searches at the option's own day and slot, with offset 0.
    const auto found = search(gf_packWeekdayHour(3, c.slot), kSearchReal, kScopeDay, 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].stays, c.stays);
}

// Without a second callsign the aircraft stays. With one, it stays only when the next half hour is
// held: slot 21 after slot 20, or day 4 slot 0 after day 3 slot 47.
INSTANTIATE_TEST_SUITE_P(NextHalfHour, StaysTest,
                         ::testing::Values(StaysCase{20, "", {}, false, 1},
                                           StaysCase{20, "KLM2", {}, false, 0},
                                           StaysCase{20, "KLM2", {21}, false, 1},
                                           StaysCase{47, "KLM2", {}, true, 1},
                                           StaysCase{47, "KLM2", {}, false, 0}));

class StandOptionFitsTest : public StaticParkingTest
{
  protected:
    // The aircraft matches the options made by option(): PH-AAA, KLM, A320.
    void SetUp() override
    {
        StaticParkingTest::SetUp();
        aircraft.registration = "PH-AAA";
        aircraft.key = FlightKey{gf_airlineId("KLM"), 0, gf_modelId("A320"), 0, 0};
    }
    AiAircraftRecord aircraft;
};

TEST_F(StandOptionFitsTest, LooksBackOverTheFitWindow)
{
    addStand({option("PH-AAA", 3, 16)});
    const std::uint64_t now = gf_packWeekdayHour(3, 20);
    // Slot 16 lies four half hours before slot 20. Pass number 3 alone does not reach it, and
    // setting the fit step to 4 does.
    g_fitPassNumber = 3;
    EXPECT_FALSE(gf_standOptionFits(now, 1, aircraft));
    g_currentFitStep = 4;
    EXPECT_TRUE(gf_standOptionFits(now, 1, aircraft));
    // A different registration does not fit, and neither do stand ids 2, which does not exist, and
    // 0.
    aircraft.registration = "PH-BBB";
    EXPECT_FALSE(gf_standOptionFits(now, 1, aircraft));
    EXPECT_FALSE(gf_standOptionFits(now, 2, aircraft));
    EXPECT_FALSE(gf_standOptionFits(now, 0, aircraft));
}

TEST_F(StandOptionFitsTest, ReachesIntoYesterdayPastMidnight)
{
    addStand({option("PH-AAA", 2, 45)});
    // From day 3 slot 1, pass 4 reaches the day 2 option at slot 45 across midnight; pass 2 does
    // not.
    g_fitPassNumber = 4;
    EXPECT_TRUE(gf_standOptionFits(gf_packWeekdayHour(3, 1), 1, aircraft)); // 46..47 of yesterday
    g_fitPassNumber = 2;
    EXPECT_FALSE(gf_standOptionFits(gf_packWeekdayHour(3, 1), 1, aircraft));
}

class CountStaticAcTest : public StaticParkingTest
{
  protected:
    // Puts a static aircraft on stand 1 in the given state, parked since the given day and slot.
    void park(SimState state, std::uint32_t day, std::uint32_t slot)
    {
        StaticAc ac = staticOn(1, "X", 1, state);
        ac.sim.parkedSince = gf_packWeekdayHour(day, slot);
        g_staticAircraft.push_back(ac);
    }
};

TEST_F(CountStaticAcTest, CountsStandingAircraftAndTheirMeanParkedTime)
{
    // Now is day 2 slot 10.
    g_weekdayHour.store(gf_packWeekdayHour(2, 10));
    park(SimState::active, 2, 6);   // 4 half hours
    park(SimState::removing, 2, 8); // 2 half hours
    park(SimState::buffer, 1, 0);   // not in the simulator
    park(SimState::adding, 1, 0);
    // Only active and removing aircraft count; without the flag the shown mean keeps its -1.
    EXPECT_EQ(gf_countStaticAc(false), 2u);
    EXPECT_FLOAT_EQ(g_staticMeanFitShown.load(), -1.0f);
    // With the flag the mean is stored: 6 half hours over 2 aircraft make 3 half hours, or 1.5
    // hours.
    EXPECT_EQ(gf_countStaticAc(true), 2u);
    EXPECT_FLOAT_EQ(g_staticMeanFitShown.load(), 2.0f); // 6 / (2 x 2) + 0.5
}

TEST_F(CountStaticAcTest, AnAircraftParkedBeforeTheWeeksEndCounts)
{
    g_weekdayHour.store(gf_packWeekdayHour(1, 0));
    // Day 7 slot 47 is one half hour before day 1 slot 0, across the end of the week.
    park(SimState::active, 7, 47);
    gf_countStaticAc(true);
    EXPECT_FLOAT_EQ(g_staticMeanFitShown.load(), 1.0f); // 1 / 2 + 0.5
}

TEST_F(CountStaticAcTest, TheFitPassesKeepTheShownMean)
{
    // While fit passes run, the count still comes back, but the shown mean is not updated.
    g_fitPassesRunning = 1;
    park(SimState::active, 1, 0);
    EXPECT_EQ(gf_countStaticAc(true), 1u);
    EXPECT_FLOAT_EQ(g_staticMeanFitShown.load(), -1.0f);
}

} // namespace
} // namespace ovr::test
