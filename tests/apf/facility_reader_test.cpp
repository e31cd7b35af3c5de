// Stands from the stand-in simulator's facility data, over the second
// client.
#include "apf_test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <span>
#include <thread>

#include "airports/apf_writer.h"
#include "airports/facility_reader.h"
#include "airports/facility_reader_detail.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "platform/simconnect/world.h"

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

constexpr double kRefLat = 50.033333;
constexpr double kRefLon = 8.570556;

sim::AirportFacility frankfurt()
{
    // Six parkings and two helipads go in, and the tests expect four parking stands and two
    // helipad stands out: the parkings of types 13 and 0 have no stand among the expected names.
    sim::AirportFacility eddf;
    eddf.icao = "EDDF";
    eddf.name = "Frankfurt/Main International Airport"; // longer than its 32-byte field
    eddf.latDeg = kRefLat;
    eddf.lonDeg = kRefLon;
    eddf.altM = 111.9;
    // type, taxi point type, name, suffix, number, orientation, heading, radius, bias x, bias z
    eddf.parkings = {sim::TaxiParking{8, 0, 12, 0, 12, 0, 90.0F, 24.0F, 10.0F, -20.0F},
                     sim::TaxiParking{13, 0, 1, 0, 7, 0, 0.0F, 5.0F, 0.0F, 0.0F},
                     sim::TaxiParking{9, 0, 12, 0, 12, 0, 180.0F, 30.0F, -100.0F, 50.0F},
                     sim::TaxiParking{0, 0, 1, 0, 8, 0, 0.0F, 5.0F, 0.0F, 0.0F},
                     sim::TaxiParking{0x10000 | 12, 0, 12, 0, 12, 0, 0.0F, 10.0F, 0.0F, 0.0F},
                     sim::TaxiParking{5, 0, 12, 0, 3, 0, 0.0F, 40.0F, 200.0F, 0.0F}};
    // Both helipads share the same two size values; the first is turned 45 degrees and the second
    // is not, and the tests expect radii of 14 m and 10 m for them.
    eddf.helipads = {sim::Helipad{50.04, 8.58, 111.0, 45.0F, 20.0F, 20.0F, 1, 2},
                     sim::Helipad{50.05, 8.59, 111.0, 0.0F, 20.0F, 20.0F, 1, 3}};
    return eddf;
}

// A second airport lets the tests read one airport after another, with the same client and the
// same definition.
sim::Scenario scenario()
{
    sim::Scenario s;
    s.airports = {frankfurt()};
    sim::AirportFacility other;
    other.icao = "EDDL";
    other.name = "Duesseldorf";
    other.latDeg = 51.28;
    other.lonDeg = 6.76;
    // A single parking numbered 1, which the tests expect to come out as the stand "1".
    other.parkings = {sim::TaxiParking{8, 0, 12, 0, 1, 0, 0.0F, 20.0F, 0.0F, 0.0F}};
    s.airports.push_back(other);
    return s;
}

sim::WorldOptions realTime()
{
    sim::WorldOptions options;
    options.realTime = true;
    return options;
}

class FacilityReader : public ApfTest
{
  protected:
    void TearDown() override
    {
        // The wait is set back for the next test because some tests shorten it to end a read that
        // gets no answer.
        detail::setFacilityWait(30s);
        ApfTest::TearDown();
    }

    AirportStands record;
    // Starts at 99, so an expected count of 0, 1 or 2 shows that the read wrote it.
    std::uint32_t helipads = 99;
};

