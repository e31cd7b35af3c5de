// The livery matching over livery tables built from small scanned-livery
// files: the steps in their order and depth, the pickers, the failed titles
// and the diagnostics in the log.

#include <map>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/code_pool.h"
#include "core/flight_text.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/parameters.h"
#include "core/random_detail.h"
#include "core/status_line.h"
#include "core/user_error.h"
#include "liveries/livery_matching_detail.h"
#include "liveries/livery_tables.h"
#include "liveries/model_lookups.h"
#include "tables_fixture.h"

namespace ovr::test
{
namespace
{

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// One aircraft as a test describes it. An empty registration or operator code means none, and
// cargo defaults to a passenger flight.
struct Ac
{
    std::string_view airline;
    std::string_view model;
    std::string_view registration = {};
    bool cargo = false;
    // When set, lf_record stores this code's airline id as the record's second airline. The
    // operator cases below use it for the airline that flies for the main one.
    std::string_view operatorCode = {};
};

// Builds the record that the matching reads. Airline, operator and model codes become ids through
// the lookups. The category comes from the model id, so the model must be set first. The callsign
// is fixed at TST123, which is why expected log lines can spell it out.
AiAircraftRecord lf_record(const Ac& ac)
{
    AiAircraftRecord record;
    record.key.airline = gf_airlineId(ac.airline);
    // An empty operator code stores 0 rather than looking up an id for an empty code.
    record.key.secondAirline = ac.operatorCode.empty() ? std::uint16_t{0} : gf_airlineId(ac.operatorCode);
    record.key.model = gf_modelId(ac.model);
    record.key.cargo = ac.cargo ? 1 : 0;
    record.category = gf_categoryOfModel(record.key.model);
    record.callsign = "TST123";
    record.registration = std::string(ac.registration);
    return record;
}

// Gives each test fresh livery tables and a log it can read from a mark onward. It also restores
// every global that the matching writes, so no test sees another's failed titles, counts or depth.
class MatchingTest : public TablesTest
{
  protected:
    // A fixed seed makes the random picks repeat from run to run, so counts such as the 50 and 200
    // spawns below give the same maps each time. The mark keeps the base fixture's own log lines
    // out of newLines.
    void SetUp() override
    {
        TablesTest::SetUp();
        detail::seedRandom(20240601);
        mark();
    }
    // Puts back the depth and clears the step counts, the failed titles and keys, the no-match
    // set, the remembered liveries and the stop flag. Tests set these directly, and a failed title
    // left behind would change later picks.
    void TearDown() override
    {
        MATCHING_DEPTH.current.store(MATCHING_DEPTH.defaultValue);
        g_matchSteps.fill(0);
        g_failedTitles.clear();
        g_failedKeys.clear();
        g_noMatch.clear();
        g_rememberedLiveries.clear();
        g_stop.store(0);
        gf_resetStatusLine();
        TablesTest::TearDown();
    }

    // The tables of these liveries, built afresh.
    void build(const std::vector<std::string>& liveries)
    {
        // Clears the earlier tables and resets the processed count before the new files are
        // written and processed. The mark after processing keeps the build's own log lines out of
        // what a test checks.
        gf_clearLiveryMatching();
        g_scannedLiveriesProcessed.store(0);
        writeScanned(liveries);
        gf_processScannedLiveries();
        mark();
    }

    // The log lines written since the last mark.
    void mark() { m_mark = logLines().size(); }
    // Drops the lines logged before the mark. The min keeps the erase inside the vector if the log
    // now holds fewer lines than the mark.
    Lines newLines() const
    {
        Lines lines = logLines();
        lines.erase(lines.begin(),
                    lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_mark, lines.size())));
        return lines;
    }

    // The title given at spawn, "" for none.
    static std::string spawn(const Ac& ac)
    {
        // Goes through the spawn entry, so the step of any match is counted in g_matchSteps.
        AiAircraftRecord record = lf_record(ac);
        gf_matchLivery4SpawnedAc(record);
        return std::string(record.liveryTitle);
    }

    // The titles given in n spawns, with their counts.
    static std::map<std::string, int> spawnMany(const Ac& ac, int n)
    {
        // A title that comes up every time yields a single entry whose count equals n; failed
        // spawns collect under the empty title.
        std::map<std::string, int> counts;
        for (int i = 0; i < n; ++i)
            ++counts[spawn(ac)];
        return counts;
    }

    // Marks a title as failed directly, as if the sim had already failed to create it, without the
    // counting and logging of gf_liveryNotCreated.
    static void fail(std::string_view title) { g_failedTitles.emplace(title); }

