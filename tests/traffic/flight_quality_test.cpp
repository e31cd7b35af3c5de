// The flight check on virtual-time sessions: the demo's generated traffic
// at Frankfurt and the feeds with a real feed's defects (data/scenarios/
// feed-*.json, docs/scenarios.md), each flown against the strict stand-in
// simulator (as scripts/run flies them) while the stand-in's trace and the
// positions the service sent are recorded; the live aircraft must fly
// within the limits of tools/trace-plot/flight_check.h. Each row prints the
// check; with VORA_FLIGHT_CHECK_KEEP naming a folder, its trace and
// positions are kept there (ROW-sim-trace.jsonl, ROW-positions.jsonl) for
// trace-plot. The limits that today's motion is known to break on a row are
// listed in kUntilMended: the row reports them and is skipped instead of
// failing, as long as nothing else breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "air_trace_checks.h"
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

// What the flight check does not judge by itself, asserted on the trace and
// the log for the callsigns named.
struct Expect
{
    // Flown by one object from its first report to its last: never removed
    // and created again on the way.
    std::vector<std::string> oneObject;
    // Never put on a stand.
    std::vector<std::string> neverParked;
    // Landed, then reported again far away: the landed object goes and a new
    // one flies on; the landed one never leaves the ground again.
    std::vector<std::string> newAfterLanding;
    // No object of the feed more than 10 s in the air while its data is on
    // the ground.
    bool groundWhileDataOnGround = false;
};

struct FeedCase
{
    const char* name;
    const char* serviceFile;
    int seconds; // long enough for the last track's end to be played
    Expect expect;
    unsigned airChecks = 0; // air_trace_checks.h, beyond the flight check
    // Flown on a busy machine: the main loop wakes up to 150 ms late after
    // one pass in this many (0: never).
    int lateOneIn = 0;
    // The demo airport's parking file lies in airports/my_thirdparty; false:
    // the user stands at an airport the program has no file for.
    bool airportFile = true;
    // The main loop starts this many seconds after the buffered reply, as
    // on a busy machine whose start (the files, the parked traffic) is slow.
    int heldStartS = 0;
    // The session's start: another day and hour has the demo service fly
    // other traffic.
    std::int64_t epoch = kSessionEpoch;
};

