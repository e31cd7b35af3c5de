// Scenario files: the shipped demo reads, keys map to the scenario, and a
// mistake is refused with the key that is wrong.
#include "platform/simconnect/scenario_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

namespace ovr::sim
{
namespace
{

using nlohmann::json;

// Checks the scenario loader. loadScenarioFile reads a JSON file, and scenarioFromJson turns a
// parsed document into a Scenario, converting units and names on the way. One test reads the demo
// file from the source tree and one maps every key of a full document. A parameterised suite feeds
// broken documents and expects a runtime_error whose text contains the path of the bad key, such
// as airports[0].parkings[0].name. A missing file must also fail with its path in the message.
TEST(ScenarioJson, TheDemoScenarioReads)
{
    // The path is built from VORA_SOURCE_DIR, so the file is read from the source tree and not
    // from the working directory.
    const Scenario s = loadScenarioFile(std::string(VORA_SOURCE_DIR) + "/data/scenarios/sim-demo.json");
    EXPECT_EQ(s.applicationName, "KittyHawk");
    EXPECT_TRUE(s.installed.acceptAll);
    ASSERT_FALSE(s.airports.empty());
    EXPECT_EQ(s.airports[0].icao, "EDDF");
    EXPECT_GE(s.airports[0].parkings.size(), 5U);
    EXPECT_TRUE(s.user.pose.onGround);
    // The demo puts the user on the ground within 0.05 degrees of the first airport.
    EXPECT_NEAR(s.user.pose.latDeg, s.airports[0].latDeg, 0.05);
}

TEST(ScenarioJson, KeysMapToTheScenario)
{
    const json j = json::parse(R"({
        "application": {"name": "SunRise", "version": [1, 2, 3, 4]},
        "running": false,
        "flight_loaded_as": "event",
        "user": {"object_id": 7, "title": "T", "lat": 50.0, "lon": 8.0, "alt_ft": 3000,
                 "path": [{"t_s": 0, "lat": 50.0, "lon": 8.0}, {"t_s": 1.5, "lat": 50.1, "lon": 8.0}]},
        "installed": {"accept_all": false, "titles": [{"title": "T", "cg_height_ft": 9.5}]},
        "airports": [{"icao": "EDDF", "lat": 50.0, "lon": 8.0,
                      "parkings": [{"name": "GATE_B", "type": "GATE_HEAVY", "number": 26,
                                    "lat": 50.001, "lon": 8.0}]}],
        "unknown_facility_fields": ["SUFFIX", "N_HELIPADS"],
        "events": [{"at_s": 2, "kind": "fail_calls", "call": "SimConnect_Open", "count": 3},
                   {"at_s": 1, "kind": "teleport", "lat": 51.0, "lon": 9.0}]
    })");
    const Scenario s = scenarioFromJson(j);
    EXPECT_EQ(s.applicationName, "SunRise");
    EXPECT_EQ(s.version[3], 4U);
    EXPECT_FALSE(s.running);
    EXPECT_TRUE(s.flightLoadedAsEvent);
    EXPECT_EQ(s.user.objectId, 7U);
    EXPECT_FALSE(s.user.pose.onGround) << "given an altitude, in the air";
    ASSERT_EQ(s.user.path.size(), 2U);
    // t_s in seconds becomes atMs in milliseconds: 1.5 s gives 1500.
    EXPECT_EQ(s.user.path[1].atMs, 1500);
    EXPECT_FALSE(s.installed.acceptAll);
    EXPECT_DOUBLE_EQ(s.installed.titles[0].cgHeightFt, 9.5);
    const TaxiParking& p = s.airports[0].parkings[0];
    // A parking's name and type are written as text and stored as the numeric codes checked here.
    EXPECT_EQ(p.name, 13);
    EXPECT_EQ(p.type, 10);
    // The parking has the airport's longitude, so it is offset only to the north. At about 111.2
    // km per degree, that gives about 111.2 m along Z and nothing along X.
    EXPECT_NEAR(p.biasZM, 111.2, 0.1) << "a thousandth of a degree north";
    EXPECT_NEAR(p.biasXM, 0.0, 1e-6);
    EXPECT_EQ(s.unknownFacilityFields, (std::vector<std::string>{"SUFFIX", "N_HELIPADS"}));
    ASSERT_EQ(s.events.size(), 2U);
    // Events keep their order in the file: the first is fail_calls, even though its at_s of 2
    // comes after the teleport's 1.
    const auto* fail = std::get_if<script::FailCalls>(&s.events[0].action);
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->count, 3);
    EXPECT_TRUE(std::holds_alternative<script::Teleport>(s.events[1].action));
}

struct BadCase
{
    // One broken document, paired with text that the error must contain.
    const char* json;
    const char* message; // part of the error
};

class BadScenario : public testing::TestWithParam<BadCase>
{
};

TEST_P(BadScenario, IsRefusedNamingTheKey)
{
    try
    {
        // Reaching FAIL means the document was accepted. Only a runtime_error counts as a refusal;
        // any other exception fails the test.
        scenarioFromJson(json::parse(GetParam().json));
        FAIL() << "accepted";
    }
    catch (const std::runtime_error& e)
    {
        // Substring match, so the expected text may be only the key path, as in the
        // application.version case.
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Each case breaks one thing: an unknown key, a wrong type, a value out of range, a short version
// array, an unknown name, times out of order, a list item that is not text, or a top level that is
// not an object.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadScenario,
    testing::Values(BadCase{R"({"runing": true})", "runing: unknown key"},
                    BadCase{R"({"user": {"lat": "north"}})", "user.lat: expected a number"},
                    BadCase{R"({"user": {"object_id": 0}})", "user.object_id: out of range"},
                    BadCase{R"({"application": {"version": [1, 2]}})", "application.version"},
                    BadCase{R"({"events": [{"kind": "explode"}]})", "events[0].kind: unknown event"},
                    BadCase{R"({"airports": [{"icao": "EDDF", "parkings": [{"name": "GATE_AA"}]}]})",
                            "airports[0].parkings[0].name"},
                    BadCase{R"({"user": {"path": [{"t_s": 2}, {"t_s": 1}]}})",
                            "user.path: the times must increase"},
                    BadCase{R"({"events": [{"kind": "fail_calls", "call": "SimConnect_Opn"}]})",
                            "events[0].call: not a SimConnect function"},
                    BadCase{R"({"unknown_facility_fields": ["SUFFIX", 3]})",
                            "unknown_facility_fields[1]: expected a text"},
                    BadCase{R"([1, 2])", "expected an object"}));

TEST(ScenarioJson, AMissingFileIsNamed)
{
    // The inner catch checks that the path is in the message and rethrows. Without the rethrow,
    // EXPECT_THROW would report that nothing was thrown.
    EXPECT_THROW(
        {
            try
            {
                loadScenarioFile("/nonexistent/scenario.json");
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_NE(std::string(e.what()).find("/nonexistent/scenario.json"), std::string::npos);
                throw;
            }
        },
        std::runtime_error);
}

} // namespace
} // namespace ovr::sim