    // The step-coded lines since the last mark.
    Lines matchLines() const
    {
        // Match lines start with ten spaces and hold " =" before the step code, as the format at
        // the depth test shows. Stand no-match lines, which begin with the stand name, are left
        // out.
        Lines found;
        for (const std::string& line : newLines())
        {
            if (line.starts_with("          ") && line.find(" =") != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

  private:
    // Log size at the last mark; newLines skips this many lines.
    std::size_t m_mark = 0;
};

// ---- depth ----------------------------------------------------------------

// The two ways into the matching: a live aircraft's spawn, which counts its
// step, and a stand of the park airport, which logs the aircraft it cannot
// match instead.
enum class Entry
{
    spawn,
    stand,
};

// One row of the depth table. An empty title means no livery is expected at that depth, and step
// is the code the match line carries between the equals signs.
struct DepthCase
{
    Ac ac;
    std::int32_t depth;
    std::string_view title;
    std::string_view step;
};

// Every step at the least depth that lets it run and one below, through both
// entries.
TEST_F(MatchingTest, EachDepthAddsItsStepsAndNoMoreThroughBothEntries)
{
    build({livery("DLH", "A320", "A320 Lufthansa", "D-AIZB"), livery("ZZZ", "C172", "C172 Generic")});
    // Each aircraft reaches its livery through one step only. The registration matches at step 1.
    // The same airline with another registration matches at step 2. The similar type A319 takes
    // the A320 at step 3. Another airline's C172 and the private C172 take the generic livery at
    // step 4.
    const Ac registered{"DLH", "A320", "D-AIZB"};
    const Ac privateAc{"PVT", "C172", "D-EABC"};
    const Ac sameAirline{"DLH", "A320", "D-AIXX"};
    const Ac similarType{"DLH", "A319", "D-AIXX"};
    const Ac generic{"KLM", "C172", "PH-ABC"};
    // Each aircraft appears twice: at the least depth that gives its livery, and one below, where
    // it gets nothing. The private aircraft needs depth 2 for the generic livery, which is logged
    // as step 4.
    const DepthCase cases[] = {
        {registered, 1, "A320 Lufthansa", "1"},  {privateAc, 1, "", ""},
        {privateAc, 2, "C172 Generic", "4"},     {sameAirline, 1, "", ""},
        {sameAirline, 2, "A320 Lufthansa", "2"}, {similarType, 2, "", ""},
        {similarType, 3, "A320 Lufthansa", "3"}, {generic, 3, "", ""},
        {generic, 4, "C172 Generic", "4"},
    };
    for (const Entry entry : {Entry::spawn, Entry::stand})
    {
        for (const DepthCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (entry == Entry::spawn ? "spawn " : "stand ") << c.ac.airline
                                            << " " << c.ac.model << " depth " << c.depth);
            // The depth is stored before matching, so each row runs at its own depth. TearDown
            // restores the default afterward.
            MATCHING_DEPTH.current.store(c.depth);
            AiAircraftRecord record = lf_record(c.ac);
            // Marking before each call leaves exactly this call's lines for the comparison below.
            mark();
            if (entry == Entry::spawn)
                gf_matchLivery4SpawnedAc(record);
            else
                EXPECT_EQ(gf_matchLivery(record, "A12", false), !c.title.empty());
            EXPECT_EQ(record.liveryTitle, c.title);
            Lines expected;
            if (!c.title.empty())
                expected.push_back(fmt::format("          {} ={}= {}", gf_flightText(record), c.step, c.title));
            else if (entry == Entry::stand)
                expected.push_back(fmt::format("A12     : {} no livery match ...", gf_flightText3(record)));
            EXPECT_EQ(newLines(), expected);
        }
    }
    // Only the spawns count.
    EXPECT_EQ(g_matchSteps, (std::array<std::uint32_t, 7>{0, 1, 1, 1, 2, 0, 0}));
}

// cargoStand is passed only through the stand entry; spawn rows leave it false.
struct StandCargoCase
{
    std::string_view name;
    Ac ac;
    Entry entry;
    bool cargoStand;
    std::string_view title;
};

// A stand's cargo flag replaces the aircraft's own for a private aircraft's
// generic livery and adds to it in the generic step of the category; a spawn
// has only the aircraft's own.
TEST_F(MatchingTest, TheStandsCargoFlagCountsForTheGenericLiveriesOnly)
{
    // Generic and airline C172 liveries, each as passenger and as cargo, so every row can show
    // which flag chose the title.
    build({livery("ZZZ", "C172", "C172 Generic"), livery("ZZZ", "C172", "C172 Generic Cargo", {}, true),
           livery("DLH", "C172", "C172 Lufthansa"), livery("DLH", "C172", "C172 Lufthansa Cargo", {}, true)});
    const Ac privatePax{"PVT", "C172", "D-EABC"};
    const Ac privateCargo{"PVT", "C172", "D-EABC", true};
    const Ac otherPax{"KLM", "C172", "PH-ABC"};
    const Ac otherCargo{"KLM", "C172", "PH-ABC", true};
    const Ac airlinePax{"DLH", "C172", "D-EXYZ"};
    // On a passenger stand a private cargo aircraft gets the passenger generic, because the
    // stand's flag replaces its own. Another airline's aircraft gets cargo if either flag is set.
    // The own airline's livery ignores the stand's flag.
    const StandCargoCase cases[] = {
        {"private cargo at spawn", privateCargo, Entry::spawn, false, "C172 Generic Cargo"},
        {"private cargo on a passenger stand", privateCargo, Entry::stand, false, "C172 Generic"},
        {"private on a cargo stand", privatePax, Entry::stand, true, "C172 Generic Cargo"},
        {"other airline at spawn", otherPax, Entry::spawn, false, "C172 Generic"},
        {"other airline on a cargo stand", otherPax, Entry::stand, true, "C172 Generic Cargo"},
        {"other airline's cargo on a passenger stand", otherCargo, Entry::stand, false, "C172 Generic Cargo"},
        {"own airline on a cargo stand", airlinePax, Entry::stand, true, "C172 Lufthansa"},
    };
    for (const StandCargoCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        AiAircraftRecord record = lf_record(c.ac);
        if (c.entry == Entry::spawn)
            gf_matchLivery4SpawnedAc(record);
        else
            EXPECT_TRUE(gf_matchLivery(record, "C3", c.cargoStand));
        EXPECT_EQ(record.liveryTitle, c.title);
    }
}

TEST_F(MatchingTest, AUniqueRegistrationIsStepZeroAndAFsltlTitleMarksReverseThrust)
{
    // Registration data for two titles. The FSLTL title has one registration, and the plain title
    // shares two. Both carry s="true".
    writeAig(
        R"(<l t="A320 Lufthansa FSLTL_x" r="D-AIPD" s="true"/><l t="A320 Lufthansa" r="D-AIPE, D-AIPF" s="true"/>)");
    build({livery("DLH", "A320", "A320 Lufthansa FSLTL_x"), livery("DLH", "A320", "A320 Lufthansa")});

    AiAircraftRecord unique = lf_record({"DLH", "A320", "D-AIPD"});
    // A registration held by one title is matched at step 0, and that title's FSLTL mark sets
    // reverseThrust to 1.
    gf_matchLivery4SpawnedAc(unique);
    EXPECT_EQ(unique.liveryTitle, "A320 Lufthansa FSLTL_x");
    EXPECT_EQ(unique.reverseThrust, 1);
    AiAircraftRecord shared = lf_record({"DLH", "A320", "D-AIPE"});
    // Preset to 1 to show that a match with a title lacking the mark clears it to 0.
    shared.reverseThrust = 1;
    gf_matchLivery4SpawnedAc(shared);
    EXPECT_EQ(shared.liveryTitle, "A320 Lufthansa");
    EXPECT_EQ(shared.reverseThrust, 0);
    // The unique registration counts at step 0. The shared one is counted at step 1, the
    // registration step.
    EXPECT_EQ(g_matchSteps[0], 1u);
    EXPECT_EQ(g_matchSteps[1], 1u);
}

// ---- airline and model ----------------------------------------------------

TEST_F(MatchingTest, ACargoFlightTakesCargoLiveriesFirstThenPassengerOnes)
{
    // A passenger and a cargo livery of the same airline and type. Flights of both kinds match at
    // step 2 with the livery of their own kind.
    build({livery("BOX", "B77L", "B77L AeroLogic Pax"),
           livery("BOX", "B77L", "B77L AeroLogic Freighter", {}, true)});
    EXPECT_EQ(spawn({"BOX", "B77L", "D-AALX", true}), "B77L AeroLogic Freighter");
    EXPECT_EQ(spawn({"BOX", "B77L", "D-AALX", false}), "B77L AeroLogic Pax");
    EXPECT_THAT(matchLines(), ElementsAre(testing::EndsWith("=2= B77L AeroLogic Freighter"),
                                          testing::EndsWith("=2= B77L AeroLogic Pax")));

    // With no cargo livery left, the cargo flight falls back to the passenger one, still at step
    // 2. Its log line marks the flight "(C)" before the callsign.
    build({livery("BOX", "B77L", "B77L AeroLogic Pax")});
    EXPECT_EQ(spawn({"BOX", "B77L", "D-AALX", true}), "B77L AeroLogic Pax");
    EXPECT_THAT(matchLines(),
                ElementsAre(testing::EndsWith("(C) TST123   D-AALX                =2= B77L AeroLogic Pax")));
}

// The liveries one build holds and the title every spawn of the operated flight must get; "" means
// none.
struct OperatorCase
{
    std::vector<std::string> liveries;
    std::string_view title;
};

TEST_F(MatchingTest, AnOperatedFlightTriesThePairThenTheWordsThenTheOperatorThenTheAirline)
{
    // A livery of the airline DAL whose operator code is SKW. The exact airline and operator pair
    // has the highest priority.
    const std::string pair = livery("DAL", "CRJ9", "CRJ9 Delta Connection", {}, false, "SKW");
    // Each row removes the kind of livery that won the row before, walking the order down. The
    // pair comes first. Then come the operator's liveries naming the airline word, then the
    // airline's naming the operator word, then any operator livery, then any airline livery.
    // Another airline's livery gives nothing.
    const OperatorCase cases[] = {
        {{pair, livery("SKW", "CRJ9", "CRJ9 SkyWest Delta"), livery("DAL", "CRJ9", "CRJ9 Delta")},
         "CRJ9 Delta Connection"},
        // The operator's liveries that name the airline, first in title order.
        {{livery("SKW", "CRJ9", "CRJ9 SkyWest"), livery("SKW", "CRJ9", "CRJ9 SkyWest United"),
          livery("SKW", "CRJ9", "CRJ9 SkyWest Delta"), livery("SKW", "CRJ9", "CRJ9 SkyWest Delta 2"),
          livery("DAL", "CRJ9", "CRJ9 Delta by SkyWest")},
         "CRJ9 SkyWest Delta"},
        // Then the airline's liveries that name the operator.
        {{livery("SKW", "CRJ9", "CRJ9 SkyWest United"), livery("DAL", "CRJ9", "CRJ9 Delta"),
          livery("DAL", "CRJ9", "CRJ9 Delta by SkyWest")},
         "CRJ9 Delta by SkyWest"},
        {{livery("SKW", "CRJ9", "CRJ9 SkyWest United"), livery("DAL", "CRJ9", "CRJ9 Delta")},
         "CRJ9 SkyWest United"},
        {{livery("DAL", "CRJ9", "CRJ9 Delta")}, "CRJ9 Delta"},
        {{livery("UAL", "CRJ9", "CRJ9 United")}, ""},
    };
    for (const OperatorCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        build(c.liveries);
        // Twenty spawns must all give the same title, which shows these steps choose by rule and
        // not at random.
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(spawn({"DAL", "CRJ9", "N999XX", false, "SKW"}), c.title);
    }
}

// Each code in the fixed table maps to its word. An unknown or empty code gives the text "not
// found" rather than an empty string.
TEST_F(MatchingTest, OperatorWordsAreTheFixedTableAndNotFoundOtherwise)
{
    EXPECT_EQ(lf_operatorWord("AAL"), "American");
    EXPECT_EQ(lf_operatorWord("JIA"), "PSA Airlines");
    EXPECT_EQ(lf_operatorWord("LRC"), "Avianca");
    EXPECT_EQ(lf_operatorWord("WJA"), "WestJet");
    EXPECT_EQ(lf_operatorWord("KLM"), "not found");
    EXPECT_EQ(lf_operatorWord(""), "not found");
}

// ---- private aircraft -----------------------------------------------------

TEST_F(MatchingTest, RegistrationPrefixes)
{
    // The prefix runs through the dash when there is one. An N registration without a dash gives
    // just "N", and an empty registration gives "".
    EXPECT_EQ(lf_registrationPrefix("D-EABC"), "D-");
    EXPECT_EQ(lf_registrationPrefix("HB-ABC"), "HB-");
    EXPECT_EQ(lf_registrationPrefix("N123AB"), "N");
    EXPECT_EQ(lf_registrationPrefix("-ABC"), "-");
    EXPECT_EQ(lf_registrationPrefix(""), "");
}

TEST_F(MatchingTest, ThePrefixFilterKeepsListOrderAndLeavesFailedTitlesOut)
{
    // Registrations with prefixes D- and HB-, a bare "D" and none, to show what the D- filter
    // keeps.
    build({livery("PVT", "C172", "C172 a", "D-EAAA"), livery("PVT", "C172", "C172 b", "HB-CAA"),
           livery("PVT", "C172", "C172 c", "D-EAAB"), livery("PVT", "C172", "C172 d", "D"),
           livery("PVT", "C172", "C172 e")});
    // The private C172 passenger list, in the order the tables hold it.
    const TitleViews& all = g_airlineModelTitles[kPassenger].at(gf_airlineId("PVT")).at(gf_modelId("C172"));
    TitleViews out;
    // Only titles whose registration starts with D- are kept, in list order. The bare "D" is not a
    // match.
    lf_filterByRegPrefix(all, "D-", out);
    EXPECT_EQ(out, (TitleViews{"C172 a", "C172 c"}));
    // Once "C172 a" fails it is left out of the next filtering, and only "C172 c" remains.
    fail("C172 a");
    out.clear();
    lf_filterByRegPrefix(all, "D-", out);
    EXPECT_EQ(out, TitleViews{"C172 c"});
}

struct PrivateCase
{
    std::string_view registration;
    std::string_view title;
    std::string_view step;
};

TEST_F(MatchingTest, APrivateAircraftFliesGenericFirstThenItsPrefixThenItsGroupsPrefixes)
{
    // The database groups D-, HB- and OE-.
    build({livery("PVT", "C172", "C172 German", "D-EXYZ"), livery("PVT", "C172", "C172 American", "N1234"),
           livery("PVT", "C172", "C172 Swiss", "HB-CXY")});
    // A prefix with its own livery always gets it. OE- has none and must draw from its group.
    const PrivateCase cases[] = {
        {"D-EABC", "C172 German", "2"},
        {"N123AB", "C172 American", "2"},
        {"HB-CAB", "C172 Swiss", "2"},
        // OE- has no livery of its own: one of its group's.
        {"OE-KAB", "", "2"},
    };
    for (const PrivateCase& c : cases)
    {
        SCOPED_TRACE(c.registration);
        // Fifty spawns per registration; a title given every time shows up as a single count of
        // 50.
        const std::map<std::string, int> titles = spawnMany({"PVT", "C172", c.registration}, 50);
        if (c.title.empty())
        {
            EXPECT_EQ(titles.count("C172 American"), 0u);
            // OE- draws at random from its group's D- and HB- liveries. With this seed both come
            // up, and the N livery never does.
            EXPECT_EQ(titles.size(), 2u); // German and Swiss, at random
        }
        else
            EXPECT_EQ(titles, (std::map<std::string, int>{{std::string(c.title), 50}}));
    }

    // Once a generic livery exists, it wins over the prefix livery. It is logged as step 4.
    build({livery("ZZZ", "C172", "C172 Generic"), livery("PVT", "C172", "C172 German", "D-EXYZ")});
    EXPECT_EQ(spawn({"PVT", "C172", "D-EABC"}), "C172 Generic");
    EXPECT_THAT(logLines().back(), testing::EndsWith("=4= C172 Generic"));
}

TEST_F(MatchingTest, WithoutARegistrationAPrivateAircraftTakesAnyOfItsList)
{
    // With no registration, or one whose prefix has no livery and no group, the private aircraft
    // still gets a title from its list.
    build({livery("PVT", "C172", "C172 German", "D-EXYZ")});
    EXPECT_EQ(spawn({"PVT", "C172", ""}), "C172 German");
    EXPECT_EQ(spawn({"PVT", "C172", "F-GABC"}), "C172 German");
}

// ---- category step --------------------------------------------------------

struct CategoryStepCase
{
    std::string_view name;
    std::vector<std::string> liveries;
    Ac ac;
    std::string_view title;
    std::string_view step;
};

// Only light aircraft, business jets and rotorcraft may take another airline's livery of their
// type (step 5) or another type of their category (step 6). Large, heavy and high performance
// types stop after the generic step.
TEST_F(MatchingTest, TheCategoryStepGivesOtherTypesOnlyToLightBusinessAndRotorcraft)
{
    const CategoryStepCase cases[] = {
        {"generic of the type",
         {livery("ZZZ", "A320", "A320 Generic")},
         {"KLM", "A320"},
         "A320 Generic",
         "4"},
        {"generic cargo for cargo",
         {livery("ZZZ", "B77L", "B77L Generic Freight", {}, true)},
         {"KLM", "B77L", "", true},
         "B77L Generic Freight",
         "4"},
        {"light: the type of any airline",
         {livery("DLH", "C172", "C172 Aeroclub", "D-EFGH")},
         {"KLM", "C172", "PH-ABC"},
         "C172 Aeroclub",
         "5"},
        {"light: a type of the category",
         {livery("DLH", "C152", "C152 Club")},
         {"KLM", "C172", "PH-ABC"},
         "C152 Club",
         "6"},
        {"business jet", {livery("DLH", "C56X", "C56X Exec")}, {"KLM", "C25C", "PH-ABC"}, "C56X Exec", "6"},
        {"rotorcraft", {livery("DLH", "EC35", "EC35 Police")}, {"KLM", "EC35"}, "EC35 Police", "5"},
        {"large: never another airline", {livery("DLH", "A320", "A320 Lufthansa")}, {"KLM", "A320"}, "", ""},
        {"large: never a similar type", {livery("ZZZ", "A321", "A321 Generic")}, {"KLM", "A320"}, "", ""},
        {"heavy", {livery("DLH", "B744", "B744 Lufthansa")}, {"KLM", "B744"}, "", ""},
        {"high performance", {livery("DLH", "F16", "F16 Display")}, {"KLM", "F16"}, "", ""},
        // A type the database does not know has no class, not the light one.
        {"unknown airliner: no light type", {livery("DLH", "C172", "C172 Club")}, {"KLM", "E135"}, "", ""},
        {"ground vehicle: no light type", {livery("DLH", "C172", "C172 Club")}, {"ZZZ", "ZZZC"}, "", ""},
        {"no type: no light type", {livery("DLH", "C172", "C172 Club")}, {"KLM", "ZZZZ"}, "", ""},
    };
    for (const CategoryStepCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        build(c.liveries);
        AiAircraftRecord record = lf_record(c.ac);
        gf_matchLivery4SpawnedAc(record);
        EXPECT_EQ(record.liveryTitle, c.title);
        // The step is checked only for rows that expect a match; the last log line then ends with
        // that step and title.
        if (!c.step.empty())
        {
            EXPECT_THAT(logLines().back(), testing::EndsWith(fmt::format("={}= {}", c.step, c.title)));
        }
    }
}

// Called directly, the category step writes the title and reports step 6 for another type of the
// category.
TEST_F(MatchingTest, TheCategoryStepLeavesASetTitleAloneAndTellsItsStep)
{
    build({livery("DLH", "C152", "C152 Club")});
    AiAircraftRecord record = lf_record({"KLM", "C172", "PH-ABC"});
    int step = -1;
    lf_matchByCategory(record, false, step);
    EXPECT_EQ(record.liveryTitle, "C152 Club");
    EXPECT_EQ(step, 6);

    // A record that already has a title is left as it is, and the step stays at its sentinel -1.
    AiAircraftRecord titled = lf_record({"KLM", "C172", "PH-ABC"});
    titled.liveryTitle = "kept";
    step = -1;
    lf_matchByCategory(titled, false, step);
    EXPECT_EQ(titled.liveryTitle, "kept");
    EXPECT_EQ(step, -1);
}

// ---- random picks ---------------------------------------------------------

TEST_F(MatchingTest, RandomPicksAreUniformOverTheCandidates)
{
    // Four titles of one airline and type, so each should come up in about a quarter of the draws.
    build({livery("DLH", "A320", "A320 a"), livery("DLH", "A320", "A320 b"), livery("DLH", "A320", "A320 c"),
           livery("DLH", "A320", "A320 d")});
    constexpr int kDraws = 40000;
    AiAircraftRecord record = lf_record({"DLH", "A320"});
    // The same list the spawn path picks from: the passenger titles for this airline and model.
    const TitleViews& candidates =
        g_airlineModelTitles[kPassenger].at(record.key.airline).at(record.key.model);
    std::map<std::string, int> counts;
    for (int i = 0; i < kDraws; ++i)
    {
        ASSERT_TRUE(lf_pickRandomTitle(record, candidates));
        ++counts[std::string(record.liveryTitle)];
    }
    ASSERT_EQ(counts.size(), 4u);
    // Chi-square with 3 degrees of freedom; 16.27 is its 0.1 % quantile.
    double chiSquare = 0.0;
    // Each title expects 10000 of the 40000 draws. A count of 10100, for example, adds 100 squared
    // over 10000, which is 1.
    for (const auto& [title, n] : counts)
        chiSquare += (n - kDraws / 4.0) * (n - kDraws / 4.0) / (kDraws / 4.0);
    EXPECT_LT(chiSquare, 16.27);
}

TEST_F(MatchingTest, BoundTitlesAreAvoidedWhileAnotherCandidateExists)
{
    // Binds each special title to its own registration, so the picker treats both as taken by
    // other aircraft.
    writeAig(R"(<l t="A320 Special 1" r="D-AIPD" s="true"/><l t="A320 Special 2" r="D-AIPE" s="true"/>)");
    build({livery("DLH", "A320", "A320 Lufthansa"), livery("DLH", "A320", "A320 Special 1"),
           livery("DLH", "A320", "A320 Special 2")});
    // An aircraft with an unbound registration never gets a bound title while the plain livery
    // remains.
    EXPECT_EQ(spawnMany({"DLH", "A320", "D-AXXX"}, 200),
              (std::map<std::string, int>{{"A320 Lufthansa", 200}}));

    // Every candidate bound: one of them is still given.
    AiAircraftRecord record = lf_record({"DLH", "A320"});
    // Views of the titles as the tables store them, so the picker sees the same strings it
    // compares against.
    const TitleViews bound{lf_findLiveryTitle("A320 Special 1"), lf_findLiveryTitle("A320 Special 2")};
    std::map<std::string, int> counts;
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(lf_pickRandomTitle(record, bound));
        ++counts[std::string(record.liveryTitle)];
    }
    // With only bound titles, the picker still gives one of them, and both come up across 200
    // draws.
    EXPECT_EQ(counts.size(), 2u);
}

// ---- failed titles ----------------------------------------------------------

TEST_F(MatchingTest, FailedTitlesAreSkippedInsideEveryPicker)
{
    // Each picker gets a failed first choice and a next one: the random pick, the operator word
    // pick and the private prefix filter.
    build({livery("DLH", "A320", "A320 Lufthansa"), livery("DLH", "A320", "A320 Lufthansa Old"),
           livery("SKW", "CRJ9", "CRJ9 SkyWest Delta"), livery("SKW", "CRJ9", "CRJ9 SkyWest Delta 2"),
           livery("PVT", "C172", "C172 German", "D-EXYZ"), livery("PVT", "C172", "C172 German 2", "D-EXYY"),
           livery("PVT", "C172", "C172 Swiss", "HB-CXY")});
    fail("A320 Lufthansa");
    fail("CRJ9 SkyWest Delta");
    fail("C172 German");
    fail("C172 German 2");
    // The random pick.
    EXPECT_EQ(spawnMany({"DLH", "A320", "D-AXXX"}, 100),
              (std::map<std::string, int>{{"A320 Lufthansa Old", 100}}));
    // The word pick takes the next title with the word.
    EXPECT_EQ(spawn({"DAL", "CRJ9", "N999XX", false, "SKW"}), "CRJ9 SkyWest Delta 2");
    // The prefix filter goes on to the group's prefixes.
    EXPECT_EQ(spawn({"PVT", "C172", "D-EABC"}), "C172 Swiss");
    // All 100 random spawns, the word pick and the prefix pick match at step 2, giving 102.
    EXPECT_EQ(g_matchSteps[2], 102u);
}

// A long list keeps the titles that hold the word: still the first in list
// order that has not failed, and those of the new list after the tables are
// built anew.
TEST_F(MatchingTest, TheWordPickInALongListTakesTheFirstTitleWithTheWordThatHasNotFailed)
{
    // Forty titles numbered 00 to 39. Those whose number ends in delta get the word Delta. Delta
    // 7, for example, marks 07, 17, 27 and 37.
    const auto list = [](int delta)
    {
        std::vector<std::string> liveries;
        for (int i = 0; i < 40; ++i)
            liveries.push_back(
                livery("SKW", "CRJ9", fmt::format("CRJ9 SkyWest {:02}{}", i, i % 10 == delta ? " Delta" : "")));
        return liveries;
    };
    build(list(7));
    EXPECT_EQ(spawn({"DAL", "CRJ9", "N999XX", false, "SKW"}), "CRJ9 SkyWest 07 Delta");
    // Failing 07 moves the word pick to 17, the next title with the word in list order.
    fail("CRJ9 SkyWest 07 Delta");
    EXPECT_EQ(spawn({"DAL", "CRJ9", "N999XX", false, "SKW"}), "CRJ9 SkyWest 17 Delta");
    // Cleared so the rebuilt list starts with no failures; it must then give 03, its own first
    // titled entry.
    g_failedTitles.clear();
    build(list(3));
    EXPECT_EQ(spawn({"DAL", "CRJ9", "N999XX", false, "SKW"}), "CRJ9 SkyWest 03 Delta");
}

TEST_F(MatchingTest, AFailedRegistrationTitleSendsTheAircraftToTheNextStep)
{
    // The registration's livery has failed, so the aircraft falls through to step 2 and takes the
    // airline's other livery.
    build({livery("DLH", "A320", "A320 Lufthansa", "D-AIZB"), livery("DLH", "A320", "A320 Lufthansa Old")});
    fail("A320 Lufthansa");
    EXPECT_EQ(spawn({"DLH", "A320", "D-AIZB"}), "A320 Lufthansa Old");
    EXPECT_THAT(matchLines(), ElementsAre(testing::EndsWith("=2= A320 Lufthansa Old")));
    // The failed registration match is never counted at step 1.
    EXPECT_EQ(g_matchSteps[1], 0u);

    // With both of the airline's titles failed, nothing is left at any step for this aircraft.
    fail("A320 Lufthansa Old");
    AiAircraftRecord record = lf_record({"DLH", "A320", "D-AIZB"});
    gf_matchLivery4SpawnedAc(record);
    EXPECT_TRUE(record.liveryTitle.empty());
}

// ---- the stand entry point ------------------------------------------------

TEST_F(MatchingTest, OnAStandATitleAlreadySetIsKeptAndTheStepsAreLoggedWithoutCounting)
{
    build({livery("DLH", "A320", "A320 Lufthansa", "D-AIZB"), livery("DLH", "A320", "A320 Lufthansa Old"),
           livery("ZZZ", "C172", "C172 Generic Cargo", {}, true), livery("ZZZ", "C172", "C172 Generic")});
    // An already set title is kept, and the stand entry still reports success.
    AiAircraftRecord kept = lf_record({"DLH", "A320", "D-AIZB"});
    kept.liveryTitle = "given before";
    EXPECT_TRUE(gf_matchLivery(kept, "A12", false));
    EXPECT_EQ(kept.liveryTitle, "given before");

    AiAircraftRecord registered = lf_record({"DLH", "A320", "D-AIZB"});
    EXPECT_TRUE(gf_matchLivery(registered, "A12", false));
    EXPECT_EQ(registered.liveryTitle, "A320 Lufthansa");

    fail("A320 Lufthansa");
    AiAircraftRecord failed = lf_record({"DLH", "A320", "D-AIZB"});
    EXPECT_TRUE(gf_matchLivery(failed, "A12", false));
    EXPECT_EQ(failed.liveryTitle, "A320 Lufthansa Old");

    // A private aircraft on a cargo stand takes a generic cargo livery.
    AiAircraftRecord privateAc = lf_record({"PVT", "C172", "D-EABC"});
    // The private aircraft on a cargo stand takes the generic cargo livery at step 4.
    EXPECT_TRUE(gf_matchLivery(privateAc, "C3", true));
    EXPECT_EQ(privateAc.liveryTitle, "C172 Generic Cargo");

    // No livery exists for this aircraft, so the stand returns false and logs a no-match line
    // under "D7".
    AiAircraftRecord none = lf_record({"KLM", "B744", "PH-BFA"});
    EXPECT_FALSE(gf_matchLivery(none, "D7", false));

    const std::string flight = gf_flightText(kept);
    // One match line per success, in call order. The kept title is logged with the step code "s".
    EXPECT_THAT(matchLines(), ElementsAre("          " + flight + " =s= given before",
                                          "          " + flight + " =1= A320 Lufthansa",
                                          "          " + flight + " =2= A320 Lufthansa Old",
                                          testing::EndsWith("=4= C172 Generic Cargo")));
    EXPECT_EQ(logLines().back(), fmt::format("D7      : {} no livery match ...", gf_flightText3(none)));
    // The stand entry never counts a step, so all seven counts stay zero.
    EXPECT_EQ(g_matchSteps, (std::array<std::uint32_t, 7>{}));
}

TEST_F(MatchingTest, OnAStandDepthOneLogsNoMatchAfterTheRegistration)
{
    build({livery("DLH", "A320", "A320 Lufthansa")});
    // At depth 1 only the registration step runs. An unknown registration then gets the no-match
    // line even though an airline livery exists.
    MATCHING_DEPTH.current.store(1);
    AiAircraftRecord record = lf_record({"DLH", "A320", "D-AXXX"});
    EXPECT_FALSE(gf_matchLivery(record, "A1", false));
    EXPECT_TRUE(record.liveryTitle.empty());
    EXPECT_THAT(logLines().back(), testing::EndsWith("no livery match ..."));
}

// The feed's placeholders are never given a livery, even where the tables
// hold one under that code.
TEST_F(MatchingTest, PlaceholderTypesGetNoLivery)
{
    // Each placeholder code has a livery in the tables, yet neither entry may give it.
    build({livery("ZZZ", "ZZZC", "Tug"), livery("ZZZ", "ZZZZ", "Anything"), livery("DLH", "C172", "C172 Club")});
    for (std::string_view type : {"ZZZC", "ZZZZ"})
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(spawn({"ZZZ", type}), "");
        AiAircraftRecord record = lf_record({"ZZZ", type});
        EXPECT_FALSE(gf_matchLivery(record, "A1", false));
        EXPECT_TRUE(record.liveryTitle.empty());
    }
}