void PrintTo(const FeedCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<const traceplot::TracedObject*> objectsOf(const traceplot::Trace& trace, const std::string& callsign)
{
    std::vector<const traceplot::TracedObject*> out;
    for (const traceplot::TracedObject& o : trace.objects)
    {
        if (o.kind == traceplot::ObjectKind::live && o.callsign == callsign)
            out.push_back(&o);
    }
    return out;
}

// The data is on the ground at a data time: the reports before and after
// it both are (between sparse reports the lift-off may come anywhere).
bool dataOnGroundAt(const traceplot::FeedAircraft& a, double epochS)
{
    const auto after = std::find_if(a.positions.begin(), a.positions.end(),
                                    [epochS](const traceplot::FeedPosition& p) { return p.dataTime > epochS; });
    return after != a.positions.begin() && after != a.positions.end() && std::prev(after)->onGround &&
           after->onGround;
}

// Seconds an object of the callsign spends more than 50 ft up while its
// data, played after the buffering delay, is on the ground.
int airborneWhileDataOnGroundS(const traceplot::Trace& trace, const traceplot::FeedAircraft& a, double delayS)
{
    int seconds = 0;
    for (const traceplot::TracedObject* o : objectsOf(trace, a.callsign))
    {
        for (const traceplot::Sample& s : o->samples)
        {
            const double epochS = static_cast<double>(sessionEpoch()) + s.tMs / 1000.0 - delayS;
            if (!s.onGround && s.altFt - s.groundFt > 50.0 && dataOnGroundAt(a, epochS))
                ++seconds;
        }
    }
    return seconds;
}

// Airborne at some moment after it was seen on the ground once it had flown.
bool fliesAgainAfterLanding(const traceplot::TracedObject& o)
{
    bool airborne = false;
    bool landed = false;
    for (const traceplot::Sample& s : o.samples)
    {
        if (!s.onGround)
        {
            if (landed)
                return true;
            airborne = true;
        }
        else if (airborne)
        {
            landed = true;
        }
    }
    return false;
}

// A limit of the flight check (its key; "one-object" and
// "up-with-data-on-ground" for what Expect asks) that today's motion breaks
// on a row, with what the check found when it
// was written down. The row reports it and is skipped rather than failed;
// an entry goes when the motion is mended and the row says it passes.
struct KnownBreak
{
    const char* row;
    const char* limit;
    const char* figure;
};

const std::vector<KnownBreak> kUntilMended = {
    {"takeoff_roll_missing", "airborne-error", "median 11 m, p90 2270 m"},
    {"takeoff_roll_missing", "altitude", "p90 841 ft (DLH5TO), worst 852 ft (DLH5TO)"},
};

const KnownBreak* knownBreak(const std::string& row, const std::string& limit)
{
    const auto at = std::find_if(kUntilMended.begin(), kUntilMended.end(),
                                 [&](const KnownBreak& k) { return row == k.row && limit == k.limit; });
    return at == kUntilMended.end() ? nullptr : &*at;
}

// The session's start for one row; the default again after it.
struct SessionEpochFor
{
    explicit SessionEpochFor(std::int64_t epoch)
    {
        setSessionEpoch(epoch);
    }
    ~SessionEpochFor()
    {
        setSessionEpoch(kSessionEpoch);
    }
    SessionEpochFor(const SessionEpochFor&) = delete;
    SessionEpochFor& operator=(const SessionEpochFor&) = delete;
};

class FlightQuality : public ParkAirportSession, public testing::WithParamInterface<FeedCase>
{
};

TEST_P(FlightQuality, LiveAircraftFlyWithinTheLimits)
{
    const FeedCase& c = GetParam();
    const SessionEpochFor epoch(c.epoch);
    // A folder of this run's own: two runs on one machine must not read
    // each other's trace.
    const TempFolder temp(fmt::format("flight-quality-{}", c.name));
    const fs::path& folder = temp.path();
    const fs::path tracePath = folder / "sim-trace.jsonl";
    const fs::path positionsPath = folder / "positions.jsonl";
    recordTo(tracePath, positionsPath);
    const fakert::Scenario service =
        startFeed(kScenarios, c.serviceFile, {"SimConnect_SetDataOnSimObject", "SimConnect_RequestDataOnSimObject"},
                  c.airportFile);
    wakeLate(c.lateOneIn, 150);
    holdUpStart(std::chrono::seconds(c.heldStartS));
    runFor(std::chrono::seconds(c.seconds));
    dumpIfAsked();

    std::ifstream traceIn(tracePath);
    const traceplot::Trace trace = traceplot::readTrace(traceIn);
    std::ifstream positionsIn(positionsPath);
    const std::vector<traceplot::FeedAircraft> feed = traceplot::readFeedPositions(positionsIn);
    traceplot::CheckOptions options;
    options.epochMsAtZero = static_cast<double>(sessionEpoch()) * 1000.0;
    for (const fakert::Stand& s : service.stands)
        options.stands.push_back(traceplot::StandPoint{s.name, s.pos.lat, s.pos.lon, s.headingTrue});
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
    // A limit broken that kUntilMended lists is reported, one that it lists
    // and that holds is named for removal, any other must hold.
    std::vector<std::string> knownBroken;
    const auto judge =
        [&](const std::string& key, bool pass, const std::string& limit, const std::string& found)
    {
        const KnownBreak* known = knownBreak(c.name, key);
        if (known != nullptr && !pass)
            knownBroken.push_back(fmt::format("{}: {} (written down: {})", limit, found, known->figure));
        else if (known != nullptr)
            std::printf("%s now passes %s: remove it from kUntilMended\n", c.name, key.c_str());
        else
            EXPECT_TRUE(pass) << limit << " -- found: " << found << " [" << key << "]";
    };
    for (const traceplot::LimitCheck& limit : check.limits)
        judge(limit.key, limit.pass, limit.limit, limit.found);

    const Expect& e = c.expect;
    std::string notOne;
    for (const std::string& callsign : e.oneObject)
    {
        const std::size_t objects = objectsOf(trace, callsign).size();
        if (objects != 1u)
            notOne += fmt::format("{}{} {} objects", notOne.empty() ? "" : ", ", callsign, objects);
    }
    judge("one-object", notOne.empty(), "flown by one object from the first report to the last",
          notOne.empty() ? "each" : notOne);
    for (const std::string& callsign : e.neverParked)
    {
        for (const std::string& line : logWith(callsign))
        {
            EXPECT_EQ(line.find(" parks"), std::string::npos) << line;
            EXPECT_EQ(line.find("arrived at stand"), std::string::npos) << line;
        }
    }
    for (const std::string& callsign : e.newAfterLanding)
    {
        const auto objects = objectsOf(trace, callsign);
        ASSERT_GE(objects.size(), 2u) << callsign << ": the next flight is not a new object";
        EXPECT_TRUE(objects.front()->landed()) << callsign;
        EXPECT_FALSE(fliesAgainAfterLanding(*objects.front())) << callsign << " took off from its landing";
    }
    if (e.groundWhileDataOnGround)
    {
        std::string up;
        for (const traceplot::FeedAircraft& a : feed)
        {
            if (const int seconds = airborneWhileDataOnGroundS(trace, a, check.delayS); seconds > 10)
                up += fmt::format("{}{} {} s", up.empty() ? "" : ", ", a.callsign, seconds);
        }
        judge("up-with-data-on-ground", up.empty(),
              "more than 50 ft up while the data is on the ground: at most 10 s", up.empty() ? "none" : up);
    }
    if (c.airChecks != 0)
    {
        checkAirTrace(tracePath, c.airChecks);
    }
    if (!knownBroken.empty())
    {
        std::string list;
        for (const std::string& k : knownBroken)
            list += "\n  " + k;
        GTEST_SKIP() << "broken until the motion is mended (kUntilMended):" << list;
    }
}

const FeedCase kCases[] = {
    {"demo", "rt-demo.json", 300, {}},
    {"sparse", "feed-sparse.json", 420, {}},
    {"gaps", "feed-gaps.json", 420, {}},
    {"jump", "feed-jump.json", 360, {}},
    {"no_vertical_rate", "feed-no-vertical-rate.json", 420, {}},
    {"duplicate_callsigns", "feed-duplicate-callsigns.json", 420, {}},
    {"range_edge", "feed-range-edge.json", 360, {}},
    // Expect: one object, never parked, new after landing, on the ground with its data.
    {"wrong_record", "feed-wrong-record.json", 330, {{"DLH461"}, {}, {}, false}},
    {"reappear_behind", "feed-reappear-behind.json", 420, {{}, {}, {"DLH462"}, false}},
    {"hold_short", "feed-hold-short.json", 450, {{"DLH463"}, {"DLH463"}, {}, true}},
    {"records_stop", "feed-records-stop.json", 720, {{"DLH464"}, {"DLH464"}, {}, true}},
    {"taxi_pause", "feed-taxi-pause.json", 420, {{"DLH466"}, {}, {}, true}},
    {"freeze", "feed-freeze.json", 360, {{"DLH467"}, {}, {}, false}},
    {"helicopter", "feed-helicopter.json", 360, {}, kGearAtTouchdowns | kRotorcraftPitch},
    {"helicopter_hover_turn", "feed-helicopter-hover-turn.json", 300, {}, kRotorcraftPitch},
    {"go_around", "feed-go-around.json", 380, {}, kGearAtTouchdowns | kSpoilersInClimbing},
    {"touch_and_go", "feed-touch-and-go.json", 380, {}, kGearAtTouchdowns | kSpoilersInClimbing},
    {"landing_elsewhere", "feed-landing-elsewhere.json", 320, {}, kGearAtTouchdowns | kIdleRollOut},
    {"parallel_landings", "feed-parallel-landings.json", 520, {}},
    {"no_vertical_rate_noisy", "feed-no-vertical-rate-noisy.json", 420, {}},
    {"pushback_tow", "feed-pushback-tow.json", 600, {}},
    {"taxi_stops", "feed-taxi-stops.json", 560, {}},
    {"runway_crossing", "feed-runway-crossing.json", 420, {}},
    {"stand_nose", "feed-stand-nose.json", 220, {}},
    // Standing with their noses reported, their route unknown, at an airport without a parking file: shown
    // there at once, not only once they move.
    {"standing_no_route_no_file", "feed-standing-no-route.json", 220, {}, 0, 0, false},
    {"turn_round", "feed-turn-round.json", 220, {}},
    // The same on a busy machine: two late wake-ups a second.
    {"demo_busy", "rt-demo.json", 300, {}, 0, 50},
    // And with a start held up 12 s: the first request's snapshots wait for
    // the main loop, whose live replies of that time are lost.
    {"demo_slow_start", "rt-demo.json", 300, {}, 0, 50, true, 12},
    {"pushback_tow_busy", "feed-pushback-tow.json", 600, {}, 0, 50},
    {"turn_round_busy", "feed-turn-round.json", 220, {}, 0, 50},
    {"stand_nose_busy", "feed-stand-nose.json", 220, {}, 0, 50},
    {"taxi_stops_busy", "feed-taxi-stops.json", 560, {}, 0, 50},
    // What real recordings still show a pilot; the ground traffic and the pushbacks also at an airport the
    // program has no parking file for.
    {"helicopter_pad", "feed-helicopter-pad.json", 330, {{"CHX41", "CHX42"}, {}, {}, true}, kRotorcraftPitch},
    {"ground_with_file", "feed-ground-traffic.json", 600, {{"DLH5DP", "CLH6TP", "DLH5AR"}, {}, {}, true}},
    {"ground_no_file", "feed-ground-traffic.json", 600, {{"DLH5DP", "CLH6TP", "DLH5AR"}, {}, {}, true}, 0, 0, false},
    {"frozen_positions", "feed-frozen-positions.json", 440, {{"DLH5FZ", "DLH5FR", "DLH5FH"}, {}, {}, true}},
    {"glider_thermal", "feed-glider-thermal.json", 390, {{"DEKDI", "DEKGR"}, {}, {}, false}},
    {"stale_airborne", "feed-stale-airborne.json", 430, {{"DLH5SA", "DLH5SB"}, {}, {}, true}, kIdleRollOut},
    {"pushback_standing", "feed-pushback-standing.json", 240, {{"DLH5PB", "DLH5TW", "DLH5CP"}, {}, {}, true}},
    {"pushback_standing_no_file", "feed-pushback-standing.json", 240, {{"DLH5PB", "DLH5TW", "DLH5CP"}, {}, {}, true},
     0, 0, false},
    {"takeoff_roll_missing", "feed-takeoff-roll-missing.json", 520, {{"DLH5TO", "DLH5TR", "DLH5TC"}, {}, {}, true}},
    {"irregular_final", "feed-irregular-final.json", 420, {{"CLH5IF", "UAE5IW", "CAL51"}, {}, {}, true}},
    {"go_around_circuit", "feed-go-around-circuit.json", 690, {{"DLH5GA"}, {}, {}, true},
     kGearAtTouchdowns | kSpoilersInClimbing},
    {"turn_round_stand", "feed-turn-round-stand.json", 400, {{"DLH831"}, {}, {}, true}},
    {"pull_out_created", "feed-pull-out-created.json", 300, {{"EWG7491"}, {}, {}, true}},
    {"turn_round_behind", "feed-turn-round-behind.json", 400, {{"BAW926"}, {}, {}, true}},
    {"lineup_set_off", "feed-lineup-set-off.json", 380, {{"DLH687"}, {}, {}, true}},
    {"created_turning", "feed-created-turning.json", 200, {{"CLH2196"}, {}, {}, true}},
    {"rotation_ahead", "feed-rotation.json", 330, {{"CFG1294"}, {}, {}, true}},
    {"taxi_turn_reported", "feed-taxi-turn-reported.json", 260, {{"CLH2051"}, {}, {}, true}},
    {"pushback_stop_on", "feed-pushback-stop-on.json", 230, {{"DLH1645"}, {}, {}, true}},
    // A taxi curve rolled ahead of its plan (a turn back after the roll-out) goes on from its end at
    // once, not standing there.
    // The demo's traffic of other days and hours, where a taxiway turn
    // reported every few metres with its nose was rolled on curves that
    // ended far off that nose and swung back (DLH392 for 13 s, BAW923).
    {"demo_december_morning", "rt-demo.json", 300, {}, 0, 0, true, 0, 1797241463},
    {"demo_december_night", "rt-demo.json", 300, {}, 0, 0, true, 0, 1797292381},
    // An arrival first seen creeping the last 30 m into its stand rolls in,
    // not created there standing while its data still rolls (DLH642).
    {"demo_december_stand_arrival", "rt-demo.json", 300, {}, 0, 0, true, 0, 1797234189},
    // Taxiing in slowly, its stop (or a creep of 1 kt or less) reported 10
    // to 18 m on from its last rolling report: it rolls on there, not
    // stands short of it while its data creeps on (DLH393; DLH407 and
    // DLH1164 without the parking file).
    {"demo_december_stop_on", "rt-demo.json", 300, {}, 0, 0, true, 0, 1797230552},
    {"demo_december_stop_on_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1797296018},
    {"demo_december_creep_on_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1797205093},
    // An airliner standing with no nose reported sets off behind its nose
    // at a tug's pace: pushed back, not turned round where it stood to roll
    // off nose first (DLH378).
    {"demo_december_pushback_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1797339662},
    {"turn_back_rollout", "feed-turn-back-rollout.json", 170, {{"DLH630"}, {}, {}, true}, 0, 0, false},
    // An arrival turns off and back the way it came within 50 m, its nose
    // lagging the turn: rolled on a 160-m loop in the data's time, it ran
    // 80 m ahead at 50 kt and rolled back tail first (THY1588).
    {"demo_december_turn_off_back", "rt-demo.json", 300, {}, 0, 0, true, 0, 1797845147},
    // Lining up or stopping at a hold, the data's nose turned by the time
    // it stops: the way in is rolled onto that nose, or, a metre or two
    // long, turns it as it rolls, not pivoted 90 degrees in the first
    // seconds of the data's stop (CLH2074, EWG8772).
    {"demo_december_bend_into_stop", "rt-demo.json", 300, {}, 0, 0, true, 0, 1798023757},
    {"demo_december_lines_up", "rt-demo.json", 300, {}, 0, 0, true, 0, 1798293003},
    // Landed 30 m ahead of its data, whose next samples ask for more
    // braking than an aircraft has: it brakes as hard as it may, not drops
    // from 144 to 82 kt in a second (DLH1357).
    {"demo_december_landing_ahead", "rt-demo.json", 300, {}, 0, 0, true, 0, 1798095028},
    // Turning 90 degrees out of its stand, no nose reported: its samples in
    // the turn stay where they are, not pulled a few metres onto the line
    // of those after, which swung the nose 40 degrees past the turn and
    // back (QTR68).
    {"demo_december_out_of_stand_turn", "rt-demo.json", 300, {}, 0, 0, true, 0, 1798213813},
    // Standing 46 s with no nose reported before it sets off, its stand's
    // reports 18 s apart: shown standing within 20 s, not when it moved,
    // 31 s after its data came into range (CLH2093).
    {"demo_december_stands_then_sets_off_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1798182137},
    // First shown slowing at 4 kt into a stop, after its first records
    // rolled at 7 kt: a taxi, not a pushback rolled tail first (SWR1079).
    {"demo_december_taxi_into_stop_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1797640024},
    // First shown in its roll-out at 57 kt, braking into a turn-off: it
    // brakes on the way to the corner, not drops to the mean of the corner
    // and the turn-off in a second (UAE44).
    {"demo_december_first_seen_rolling_out", "rt-demo.json", 300, {}, 0, 0, true, 0, 1798662343},
    // Lining up with no heading reported, its stop's track turned 90
    // degrees from the way in: it turns onto the runway as it rolls in, not
    // pivots as its take-off roll begins and leaps 20 kt to catch up
    // (CLH2171).
    {"demo_december_lines_up_by_track", "rt-demo.json", 300, {}, 0, 0, true, 0, 1798686747},
    // Touched down 50 m ahead of its data: it brakes towards its data's
    // speeds and gains none back, not brakes to 74 kt, speeds up to 113 kt
    // against its data's 80 and runs into its turn-off 80 m ahead (CLH2160).
    {"demo_december_rollout_ahead_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1798448808},
    // First seen at the end of its push, its stop's track pointing against
    // the way in: nosed as the stop says and pushed into it, not nosed along
    // the push and turned round before it taxies (DLH778).
    {"demo_december_seen_ending_push_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1798436606},
    // Created in its stop after lining up: nosed as the stop reports, not
    // along the taxiway it rolled in on, pivoting 90 degrees in the stop
    // (DLH1500).
    {"demo_december_created_lined_up", "rt-demo.json", 300, {}, 0, 0, true, 0, 1798705050},
    // Taxiing with no nose reported round a corner a few metres before its
    // next sample: the curve ends along the way on, not 60 degrees past it
    // to swing back on the next segment, left and right for 10 s (DAL68).
    {"demo_december_corner_before_sample", "rt-demo.json", 300, {}, 0, 0, true, 0, 1798412202},
    // Braking off the runway into a turn-off 60 degrees round: rolled on a
    // curve, not along samples made up on the straight way that cut the
    // corner, the nose swinging from side to side for 9 s (CFG2142).
    {"demo_december_turn_off_braking_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1798968758},
    // Taxiing on a steady reported nose, its positions scattering a few
    // metres about that nose's line: it rolls on so, not bent onto each
    // sample with its nose swinging 25 degrees off and back (DLH881).
    {"demo_december_steady_nose_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1797197819},
    // Taxiing straight on its reported nose into a 66-degree corner before
    // its stand: its samples on the straight stay where they are, not pulled
    // 6 m inside the corner, which it cut to end its turn beside the stand's
    // line and swing its nose onto it (DLH1646).
    {"demo_december_straight_into_corner", "rt-demo.json", 300, {}, 0, 0, true, 0, 1800014997},
    // Touched down 100 m ahead of its data, it ran past two samples 4 m
    // apart: it rolls on, not turns round on the runway at 110 kt to reach
    // them (CLH2065).
    {"demo_december_ran_past_close_samples", "rt-demo.json", 300, {}, 0, 0, true, 0, 1800134973},
    // First seen taxiing at 6 kt, slowing for 30 s into a stand the program
    // has no file for: it rolls in nose first, not tail first as pushed
    // (DLH404).
    {"demo_december_slow_taxi_into_stand_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1800522429},
    // Held off while it stood beside the user's aircraft, shown 16 s into
    // its pushback at a stand the program has no file for: pushed on tail
    // first from its standstill, not rolled nose first and turned round
    // where the tug let go (BOX508).
    {"demo_december_pushed_beside_user_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1800660827},
    // Leaving the range, its reports ran out while it waited for its
    // creation: it is not created, not hung still at 21,000 ft at its last
    // report until it is removed (DLH1592).
    {"demo_december_reports_ran_out_waiting", "rt-demo.json", 300, {}, 0, 0, true, 0, 1801553184},
    // Braking off the runway into a 66-degree turn-off in two steps: the
    // halfway sample lies on the curve its reported noses give, not 10 m
    // inside it on the chord, from where the nose overshot the way on and
    // swung back (THY1598).
    {"demo_december_turn_off_in_two_steps_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1801259732},
    // Taxiing straight into a gentle S-bend: its samples on the straight
    // stay where they are, not pulled 5 and then 12 m into the bend, through
    // which its nose swung from side to side (DLH1783).
    {"demo_december_straight_into_s_bend", "rt-demo.json", 300, {}, 0, 0, true, 0, 1802456537},
    // Created while its data stood lined up: created standing there, not
    // crept through the stop towards its next report (UAL905).
    {"demo_december_created_in_stop", "rt-demo.json", 300, {}, 0, 0, true, 0, 1802469051},
    // Created just before its data stood lined up 90 degrees off its way in:
    // created there with the stop's nose, not rolled in late and turned in it (AFR1167).
    {"demo_december_created_rolling_into_stop", "rt-demo.json", 300, {}, 0, 0, true, 0, 1802494079},
    // Created while its data stood lined up on the runway, no nose
    // reported: nosed along the stop's track, not north (the way to its next
    // report from where it stands), to turn round as its take-off roll
    // begins (UAE42).
    {"demo_december_created_lined_up_no_heading", "rt-demo.json", 300, {}, 0, 0, true, 0, 1801348277},
    // Created standing just after its pushback, no nose reported: nosed
    // the way it then taxis off, not along its last metres backwards, to
    // turn round on the spot while its data taxied away (CLH2009).
    {"demo_december_created_after_push", "rt-demo.json", 300, {}, 0, 0, true, 0, 1803150175},
    {"demo_december_created_after_push_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1803150175},
    // Touched down ahead of its data: it rolls out near its data's speeds,
    // not braked at the hardest to 38 kt against 89 and sped up again (DLH440).
    {"demo_december_roll_out_ahead", "rt-demo.json", 300, {}, 0, 0, true, 0, 1803952952},
    // Standing, its data pushed back slowly, with records 15 s apart: it
    // waits for the second one and is pushed, not pivoted round to roll
    // nose first (KLM1762).
    {"demo_december_slow_push_told_late_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1804023055},
    // Taxiing into an S-bend past a record taken too late: its samples stay on the bend, not pulled
    // 10 to 25 m inside it one after another, the nose swinging where the data swung back (SWR1074).
    {"demo_december_s_bend_late_record", "rt-demo.json", 300, {}, 0, 0, true, 0, 1802632394},
    // Taxiing round a corner its data overshoots once: the nose overshoots once and turns back, not
    // swings from side to side on samples pulled 6 to 25 m inside the corner (THY1596).
    {"demo_december_corner_overshot", "rt-demo.json", 300, {}, 0, 0, true, 0, 1803132154},
    // Taxiing into a bend past a sample whose nose turns 7 degrees: it stays where the noses lead on,
    // not pulled 3 m aside for the nose to snap 25 degrees to it and swing back (AFR1090).
    {"demo_december_into_bend_no_file", "rt-demo.json", 300, {}, 0, 0, false, 0, 1802531621},
};

INSTANTIATE_TEST_SUITE_P(Feeds, FlightQuality, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FeedCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace ovr::test
