/*
 * Tests the learned stand options: gf_learnStandOption adds one option per registration, weekday
 * and half hour; lf_updateOptionStrings keeps an option's callsigns; updateOptions and
 * updateOptionsWrapped set half-hour bits; and gf_extendStandOption grows an option over the half
 * hours an aircraft kept standing. Times are packed weekday (1..7) and slot (0..47) values from
 * gf_packWeekdayHour, and hour sets are masks with one gf_slotBit per slot. Options are found by
 * their id, counted from 1, and sightings name the option they belong to by that id.
 */
#include <gtest/gtest.h>

#include <vector>

#include "airports/airport_panel_figures.h"
#include "airports/apf_updates.h"
#include "airports/stand_learning.h"
#include "airports/stand_options.h"
#include "airports/weekday_hour.h"
#include "airports_test_support.h"
#include "core/code_pool.h"
#include "liveries/registration_lookup.h"

namespace ovr::test
{
namespace
{

constexpr std::uint64_t at(std::uint32_t day, std::uint32_t slot)
{
    return gf_packWeekdayHour(day, slot);
}

HalfHourSet range(std::uint32_t first, std::uint32_t last)
{
    // The mask holds every slot from first to last inclusive; for example, range(46, 47) is
    // gf_slotBit(46) | gf_slotBit(47).
    HalfHourSet set = 0;
    for (std::uint32_t s = first; s <= last; ++s)
        set |= gf_slotBit(s);
    return set;
}

using StandOptionsTest = ParkAirportTest;

TEST_F(StandOptionsTest, LearnsOneOptionPerRegistrationDayAndHalfHour)
{
    std::vector<StandOption> options;
    const FlightKey key{gf_airlineId("EZY"), 0, gf_modelId("A320"), 0, 0};
    // The result is the new option's id and whether one was added. The trailing underscore of
    // "EZY12_" is dropped from the stored callsign (checked below). The same registration, day and
    // half hour adds nothing, even with a different callsign. Passing true for the last argument
    // sets cpl on option 2. An empty registration adds nothing either.
    EXPECT_EQ(gf_learnStandOption(options, key, at(2, 20), "EZY12_", "G-EZAA", false),
              std::make_pair(1u, true));
    EXPECT_EQ(gf_learnStandOption(options, key, at(2, 20), "EZY12", "G-EZAA", false),
              std::make_pair(0u, false));
    EXPECT_EQ(gf_learnStandOption(options, key, at(2, 21), "EZY12", "G-EZAA", true),
              std::make_pair(2u, true));
    EXPECT_EQ(gf_learnStandOption(options, key, at(3, 20), "EZY12", "G-EZAA", false),
              std::make_pair(3u, true));
    EXPECT_EQ(gf_learnStandOption(options, key, at(3, 20), "EZY12", "", false), std::make_pair(0u, false));
    ASSERT_EQ(options.size(), 3u);

    const StandOption& first = options[0];
    EXPECT_EQ(first.callsign, "EZY12");
    EXPECT_EQ(first.registration, "G-EZAA");
    EXPECT_EQ(first.hours, gf_slotBit(20));
    EXPECT_EQ(first.day, 2u);
    // A learned option is marked real and not from a file.
    EXPECT_EQ(first.fromFile, 0u);
    EXPECT_EQ(first.real, 1u);
    EXPECT_EQ(first.cpl, 0);
    EXPECT_EQ(options[1].cpl, 1);
    // Only the three added options count as updates.
    EXPECT_EQ(g_apfUpdates, 3u);
    EXPECT_EQ(g_apfUpdatesShown.load(), 3u);
}

TEST_F(StandOptionsTest, LearningTakesTheDatabaseKeyOfTheRegistration)
{
    std::vector<StandOption> options;
    const FlightKey guessed{gf_airlineId("EZY"), 0, gf_modelId("A320"), 0, 0};
    gf_learnStandOption(options, guessed, at(1, 5), "KLM1", "PH-BFA", false);
    // A key with mark 0 is replaced by the one cached for the registration.
    EXPECT_EQ(options[0].key, *gf_cachedNameVariants("PH-BFA"));

    // A key that came from the database stays as given.
    FlightKey fromDatabase = guessed;
    fromDatabase.mark = 1;
    gf_learnStandOption(options, fromDatabase, at(1, 6), "KLM1", "PH-BFA", false);
    EXPECT_EQ(options[1].key, fromDatabase);
}

TEST_F(StandOptionsTest, LearningRefusesASlotOutsideTheDay)
{
    std::vector<StandOption> options;
    // Slot 48 throws std::out_of_range and leaves the list untouched.
    EXPECT_THROW(gf_learnStandOption(options, FlightKey{}, at(1, 48), "X", "PH-BFA", false),
                 std::out_of_range);
    EXPECT_TRUE(options.empty());
}

struct CallsignCase
{
    std::vector<std::string> seen;
    std::string callsign;
    std::string callsign2;
};

class OptionStringsTest : public ::testing::TestWithParam<CallsignCase>
{
};

TEST_P(OptionStringsTest, KeepsTheFirstAndTheLatestOtherCallsign)
{
    std::vector<StandOption> options(1);
    options[0].id = 1;
    for (const std::string& cs : GetParam().seen)
        lf_updateOptionStrings(options, 1, cs);
    EXPECT_EQ(options[0].callsign, GetParam().callsign);
    EXPECT_EQ(options[0].callsign2, GetParam().callsign2);
}

// Only one trailing underscore is dropped ("KLM1__" keeps "KLM1_"). A repeat of the first
// callsign, even with an underscore, changes nothing. Each other new callsign replaces the second
// one. Going back to the first ("KLM1", "KLM2", "KLM1") keeps "KLM2". An empty callsign or "_"
// alone sets nothing.
INSTANTIATE_TEST_SUITE_P(Sightings, OptionStringsTest,
                         ::testing::Values(CallsignCase{{"KLM1_"}, "KLM1", ""},
                                           CallsignCase{{"KLM1__"}, "KLM1_", ""},
                                           CallsignCase{{"KLM1", "KLM1", "KLM1_"}, "KLM1", ""},
                                           CallsignCase{{"KLM1", "KLM2", "KLM3"}, "KLM1", "KLM3"},
                                           CallsignCase{{"KLM1", "KLM2", "KLM1"}, "KLM1", "KLM2"},
                                           CallsignCase{{"", "_"}, "", ""}));

TEST(OptionStringsTest, IgnoresUnknownAndRetiredIds)
{
    std::vector<StandOption> options(2);
    // An option with id 0 is not matched by a request for id 0, and a request for an id that no
    // option holds (7) changes nothing.
    options[0].id = 0;
    options[1].id = 2;
    lf_updateOptionStrings(options, 0, "A");
    lf_updateOptionStrings(options, 7, "B");
    EXPECT_EQ(options[0].callsign, "");
    EXPECT_EQ(options[1].callsign, "");
}

struct WrappedCase
{
    std::vector<std::int32_t> slots;
    HalfHourSet previousDay;
    HalfHourSet today;
    std::vector<std::int32_t> left;
};

class UpdateOptionsWrappedTest : public ScratchTest, public ::testing::WithParamInterface<WrappedCase>
{
};

TEST_P(UpdateOptionsWrappedTest, SpreadsTheSlotsOverBothDays)
{
    std::vector<StandOption> options(2);
    options[0].id = 1;
    options[1].id = 2;
    std::vector<std::int32_t> slots = GetParam().slots;
    // The third argument is the previous day's option id and the fourth is today's; the slots list
    // is changed in place to what remains.
    EXPECT_TRUE(updateOptionsWrapped(options, slots, 1, 2));
    EXPECT_EQ(options[0].hours, GetParam().previousDay);
    EXPECT_EQ(options[1].hours, GetParam().today);
    EXPECT_EQ(slots, GetParam().left);
}

// {1, 0, 47, 46} puts 46..47 on the previous day and 0 today, leaving 1. {5, 4, 3} puts all three
// on the previous day and leaves nothing. {2, 1, 0} puts 0..1 today and leaves 2.
INSTANTIATE_TEST_SUITE_P(Midnight, UpdateOptionsWrappedTest,
                         ::testing::Values(WrappedCase{{1, 0, 47, 46}, range(46, 47), gf_slotBit(0), {1}},
                                           WrappedCase{{5, 4, 3}, range(3, 5), 0, {}},
                                           WrappedCase{{2, 1, 0}, 0, range(0, 1), {2}}));

TEST_F(UpdateOptionsWrappedTest, FailsWithoutEitherOption)
{
    std::vector<StandOption> options(1);
    options[0].id = 1;
    std::vector<std::int32_t> slots{1, 0, 47};
    // No option has id 3, so the call fails with nothing set. In the second call, slot 47 is
    // already set on the previous-day option before the missing today option fails the call.
    EXPECT_FALSE(updateOptionsWrapped(options, slots, 3, 1));
    EXPECT_EQ(options[0].hours, 0u);
    EXPECT_FALSE(updateOptionsWrapped(options, slots, 1, 3));
    EXPECT_EQ(options[0].hours, gf_slotBit(47));
}

TEST_F(UpdateOptionsWrappedTest, UpdatesRefuseSlotsOutsideTheDay)
{
    std::vector<StandOption> options(1);
    options[0].id = 1;
    std::vector<std::int32_t> slots{48, 3};
    // Slot 48 is logged and fails the call, yet the valid slot 3 is still set.
    EXPECT_FALSE(updateOptions(options, slots, 1));
    EXPECT_EQ(options[0].hours, gf_slotBit(3));
    EXPECT_TRUE(logHas("==> updateOptions exception:half-hour slot 48 is outside 0..47"));

    std::vector<std::int32_t> wrapped{1, 49, 47};
    EXPECT_FALSE(updateOptionsWrapped(options, wrapped, 1, 1));
    EXPECT_TRUE(logHas("==> updateOptionsWrapped exception:half-hour slot 49 is outside 0..47"));

    std::vector<std::int32_t> unknown{5};
    // An unknown option id (9) fails the update.
    EXPECT_FALSE(updateOptions(options, unknown, 9));
}

// Extending an option over the half hours that an aircraft kept standing.
class ExtendStandOptionTest : public ParkAirportTest
{
  protected:
    void SetUp() override
    {
        ParkAirportTest::SetUp();
        aircraft.key = FlightKey{gf_airlineId("KLM"), 0, gf_modelId("A320"), 0, 1};
        aircraft.callsign = "KLM55";
        aircraft.category = AircraftCategory::large;
        // This learns option 1 at day 2, slot 18; the sightings below refer to it as {2, 18, 1},
        // that is day, slot and option id.
        gf_learnStandOption(stand.options, aircraft.key, at(2, 18), "KLM55", "PH-EZA", false);
    }