// ---- failed liveries and diagnostics --------------------------------------

TEST_F(MatchingTest, TheTwentiethDistinctFailedTitleIsUserError81)
{
    AiAircraftRecord record = lf_record({"DLH", "A320", "D-AIZB"});
    // Nineteen distinct titles, each reported twice. The repeat must not count, so no error is
    // raised yet.
    for (int i = 0; i < 19; ++i)
    {
        const std::string title = fmt::format("title {}", i);
        record.liveryTitle = title;
        ASSERT_NO_THROW(gf_liveryNotCreated(record));
        ASSERT_NO_THROW(gf_liveryNotCreated(record)); // the same title counts once
    }
    // The status line names the callsign and the most recent failed title.
    EXPECT_EQ(gf_statusTexts().status, "TST123 'title 18' could not be created by your Sim!");
    // The failed key holds the model then the airline code, once for all nineteen titles of this
    // aircraft.
    EXPECT_EQ(g_failedKeys, (HashedTexts{"A320 DLH"}));
    const std::string last = "title 19";
    record.liveryTitle = last;
    // The twentieth distinct title raises user error 81.
    try
    {
        gf_liveryNotCreated(record);
        ADD_FAILURE() << "no error 81";
    }
    catch (const UserErrorException& e)
    {
        EXPECT_STREQ(e.what(), "81: There are too many liveries that could not be created!, see Log.txt");
    }
    // The title that raised the error is still recorded as failed, and the error is also written
    // to the log.
    EXPECT_TRUE(g_failedTitles.contains("title 19"));
    EXPECT_THAT(logLines(),
                testing::Contains("===> Error 81, There are too many liveries that could not be created!"));
}

