// The flight check on virtual-time sessions: the demo's generated traffic
// at Frankfurt and the feeds with a real feed's defects (data/scenarios/
// feed-*.json, docs/scenarios.md), each flown against the strict stand-in
// simulator (as scripts/run flies them) while the stand-in's trace and the
// positions the service sent are recorded; the live aircraft must fly
// within the limits of tools/trace-plot/flight_check.h. Each row prints the
// check; with VORA_FLIGHT_CHECK_KEEP naming a folder, its trace and
// positions are kept there (ROW-sim-trace.jsonl, ROW-positions.jsonl) for
// trace-plot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "flight_check.h"
#include "park_airport_session.h"
#include "platform/simconnect/scenario_json.h"
#include "../support/test_files.h"

namespace ovr::test
{
namespace
{

namespace fs = std::filesystem;

const fs::path kScenarios = fs::path(VORA_DEMO_SCENARIOS);

struct FeedCase
{
    const char* name;
    const char* serviceFile;
    int seconds; // long enough for the last track's end to be played
    // A limit that the row breaks for a fault of the motion not yet
    // mended: the beginning of its text. The row fails when it breaks any
    // other limit, and when it no longer breaks this one, so that the mend
    // takes the expectation away.
    const char* stillBroken = nullptr;
};

class FlightQuality : public ParkAirportSession, public testing::WithParamInterface<FeedCase>
{
};

TEST_P(FlightQuality, LiveAircraftFlyWithinTheLimits)
{
    const FeedCase& c = GetParam();
    const sim::Scenario simulator = sim::loadScenarioFile(kScenarios / "sim-strict.json");
    fakert::Scenario service = fakert::loadScenario(kScenarios / c.serviceFile, static_cast<double>(kSessionEpoch));
    // The harness logs in with its own licence.
    service.accounts = trackScenario({}).accounts;
    g_airports = {Airport{IcaoCode("EDDF"), IataCode("FRA"), service.airport.pos.lat, service.airport.pos.lon,
                          static_cast<float>(service.airport.elevationFt),
                          static_cast<std::int32_t>(service.stands.size())}};
    // A folder of this run's own: two runs on one machine must not read
    // each other's trace.
    const TempFolder temp(fmt::format("flight-quality-{}", c.name));
    const fs::path& folder = temp.path();
    const fs::path tracePath = folder / "sim-trace.jsonl";
    const fs::path positionsPath = folder / "positions.jsonl";
    recordTo(tracePath, positionsPath);
    start(simulator, service, {"SimConnect_SetDataOnSimObject", "SimConnect_RequestDataOnSimObject"});
    writeDemoParkingFile(service);
    runFor(std::chrono::seconds(c.seconds));
    dumpIfAsked();

    std::ifstream traceIn(tracePath);
    const traceplot::Trace trace = traceplot::readTrace(traceIn);
    std::ifstream positionsIn(positionsPath);
    const std::vector<traceplot::FeedAircraft> feed = traceplot::readFeedPositions(positionsIn);
    traceplot::CheckOptions options;
    options.epochMsAtZero = static_cast<double>(kSessionEpoch) * 1000.0;
    const traceplot::FlightCheck check = traceplot::checkFlights(trace, feed, options);
    std::printf("%s", traceplot::checkText(check).c_str());
    if (const char* keep = std::getenv("VORA_FLIGHT_CHECK_KEEP"); keep != nullptr && *keep != '\0')
    {
        fs::create_directories(keep);
        fs::copy_file(tracePath, fs::path(keep) / fmt::format("{}-sim-trace.jsonl", c.name),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(positionsPath, fs::path(keep) / fmt::format("{}-positions.jsonl", c.name),
                      fs::copy_options::overwrite_existing);
    }
    for (const traceplot::LimitCheck& limit : check.limits)
    {
        const bool expectedBroken = c.stillBroken != nullptr && limit.limit.starts_with(c.stillBroken);
        EXPECT_EQ(limit.pass, !expectedBroken) << limit.limit << ": " << limit.found;
    }
}

const FeedCase kCases[] = {
    {"demo", "rt-demo.json", 300},
    {"sparse", "feed-sparse.json", 420},
    {"gaps", "feed-gaps.json", 420},
    {"jump", "feed-jump.json", 360},
    {"no_vertical_rate", "feed-no-vertical-rate.json", 420},
    {"duplicate_callsigns", "feed-duplicate-callsigns.json", 420},
    {"range_edge", "feed-range-edge.json", 360},
    {"parallel_landings", "feed-parallel-landings.json", 520},
    // The roll-out on positions scattered by 30 m turns its nose more than
    // 30 degrees off its track for a second: the ground motion follows the
    // scatter.
    {"no_vertical_rate_noisy", "feed-no-vertical-rate-noisy.json", 420,
     "nose over 30 degrees off the track on the ground"},
};

INSTANTIATE_TEST_SUITE_P(Feeds, FlightQuality, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FeedCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace ovr::test
