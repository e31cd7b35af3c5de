/*
 * Checks the stand rules piece by piece: which aircraft classes each parking type accepts, how
 * stands are built, naming the nearest stand with its cache, finding a stand for a parking
 * aircraft, learning stand options from live aircraft, and copying callsigns from those options.
 * The fixtures derive from ParkAirportTest and add stands to the global g_stands in SetUp or at
 * the start of each test. Each test then calls the global search or learning functions and reads
 * the results back from g_stands, g_apfUpdates or the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airports/apf_updates.h"
#include "airports/nearest_stand.h"
#include "airports/option_identity.h"
#include "airports/stand_find.h"
#include "airports/stand_learning.h"
#include "airports/stand_list.h"
#include "airports/weekday_hour.h"
#include "airports_test_support.h"
#include "core/code_pool.h"
#include "core/user_on_ground.h"
#include "liveries/model_lookups.h"
#include "liveries/registration_lookup.h"

namespace ovr::test
{
namespace
{

// Searches take distances in nautical miles, so metre figures are scaled by 1/1852; 100 m becomes
// about 0.054 NM.
constexpr double kOneMetreNm = 1.0 / 1852.0;

// One parking type and the aircraft classes, 0 to 5, that it must accept, listed in ascending
// order.
struct AcceptCase
{
    std::uint16_t type;
    std::vector<std::int32_t> accepted;
};

class StandAcceptsClassTest : public ::testing::TestWithParam<AcceptCase>
{
};

TEST_P(StandAcceptsClassTest, FollowsTheParkingTypeTable)
{
    Stand stand;
    stand.type = GetParam().type;
    std::vector<std::int32_t> accepted;
    // Classes are tried in ascending order, so comparing the vectors also checks that no class is
    // accepted twice.
    for (std::int32_t category = 0; category <= 5; ++category)
        if (gf_standAcceptsClass(stand, category))
            accepted.push_back(category);
    EXPECT_EQ(accepted, GetParam().accepted);
}

// Types 0, 13 and 16 accept no class, and 12 accepts all six.
INSTANTIATE_TEST_SUITE_P(ParkingTypes, StandAcceptsClassTest,
                         ::testing::Values(AcceptCase{0, {}}, AcceptCase{1, {0}}, AcceptCase{2, {0}},
                                           AcceptCase{3, {0, 1, 4}}, AcceptCase{4, {1, 2}},
                                           AcceptCase{5, {2, 3}}, AcceptCase{6, {2, 3}}, AcceptCase{7, {4}},
                                           AcceptCase{8, {1, 2}}, AcceptCase{9, {2}}, AcceptCase{10, {3}},
                                           AcceptCase{11, {0, 5}}, AcceptCase{12, {0, 1, 2, 3, 4, 5}},
                                           AcceptCase{13, {}}, AcceptCase{14, {0, 4}}, AcceptCase{15, {2, 3}},
                                           AcceptCase{16, {}}));

// What each stored type number says: 'g' a GA ramp, 'c' a cargo ramp, 'G' a
// gate, 'p' an aircraft parks there.
TEST(ParkingTypeTest, EachNumberSaysWhatKindOfPlaceItIs)
{
    // Indexed by type number, 0 to 16; letters appear in the order g, c, G, p because the string
    // below is built in that order.
    const char* const kinds[] = {"", "gp", "gp", "gp", "gp", "cp", "cp", "p", "Gp", "Gp", "Gp",
                                 "p", "p", "", "gp", "Gp", "p"};
    for (std::uint16_t type = 0; type < std::size(kinds); ++type)
    {
        std::string said;
        if (gf_isGaRampType(type))
            said += 'g';
        if (gf_isCargoRampType(type))
            said += 'c';
        if (gf_isGateType(type))
            said += 'G';
        if (gf_isAircraftParkingType(type))
            said += 'p';
        EXPECT_EQ(said, kinds[type]) << "type " << type;
        Stand stand;
        stand.type = type;
        // The Stand members must agree with the free functions for every type in the table.
        EXPECT_EQ(stand.isGate(), gf_isGateType(type));
        EXPECT_EQ(stand.typed(), type != 0);
    }
    // Type 12 is also checked flag by flag against ParkingType.
    EXPECT_TRUE(gf_isType(12, ParkingType::fuel));
    EXPECT_FALSE(gf_isType(12, ParkingType::vehicles));
}

TEST(MakeStandTest, ConvertsTheRadiusToNauticalMiles)
{
    // The radius is given in metres: 18.52 / 1852 = 0.01 NM.
    const Stand stand = gf_makeStand("12a", {}, 1.0, 2.0, 0.5, 18.52, 8, true, false, true);
    EXPECT_DOUBLE_EQ(stand.radius, 0.01);
    EXPECT_EQ(stand.name, "12a");
    EXPECT_EQ(stand.type, 8);
    EXPECT_EQ(stand.cargo, 1);
    EXPECT_EQ(stand.heli, 1);
    EXPECT_EQ(stand.numericId, 0);
    // A stand made this way has room reserved for at least eight neighbours.
    EXPECT_GE(stand.adjacent.capacity(), 8u);
    EXPECT_EQ(gf_standMessage("Stand #{} has empty '{}' attribute.", 3),
              "Stand #3 has empty 'id' attribute.");
}

// A scanned scenery file's stand is made the same way at the end of its
// airport's list, with no room for neighbours it never gets.
TEST(MakeStandTest, ScannedStandsAreMadeInPlaceWithoutRoomForNeighbours)
{
    std::vector<Stand> stands;
    // The last argument marks a helipad; 9.26 m becomes 0.005 NM.
    gf_appendScannedStand(stands, "12a", 1.0, 2.0, 0.5, 18.52, 8, false);
    gf_appendScannedStand(stands, "helipad1", 3.0, 4.0, 0.0, 9.26, 0, true);
    ASSERT_EQ(stands.size(), 2u);
    const Stand made = gf_makeStand("12a", {}, 1.0, 2.0, 0.5, 18.52, 8, false, false, false);
    EXPECT_EQ(stands[0].name, made.name);
    EXPECT_DOUBLE_EQ(stands[0].radius, made.radius);
    EXPECT_DOUBLE_EQ(stands[0].latitude, made.latitude);
    EXPECT_DOUBLE_EQ(stands[0].longitude, made.longitude);
    EXPECT_DOUBLE_EQ(stands[0].heading, made.heading);
    EXPECT_EQ(stands[0].type, made.type);
    EXPECT_EQ(stands[0].heli, 0);
    // Unlike gf_makeStand, a scanned stand reserves no room for neighbours.
    EXPECT_EQ(stands[0].adjacent.capacity(), 0u);
    EXPECT_EQ(stands[1].name, "helipad1");
    EXPECT_DOUBLE_EQ(stands[1].radius, 0.005);
    EXPECT_EQ(stands[1].heli, 1);
    EXPECT_EQ(stands[1].cargo, 0);
    EXPECT_EQ(stands[1].ramp, 0);
}

class NearestStandTest : public ParkAirportTest
{
  protected:
    void SetUp() override
    {
        ParkAirportTest::SetUp();
        // Two stands 110 m apart on the east axis, so a query between them tests which one is
        // nearer.
        g_stands.push_back(makeTestStand("12", 1, 0.0, 0.0, 20.0));
        g_stands.push_back(makeTestStand("13", 2, 0.0, 110.0, 20.0));
    }
    static std::string nameAt(double north, double east)
    {
        const LatLon p = offsetMetres(north, east);
        return gf_nearestStandName(p.lat, p.lon);
    }
};

TEST_F(NearestStandTest, NamesTheNearestStandWithin55Metres)
{
    // At 50 m east, stand 12 is 50 m away and 13 is 60 m. At 60 m east it is the other way round.
    // At 60 m north, 12 is 60 m away and 13 about 125 m, both beyond 55 m, so no name is given.
    EXPECT_EQ(nameAt(0.0, 50.0), "12");
    EXPECT_EQ(nameAt(0.0, 60.0), "13");
    EXPECT_EQ(nameAt(60.0, 0.0), "");
}

TEST_F(NearestStandTest, AnswersTheSamePositionFromTheCache)
{
    EXPECT_EQ(nameAt(0.0, 50.0), "12");
    // Editing the stand in place is invisible to the cache; only a change of
    // the list forgets the answer.
    g_stands[0].name = "renamed";
    // The renamed stand is still reported by its old name, because the answer for this position
    // comes from the cache.
    EXPECT_EQ(nameAt(0.0, 50.0), "12");
    // Appending a stand, here 500 m away, changes the list, so the next query measures again and
    // sees the new name.
    g_stands.push_back(makeTestStand("14", 3, 500.0, 0.0, 20.0));
    EXPECT_EQ(nameAt(0.0, 50.0), "renamed");
}

TEST_F(NearestStandTest, ClearingTheListForgetsTheCachedName)
{
    EXPECT_EQ(nameAt(0.0, 50.0), "12");
    gf_clearStands();
    EXPECT_EQ(nameAt(0.0, 50.0), "");
    // After the clear, B7 is 10 m from the query, so it is the stand named.
    g_stands.push_back(makeTestStand("B7", 1, 0.0, 40.0, 20.0));
    EXPECT_EQ(nameAt(0.0, 50.0), "B7");
}

TEST_F(NearestStandTest, NoNameWhileTheUserIsAirborne)
{
    // With the user marked as airborne, no name is given, even for a query right on a stand.
    g_userOnGround.store(0);
    EXPECT_EQ(nameAt(0.0, 0.0), "");
}

// Finding a stand for a parking aircraft among typed and untyped stands.
class FindStandNearTest : public ParkAirportTest
{
  protected:
    // Class and radius come from the model lookups, and the airline is always KLM.
    AiAircraftRecord aircraftOf(std::string_view model, std::string_view callsign = "")
    {
        AiAircraftRecord ac;
        ac.key = FlightKey{gf_airlineId("KLM"), 0, gf_modelId(model), 0, 0};
        ac.category = gf_categoryOfModel(ac.key.model);
        ac.radius = gf_wingspanOf(ac.key.model);
        ac.callsign = std::string(callsign);
        return ac;
    }
    static std::string nameOf(const Stand* stand) { return stand ? stand->name : "none"; }
    std::string find(const AiAircraftRecord& ac, double north, double east, double maxMetres,
                     bool wide = false)
    {
        // The limit is given in metres and converted before the search.
        return nameOf(gf_findStandNear(offsetMetres(north, east), ac, maxMetres * kOneMetreNm, wide));
    }
};

TEST_F(FindStandNearTest, TakesTheNearestStandWhoseTypeAcceptsTheAircraft)
{
    g_stands.push_back(makeTestStand("GA", 1, 0.0, 0.0, 10.0, 2));
    g_stands.push_back(makeTestStand("G9", 2, 0.0, 60.0, 25.0, 9));
    g_stands.push_back(makeTestStand("G8", 3, 0.0, 55.0, 25.0, 8));
    // From 30 m east, G8 is nearest at 25 m and takes the A320; the C172 ends on GA at 30 m. No
    // stand is widened, so no update is counted.
    EXPECT_EQ(find(aircraftOf("A320"), 0.0, 30.0, 100.0), "G8");
    EXPECT_EQ(find(aircraftOf("C172"), 0.0, 30.0, 100.0), "GA");
    EXPECT_EQ(g_apfUpdates, 0u);
}

TEST_F(FindStandNearTest, AnUntypedStandMustNearlyFitTheAircraft)
{
    const AiAircraftRecord a320 = aircraftOf("A320"); // 17.9 m half span
    g_stands.push_back(makeTestStand("small", 1, 0.0, 0.0, 16.0));
    // The query is 30 m off, beyond the 20 m within which a too-small stand is still taken, so
    // only the radius decides. 16 m is too small for 17.9 m, while 16.2 m is close enough.
    EXPECT_EQ(find(a320, 0.0, 30.0, 100.0), "none");
    g_stands[0].radius = 16.2 * kOneMetreNm;
    EXPECT_EQ(find(a320, 0.0, 30.0, 100.0), "small");
}

TEST_F(FindStandNearTest, ATooSmallStandWithin20MetresIsWidenedOnce)
{
    const AiAircraftRecord heavy = aircraftOf("B744"); // 32.2 m half span
    g_stands.push_back(makeTestStand("GA", 1, 0.0, 0.0, 10.0, 2));
    // At 15 m the too-small stand is taken anyway and widened to the aircraft radius minus one
    // metre; it is flagged as changed and counted as one update.
    EXPECT_EQ(find(heavy, 0.0, 15.0, 100.0), "GA");
    EXPECT_NEAR(g_stands[0].radius, heavy.radius - kOneMetreNm, 1e-12);
    EXPECT_EQ(g_stands[0].radiusChanged, 1);
    EXPECT_EQ(g_apfUpdates, 1u);

    // A smaller aircraft on the widened stand leaves it as wide as it is.
    const double widened = g_stands[0].radius;
    // The A320's 17.9 m fits the widened 31.2 m stand, so there is no second widening and no
    // second update.
    EXPECT_EQ(find(aircraftOf("A320"), 0.0, 15.0, 100.0), "GA");
    EXPECT_DOUBLE_EQ(g_stands[0].radius, widened);
    EXPECT_EQ(g_apfUpdates, 1u);
}

TEST_F(FindStandNearTest, HelipadsAreForRotorcraftOnly)
{
    Stand pad = makeTestStand("helipad1", 0, 0.0, 0.0, 15.0, 0);
    pad.heli = 1;
    g_stands.push_back(pad);
    g_stands.push_back(makeTestStand("R1", 1, 0.0, 100.0, 15.0, 11));
    EXPECT_EQ(find(aircraftOf("EC35"), 0.0, 5.0, 200.0), "helipad1");
    // The helipad is skipped for the C172, and R1 is 95 m off, beyond the 60 m limit.
    EXPECT_EQ(find(aircraftOf("C172"), 0.0, 5.0, 60.0), "none");
}

// The rule is part of what suits: a helipad beside the aircraft does not hide
// a fitting stand a little farther off, nor a stand beside a helicopter the
// helipad.
TEST_F(FindStandNearTest, TheNearestStandOfTheRightKindIsTaken)
{
    Stand pad = makeTestStand("helipad1", 0, 0.0, 0.0, 15.0, 0);
    pad.heli = 1;
    g_stands.push_back(pad);
    g_stands.push_back(makeTestStand("GA1", 1, 0.0, 40.0, 15.0, 2));
    // The helipad 5 m away is passed over for GA1 at 35 m; the helicopter 2 m from GA1 still gets
    // the helipad 38 m away.
    EXPECT_EQ(find(aircraftOf("C172"), 0.0, 5.0, 100.0), "GA1");
    EXPECT_EQ(find(aircraftOf("EC35"), 0.0, 38.0, 100.0), "helipad1");
}

TEST_F(FindStandNearTest, TheReservedStandIsNeverGiven)
{
    g_stands.push_back(makeTestStand("mine", 1, 0.0, 0.0, 25.0, 9));
    g_stands.push_back(makeTestStand("next", 2, 0.0, 60.0, 25.0, 9));
    g_stands[0].reserved = 1;
    // The reserved stand is 5 m away, but the search moves on to "next", 55 m away.
    EXPECT_EQ(find(aircraftOf("A320"), 0.0, 5.0, 100.0), "next");
}

TEST_F(FindStandNearTest, TheWideSearchFindsAStandWhereTheAircraftWasSeen)
{
    g_stands.push_back(makeTestStand("seen", 1, 0.0, 70.0, 25.0, 9));
    StandOption option;
    option.id = 1;
    option.real = 1;
    option.callsign = "KLM77";
    g_stands[0].options.push_back(option);
    // The stand is 70 m off, beyond the 30 m limit. Only the wide search looks farther, and only
    // for a stand holding a real option with the aircraft's callsign.
    EXPECT_EQ(find(aircraftOf("A320", "KLM77"), 0.0, 0.0, 30.0, false), "none");
    EXPECT_EQ(find(aircraftOf("A320", "KLM77"), 0.0, 0.0, 30.0, true), "seen");
    EXPECT_EQ(find(aircraftOf("A320", ""), 0.0, 0.0, 30.0, true), "none");
    g_stands[0].options[0].real = 0;
    EXPECT_EQ(find(aircraftOf("A320", "KLM77"), 0.0, 0.0, 30.0, true), "none");
}

// Learning from a live aircraft that stands on stand 1.
class RealStandOptionTest : public ParkAirportTest
{
  protected:
    void SetUp() override
    {
        ParkAirportTest::SetUp();
        g_stands.push_back(makeTestStand("A1", 1, 0.0, 0.0, 25.0, 9));
        aircraft.registration = "PH-EZA_";
        aircraft.callsign = "KLM1234";
        aircraft.category = AircraftCategory::large;
    }
    void seeAt(std::uint32_t day, std::uint32_t slot, std::int32_t mode = 0)
    {
        // Sets the global weekday and half-hour that the learning reads, then records a sighting
        // on the stand with numeric id 1.
        g_weekdayHour.store(gf_packWeekdayHour(day, slot));
        lf_addRealStandOption(1, aircraft, mode);
    }
    std::vector<StandOption>& options() { return g_stands[0].options; }

    AiAircraftRecord aircraft;
};

TEST_F(RealStandOptionTest, ExtendsTodaysOptionOverAShortGap)
{
    seeAt(3, 18);
    seeAt(3, 20);
    ASSERT_EQ(options().size(), 1u);
    // Slots 18 and 20 merge into one option covering 18 to 20. The trailing underscore is dropped
    // from the registration, the key is cached under it, and each sighting counts one update.
    EXPECT_EQ(options()[0].hours, gf_slotBit(18) | gf_slotBit(19) | gf_slotBit(20));
    EXPECT_EQ(options()[0].registration, "PH-EZA");
    EXPECT_EQ(aircraft.key, *gf_cachedNameVariants("PH-EZA"));
    EXPECT_EQ(g_apfUpdates, 2u);
}

TEST_F(RealStandOptionTest, ALongGapIsANewVisit)
{
    // Slots 10 and 20 are too far apart, so the second sighting starts an option holding only slot
    // 20.
    seeAt(3, 10);
    seeAt(3, 20);
    ASSERT_EQ(options().size(), 2u);
    EXPECT_EQ(options()[1].hours, gf_slotBit(20));
}

TEST_F(RealStandOptionTest, TheSameHalfHourOnlyMarksCpl)
{
    seeAt(3, 18);
    // A second sighting in the same slot, with mode 2, only sets cpl; no slot is added and no
    // update is counted.
    seeAt(3, 18, 2);
    ASSERT_EQ(options().size(), 1u);
    EXPECT_EQ(options()[0].cpl, 1);
    EXPECT_EQ(g_apfUpdates, 1u);
}

TEST_F(RealStandOptionTest, ACplOptionIsNotExtended)
{
    // Mode 3 makes the first option cpl, so slot 19 opens a second option instead of extending it.
    seeAt(3, 18, 3);
    seeAt(3, 19);
    ASSERT_EQ(options().size(), 2u);
    EXPECT_EQ(options()[0].hours, gf_slotBit(18));
    EXPECT_EQ(options()[1].hours, gf_slotBit(19));
}

TEST_F(RealStandOptionTest, AnAirportFileOptionWithoutTheHalfHourWins)
{
    StandOption fromFile;
    fromFile.id = 1;
    fromFile.registration = "PH-EZA";
    fromFile.day = 3;
    fromFile.real = 1;
    fromFile.fromFile = 1;
    fromFile.hours = gf_slotBit(30);
    options().push_back(fromFile);
    // The airport-file option for the same day stays the only option, although its slot is 30, not
    // 18.
    seeAt(3, 18);
    EXPECT_EQ(options().size(), 1u);
}

TEST_F(RealStandOptionTest, LearnsNothingWithoutAKnownRegistrationOrStand)
{
    // An unknown registration, a bare underscore, and stand ids 7 and 0, which match no stand, all
    // leave the options empty.
    aircraft.registration = "G-UNKN";
    seeAt(3, 18);
    aircraft.registration = "_";
    seeAt(3, 18);
    aircraft.registration = "PH-EZA";
    lf_addRealStandOption(7, aircraft, 0);
    lf_addRealStandOption(0, aircraft, 0);
    EXPECT_TRUE(options().empty());
}

TEST_F(RealStandOptionTest, ASlotOutsideTheDayIsLogged)
{
    // Half-hour slots run from 0 to 47, so slot 48 is only logged.
    seeAt(3, 48);
    EXPECT_TRUE(options().empty());
    EXPECT_TRUE(logHas("==> lf_addRealStandOption: hh_now: 48, half-hour slot 48 is outside 0..47"));
}

class TakeIdentityTest : public ParkAirportTest
{
  protected:
    void SetUp() override
    {
        ParkAirportTest::SetUp();
        g_stands.push_back(makeTestStand("A1", 1, 0.0, 0.0, 25.0, 9));
        StandOption option;
        option.id = 1;
        option.day = 4;
        option.key.airline = gf_airlineId("KLM");
        option.callsign = "KLM1234";
        option.callsign2 = "KLM1235";
        option.hours = gf_slotBit(30);
        // One option on day 4 at slot 30, with two callsigns of the same airline.
        g_stands[0].options.push_back(option);
        aircraft.key.airline = gf_airlineId("KLM");
    }
    AiAircraftRecord aircraft;
};

TEST_F(TakeIdentityTest, CopiesBothCallsignsOfAMatchingOption)
{
    // The trailing underscore is dropped before matching. Because the callsign matches the second
    // of the pair, the other one becomes the second callsign.
    aircraft.callsign = "KLM1235_";
    gf_takeIdentityFromOption(gf_packWeekdayHour(4, 21), aircraft);
    EXPECT_EQ(aircraft.secondCallsign, "KLM1234");
    EXPECT_EQ(aircraft.text, "KLM1235");
}

TEST_F(TakeIdentityTest, OnlyWithinTheWindowOfToday)
{
    aircraft.callsign = "KLM1234";
    // Slot 19 is 11 half hours before slot 30 and falls outside the window; day 5 is the wrong
    // day.
    gf_takeIdentityFromOption(gf_packWeekdayHour(4, 19), aircraft); // 11 half hours before
    gf_takeIdentityFromOption(gf_packWeekdayHour(5, 30), aircraft);
    EXPECT_EQ(aircraft.secondCallsign, "");
    // For a heavy aircraft the window is wider: slot 17, 13 half hours before, still matches.
    aircraft.category = AircraftCategory::heavy;
    gf_takeIdentityFromOption(gf_packWeekdayHour(4, 17), aircraft);
    EXPECT_EQ(aircraft.secondCallsign, "KLM1234");
}

} // namespace
} // namespace ovr::test