TEST_F(MatchingTest, AFailureWhileStoppingIsRecordedWithoutAStatusLine)
{
    // While stopping, the failure is recorded, but the status line is left empty.
    g_stop.store(1);
    AiAircraftRecord record = lf_record({"DLH", "A320"});
    record.liveryTitle = "A320 broken";
    gf_liveryNotCreated(record);
    EXPECT_TRUE(gf_isFailedTitle("A320 broken"));
    EXPECT_EQ(gf_statusTexts().status, "");
}

TEST_F(MatchingTest, ARememberedLiveryIsDroppedOnceItsTitleFailed)
{
    build({livery("DLH", "A320", "A320 Lufthansa")});
    AiAircraftRecord record = lf_record({"DLH", "A320"});
    gf_matchLivery4SpawnedAc(record);
    // Ties the given title to an id; the lookup gives the title back only for that id.
    gf_rememberLivery(4711, record.liveryTitle);
    EXPECT_EQ(gf_isFailedLivery(4711), std::optional<std::string_view>("A320 Lufthansa"));
    EXPECT_EQ(gf_isFailedLivery(4712), std::nullopt);

    // Once the title fails, the id's remembered livery is removed, so the lookup gives nullopt.
    gf_liveryNotCreated(record);
    EXPECT_EQ(gf_isFailedLivery(4711), std::nullopt);
    EXPECT_FALSE(g_rememberedLiveries.contains(4711));

    // Forgetting one id leaves the other. Forgetting all empties the map.
    gf_rememberLivery(1, "x");
    gf_rememberLivery(2, "y");
    gf_forgetLivery(1);
    EXPECT_EQ(g_rememberedLiveries.size(), 1u);
    gf_forgetRememberedLiveries();
    EXPECT_TRUE(g_rememberedLiveries.empty());
}