TEST_F(FacilityReader, TheAirportsStandsNamedAndPlaced)
{
    sim::World world(scenario(), realTime());
    // The lowercase code is expected to come out as "EDDF", so the reader takes the code in either
    // case.
    ASSERT_TRUE(gf_readFacility("eddf", record, helipads));

    EXPECT_EQ(record.icao, IcaoCode("EDDF"));
    EXPECT_EQ(record.sourceKind, 1);
    // The name's field is 32 bytes, so 31 characters are kept: the full name is cut after "Ai".
    EXPECT_EQ(record.name, "Frankfurt/Main International Ai");
    EXPECT_EQ(record.elevation, 367) << "111.9 m is 367.13 ft";
    EXPECT_EQ(helipads, 2u);

    std::vector<std::string> names;
    for (const Stand& stand : record.stands)
        names.push_back(stand.name);
    // Parking number 12 occurs three times, so its repeats get the letters a and b, while 3 keeps
    // its plain number; the helipads follow the parkings and are numbered from 1.
    EXPECT_EQ(names, (std::vector<std::string>{"12", "12a", "12b", "3", "helipad1", "helipad2"}));

    const Stand& biased = record.stands[0];
    const LatLon ref{kRefLat, kRefLon};
    const LatLon east{kRefLat, biased.longitude};
    // The first parking's bias x of 10 must move it 10 m east of the reference, and its bias z of
    // -20 must move it 20 m south of that point.
    EXPECT_NEAR(gf_distanceNm(ref, east) * 1852.0, 10.0, 0.1);
    EXPECT_GT(biased.longitude, kRefLon);
    EXPECT_NEAR(gf_distanceNm(east, {biased.latitude, biased.longitude}) * 1852.0, 20.0, 0.1);
    EXPECT_LT(biased.latitude, kRefLat);
    EXPECT_EQ((std::tuple{biased.numericId, biased.type, biased.cargo, biased.heli}),
              (std::tuple{12, std::uint16_t{8}, std::uint8_t{0}, std::uint8_t{0}}));
    // A heading of 90 degrees is stored in radians, and the radius is stored in nautical miles, so
    // 24 m is 24/1852.
    EXPECT_NEAR(biased.heading, kPi / 2.0, 1e-6);
    EXPECT_NEAR(biased.radius * 1852.0, 24.0, 1e-6);

    // stands[2] is the parking whose type is 0x10000 | 12.
    EXPECT_EQ(record.stands[2].type, 12) << "the type's low 16 bits";
    // stands[4] is the first helipad; a helipad has the heli flag set, and numericId and type are
    // 0.
    const Stand& square = record.stands[4];
    EXPECT_EQ((std::tuple{square.heli, square.numericId, square.type}),
              (std::tuple{std::uint8_t{1}, 0, std::uint16_t{0}}));
    EXPECT_NEAR(square.radius * 1852.0, 14.0, 1e-6);
    EXPECT_NEAR(record.stands[5].radius * 1852.0, 10.0, 1e-6);
    EXPECT_DOUBLE_EQ(square.latitude, 50.04);
}

TEST_F(FacilityReader, TheRecordIsSavedAsAThirdpartyAirportFile)
{
    sim::World world(scenario(), realTime());
    ASSERT_TRUE(gf_readFacility("EDDF", record, helipads));
    record.publisher = "Some Pub";
    const fs::path file = fs::path("airports/my_thirdparty") / "EDDF.xml";
    ASSERT_TRUE(gf_writeAirportFile(record, file, kApfFullMode, false, 1));
    expectGolden(file, "facility_EDDF.xml");
}

// The facility data fuzz target's seed, as the simulator's library would
// hand its records over, gives the stands the stand-in's answer would.
TEST_F(FacilityReader, AnAnswerTakenFromItsRecords)
{
    sim::World world(scenario(), realTime());
    ASSERT_TRUE(gf_readFacility("EDDF", record, helipads)); // the definition as the simulator took it
    std::ifstream in(VORA_SOURCE_DIR "/fuzz/corpus/facility_data/airport_with_stands.bin", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty());
    AirportStands taken;
    // Parses the bytes as one answer for EDDF; the 7 is passed as the reader's own code expects
    // it.
    ASSERT_TRUE(detail::takeFacilityAnswer("EDDF", 7, std::as_bytes(std::span(bytes.data(), bytes.size())),
                                           taken, helipads));
    EXPECT_EQ(taken.name, "Frankfurt/Main");
    EXPECT_EQ(taken.elevation, 364);
    std::vector<std::string> names;
    for (const Stand& stand : taken.stands)
        names.push_back(stand.name);
    EXPECT_EQ(names, (std::vector<std::string>{"12", "12a", "201", "helipad1"}));
    EXPECT_EQ(helipads, 1u);

    AirportStands unended;
    EXPECT_FALSE(detail::takeFacilityAnswer(
        "EDDF", 7, std::as_bytes(std::span(bytes.data(), bytes.size() - 16)), unended, helipads))
        << "no end of the answer, no answer";
}

TEST_F(FacilityReader, RepeatsOfANumberAreLettered)
{
    // The cases trace letters counted without a zero digit: 26 is z, 27 is aa, and 28 is ab,
    // because (28 - 1) / 26 = 1 gives a and (28 - 1) % 26 = 1 gives b; 702 is zz and 703 is aaa.
    const std::vector<std::pair<std::uint32_t, std::string>> cases = {{1, "a"},   {2, "b"},    {26, "z"},
                                                                      {27, "aa"}, {28, "ab"},  {52, "az"},
                                                                      {53, "ba"}, {702, "zz"}, {703, "aaa"}};
    for (const auto& [n, suffix] : cases)
        EXPECT_EQ(detail::repeatSuffix(n), suffix) << n;
}