    Stand stand;
    AiAircraftRecord aircraft;
};

TEST_F(ExtendStandOptionTest, SameDayFillsTheGap)
{
    StandSighting last{2, 18, 1};
    EXPECT_TRUE(gf_extendStandOption(at(2, 20), stand, last, aircraft, "PH-EZA", false));
    // Extending from slot 18 to 20 fills 18..20, and the sighting moves to now with no new option.
    EXPECT_EQ(stand.options[0].hours, range(18, 20));
    EXPECT_EQ(last.day, 2u);
    EXPECT_EQ(last.slot, 20u);
    EXPECT_EQ(last.optionId, 1u);
    EXPECT_EQ(stand.options.size(), 1u);
}

struct GapCase
{
    AircraftCategory category;
    std::uint8_t cargo;
    std::uint32_t gap;
    bool extends;
};

class ExtendGapTest : public ExtendStandOptionTest, public ::testing::WithParamInterface<GapCase>
{
};

TEST_P(ExtendGapTest, AcceptsShortGapsByCategory)
{
    aircraft.category = GetParam().category;
    aircraft.key.cargo = GetParam().cargo;
    StandSighting last{2, 18, 1};
    EXPECT_EQ(gf_extendStandOption(at(2, 18 + GetParam().gap), stand, last, aircraft, "PH-EZA", false),
              GetParam().extends);
}

// The largest gap that still extends is 5 half hours for a large aircraft, 7 for a heavy one, and
// 11 when the key is cargo.
INSTANTIATE_TEST_SUITE_P(Gaps, ExtendGapTest,
                         ::testing::Values(GapCase{AircraftCategory::large, 0, 5, true}, GapCase{AircraftCategory::large, 0, 6, false},
                                           GapCase{AircraftCategory::heavy, 0, 7, true}, GapCase{AircraftCategory::heavy, 0, 8, false},
                                           GapCase{AircraftCategory::large, 1, 11, true}, GapCase{AircraftCategory::large, 1, 12, false}));

TEST_F(ExtendStandOptionTest, NothingToDoForNoOptionOrTheSameHalfHour)
{
    StandSighting none{2, 10, 0};
    // A sighting with option id 0 and one at the same half hour both succeed with no change.
    EXPECT_TRUE(gf_extendStandOption(at(2, 20), stand, none, aircraft, "PH-EZA", false));
    StandSighting same{2, 18, 1};
    EXPECT_TRUE(gf_extendStandOption(at(2, 18), stand, same, aircraft, "PH-EZA", false));
    EXPECT_EQ(stand.options[0].hours, gf_slotBit(18));
    // A sighting later in the day than now is a week ago.
    StandSighting later{2, 18, 1};
    EXPECT_FALSE(gf_extendStandOption(at(2, 17), stand, later, aircraft, "PH-EZA", false));
}

TEST_F(ExtendStandOptionTest, AcrossMidnightStartsTodaysOption)
{
    stand.options.clear();
    gf_learnStandOption(stand.options, aircraft.key, at(7, 46), "KLM55", "PH-EZA", false);
    aircraft.callsign = "KLM56";
    StandSighting last{7, 46, 1};
    // Day 7 slot 46 to day 1 slot 1 crosses the end of the week. The old option is filled to slot
    // 47, and a new option 2 for day 1 gets slots 0..1. The new callsign becomes the old option's
    // second callsign and the new option's first.
    EXPECT_TRUE(gf_extendStandOption(at(1, 1), stand, last, aircraft, "PH-EZA", false));
    ASSERT_EQ(stand.options.size(), 2u);
    EXPECT_EQ(stand.options[0].hours, range(46, 47));
    EXPECT_EQ(stand.options[1].hours, range(0, 1));
    EXPECT_EQ(stand.options[1].day, 1u);
    EXPECT_EQ(stand.options[0].callsign2, "KLM56");
    EXPECT_EQ(stand.options[1].callsign, "KLM56");
    EXPECT_EQ(last.day, 1u);
    EXPECT_EQ(last.slot, 1u);
    EXPECT_EQ(last.optionId, 2u);
}

} // namespace
} // namespace ovr::test