TEST_F(MatchingTest, AFailedTitleOutlivesARebuildOfTheTables)
{
    build({livery("DLH", "A320", "A320 Lufthansa"), livery("DLH", "A320", "A320 Lufthansa Old")});
    AiAircraftRecord record = lf_record({"DLH", "A320"});
    // The failed title is set through the stored view, as a match would have set it.
    record.liveryTitle = lf_findLiveryTitle("A320 Lufthansa");
    gf_liveryNotCreated(record);
    // Rebuilding the tables keeps the failed set, so every spawn after it avoids the failed title.
    build({livery("DLH", "A320", "A320 Lufthansa"), livery("DLH", "A320", "A320 Lufthansa Old")});
    EXPECT_EQ(spawnMany({"DLH", "A320"}, 50), (std::map<std::string, int>{{"A320 Lufthansa Old", 50}}));
}

TEST_F(MatchingTest, TheSummaryListsEveryStepAndTheFailedKeysButNothingWithoutMatches)
{
    // A failed key with all step counts at zero writes nothing.
    g_failedKeys.insert("A320 DLH");
    gf_showLiveryMatchingSummary();
    EXPECT_TRUE(newLines().empty());

    // Once any step has matches, every step from 0 to 6 is listed with its count, zero or not,
    // followed by the failed keys.
    g_matchSteps = {3, 0, 7, 0, 0, 1, 0};
    gf_showLiveryMatchingSummary();
    const Lines expected{"",
                         gf_bannerLine(64, 0, false, false, "live traffic livery matching summary"),
                         "Matches at step: ",
                         "  0: 3",
                         "  1: 0",
                         "  2: 7",
                         "  3: 0",
                         "  4: 0",
                         "  5: 1",
                         "  6: 0",
                         "",
                         "Could not be created",
                         "  A320 DLH",
                         gf_bannerLine(64, 36, false, false, ""),
                         ""};
    EXPECT_EQ(newLines(), expected);
}

TEST_F(MatchingTest, TheNoMatchListIsLoggedWhenItHasEntriesAndKeptUntilCleared)
{
    // An empty no-match set writes nothing.
    gf_logNoMatches();
    EXPECT_TRUE(newLines().empty());
    g_noMatch.insert("KLM     B744     PH-BFA");
    // Logging does not clear the set, so the two calls write the same block.
    gf_logNoMatches();
    gf_logNoMatches();
    EXPECT_EQ(newLines(), (Lines{"", "No match found for:", "KLM     B744     PH-BFA", "", "",
                                 "No match found for:", "KLM     B744     PH-BFA", ""}));
    // Only this call empties the set.
    lf_clearNoMatchSet();
    EXPECT_TRUE(g_noMatch.empty());
}

} // namespace
} // namespace ovr::test