TEST_F(FacilityReader, AnAirportWithoutStands)
{
    sim::Scenario s;
    sim::AirportFacility empty;
    empty.icao = "EDXX";
    empty.name = "Nothing";
    s.airports = {empty};
    sim::World world(s, realTime());
    // A read that finds no stands still succeeds, and it is the log line that tells the empty case
    // apart.
    ASSERT_TRUE(gf_readFacility("EDXX", record, helipads));
    EXPECT_TRUE(record.stands.empty());
    EXPECT_EQ(helipads, 0u);
    EXPECT_TRUE(logHas("Fac: EDXX has no stands"));
}

TEST_F(FacilityReader, AnAnswerThatNeverComesEndsAfterTheWait)
{
    // The world keeps the request pending until advance(), so the read waits out the full wait and
    // fails.
    sim::World world(scenario()); // a manual clock nobody advances: no answer
    detail::setFacilityWait(200ms);
    EXPECT_FALSE(gf_readFacility("EDDF", record, helipads));
    EXPECT_TRUE(logHas("==> Fac: no answer for EDDF within 200 ms"));
    EXPECT_TRUE(record.stands.empty());
}

TEST_F(FacilityReader, ALateAnswerIsNotTakenForTheNextAirport)
{
    sim::World world(scenario());
    detail::setFacilityWait(100ms);
    ASSERT_FALSE(gf_readFacility("EDDF", record, helipads));
    // Advancing only now puts the answer to the failed EDDF read in the queue, where the next read
    // meets it first.
    world.advance(100); // Frankfurt's answer is queued now

    std::atomic<bool> running{true};
    // The clock thread advances the world while the EDDL read waits, so that read gets its own
    // answer after the stale Frankfurt one.
    std::thread clock(
        [&]
        {
            while (running)
            {
                world.advance(10);
                std::this_thread::sleep_for(2ms);
            }
        });
    detail::setFacilityWait(30s);
    const bool read = gf_readFacility("EDDL", record, helipads);
    // The thread is stopped and joined before any ASSERT, so a failing assertion does not leave a
    // joinable std::thread behind.
    running = false;
    clock.join();

    ASSERT_TRUE(read);
    EXPECT_EQ(record.name, "Duesseldorf");
    ASSERT_EQ(record.stands.size(), 1u);
    // Only Düsseldorf's one stand is in the record, so the stale Frankfurt answer was not taken
    // for it.
    EXPECT_EQ(record.stands[0].name, "1");
}

TEST_F(FacilityReader, AStopEndsTheWait)
{
    sim::World world(scenario());
    // The manual clock never answers, so the read can end only because of the stop flag.
    g_stop = 1;
    EXPECT_FALSE(gf_readFacility("EDDF", record, helipads));
}

struct FailedCallCase
{
    std::string name;
    std::string call;
};

class FailedCall : public FacilityReader, public ::testing::WithParamInterface<FailedCallCase>
{
};

TEST_P(FailedCall, EndsTheReadAndTheNextReadOpensAgain)
{
    sim::World world(scenario(), realTime());
    // Exactly one call of the named SimConnect function fails. After that the client is expected
    // to be closed, and the next read opens it again and succeeds.
    world.failNextCalls(GetParam().call, 1);
    EXPECT_FALSE(gf_readFacility("EDDF", record, helipads));
    EXPECT_TRUE(logHas(fmt::format("==> {} (PARKING_DATA_RDR) FAILED hr=0x80004005", GetParam().call)));
    EXPECT_FALSE(g_parkingDataRdrOpen);
    EXPECT_TRUE(gf_readFacility("EDDF", record, helipads));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedCall,
                         ::testing::Values(FailedCallCase{"Open", "SimConnect_Open"},
                                           FailedCallCase{"Dispatch", "SimConnect_CallDispatch"}),
                         caseName);

TEST_F(FacilityReader, AnAirportTheSimulatorRefusesIsAFailedReadOnly)
{
    sim::World world(scenario(), realTime());
    EXPECT_FALSE(gf_readFacility("ZZZZ", record, helipads));
    EXPECT_TRUE(logMentions("SimConnect EXCEPTION id=1 "));
    EXPECT_TRUE(logHas("==> Fac: the simulator refused the request for ZZZZ"));
    EXPECT_TRUE(g_parkingDataRdrOpen) << "the client stays open for the next airport";
    ASSERT_TRUE(gf_readFacility("EDDF", record, helipads));
    EXPECT_EQ(record.stands.size(), 6u);
}

struct RefusedFieldCase
{
    std::string name;
    std::vector<std::string> unknown; // what this simulator version does not know
    std::vector<std::string> stands;
    std::string airportName;
    std::string logged;
};

class RefusedField : public FacilityReader, public ::testing::WithParamInterface<RefusedFieldCase>
{
};

// A simulator version that does not know a field of the definition: the
// field is logged once and read around; the stands that need it are left out.
TEST_P(RefusedField, IsLoggedAndTheRestRead)
{
    sim::Scenario s = scenario();
    // The fields listed here are refused when the definition is built; the cases show which stands
    // each refusal removes.
    s.unknownFacilityFields = GetParam().unknown;
    sim::World world(s, realTime());
    ASSERT_TRUE(gf_readFacility("EDDF", record, helipads));
    std::vector<std::string> names;
    for (const Stand& stand : record.stands)
        names.push_back(stand.name);
    EXPECT_EQ(names, GetParam().stands);
    EXPECT_EQ(record.name, GetParam().airportName);
    EXPECT_EQ(record.elevation, 367) << "the airport's fields found where they moved to";
    EXPECT_TRUE(logHas(GetParam().logged));
    // The stand checks apply only when a parking comes first, because in the NUMBER case only
    // helipads are left.
    if (!record.stands.empty() && record.stands[0].heli == 0)
    {
        EXPECT_EQ(record.stands[0].numericId, 12);
        EXPECT_NEAR(record.stands[0].heading, kPi / 2.0, 1e-6);
        EXPECT_NEAR(record.stands[0].radius * 1852.0, 24.0, 1e-6);
    }

    ASSERT_TRUE(gf_readFacility("EDDL", record, helipads)) << "the next airport without it too";
    // The second read does not log the refusal again, so the definition is not built again for
    // each airport.
    EXPECT_EQ(std::ranges::count(logLines(), GetParam().logged), 1)
        << "the refusal comes once, at the definition";
}

const std::vector<std::string> kFrankfurtStands = {"12", "12a", "12b", "3", "helipad1", "helipad2"};
const std::string kFrankfurtName = "Frankfurt/Main International Ai";

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedField,
    ::testing::Values(
        RefusedFieldCase{
            "Unused",
            {"SUFFIX"},
            kFrankfurtStands,
            kFrankfurtName,
            "==> Fac: the simulator refused the taxi parking entry 'SUFFIX' (exception 20); read "
            "without it"},
        RefusedFieldCase{"OfTheAirport",
                         {"N_HELIPADS"},
                         kFrankfurtStands,
                         kFrankfurtName,
                         "==> Fac: the simulator refused the airport entry 'N_HELIPADS' (exception 20); read "
                         "without it"},
        RefusedFieldCase{
            "NamesOfEveryBlock",
            {"NAME"},
            kFrankfurtStands,
            "",
            "==> Fac: the simulator refused the airport entry 'NAME' (exception 20); read without it"},
        RefusedFieldCase{
            "ParkingNumber",
            {"NUMBER"},
            {"helipad1", "helipad2"},
            kFrankfurtName,
            "==> Fac: the simulator refused the taxi parking entry 'NUMBER' (exception 20); read "
            "without it"},
        RefusedFieldCase{
            "HelipadWidth",
            {"WIDTH"},
            {"12", "12a", "12b", "3"},
            kFrankfurtName,
            "==> Fac: the simulator refused the helipad entry 'WIDTH' (exception 20); read without "
            "it"}),
    caseName);

TEST_F(FacilityReader, NoIcaoCodeNoRequest)
{
    sim::World world(scenario(), realTime());
    EXPECT_FALSE(gf_readFacility("EDD", record, helipads));
    // The three-letter code fails the ICAO code's check, so no request is sent.
    EXPECT_TRUE(logMentions("'EDD' FixedCode: invalid string (length/charset)"));
}

TEST_F(FacilityReader, BlocksShorterThanTheirLayoutAreDropped)
{
    sim::World world(scenario(), realTime());
    // A client whose definition lacks the parkings' last field.
    HANDLE handle = nullptr;
    // Opens a client by hand and builds a definition under id 1001 from every entry except BIAS_Z.
    // The two globals then make the reader use this handle as its open client.
    ASSERT_EQ(SimConnect_Open(&handle, "PARKING_DATA_RDR", nullptr, 0, nullptr, 0), S_OK);
    for (const char* entry : detail::facilityDefinitionEntries())
        if (std::string_view(entry) != "BIAS_Z")
            SimConnect_AddToFacilityDefinition(handle, 1001, entry);
    g_parkingDataRdr = handle;
    g_parkingDataRdrOpen = true;

    ASSERT_TRUE(gf_readFacility("EDDF", record, helipads));
    // The parking block is one four-byte entry short of its 40-byte layout, so every parking is
    // dropped and only the two helipads remain.
    EXPECT_EQ(record.stands.size(), 2u) << "the helipads only";
    EXPECT_TRUE(logHas("==> Fac: EDDF taxi parking block of 36 bytes is shorter than 40 bytes, dropped"));
}

} // namespace
} // namespace ovr::test
