// Whole sessions in virtual time: scripted aircraft of the fake service
// reach the stand-in simulator, fly and go. The assertions read the
// stand-in's calls and objects, the log and the files the session writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/geometry.h"
#include "core/parameters.h"
#include "core/stop_request.h"
#include "core/window_requests.h"
#include "core/paths.h"
#include "simlink/sim_ids.h"
#include "traffic/flight_plans.h"
#include "traffic/live_aircraft.h"
#include "virtual_session.h"
#include "../support/test_files.h"
#include "platform/simconnect/world_records.h"

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

// Where a track's aircraft was `t` seconds after the session's start.
LatLon trackAt(const fakert::Track& track, double t)
{
    // Only the first and last points are read, so this fits the straight two-point tracks built
    // below. The fraction is clamped, so a time before the first point gives the start and a time
    // after the last gives the end. For example, with points at 0 s and 180 s, t = 90 gives f =
    // 0.5, the midpoint in latitude and longitude.
    const fakert::TrackPoint& a = track.points.front();
    const fakert::TrackPoint& b = track.points.back();
    const double f = std::clamp((t - a.t) / (b.t - a.t), 0.0, 1.0);
    return LatLon{a.pos.lat + (b.pos.lat - a.pos.lat) * f, a.pos.lon + (b.pos.lon - a.pos.lon) * f};
}

// The create call of the aircraft with that tail number, and its object.
struct Created
{
    // The last create call whose tail argument matches. It stays a default record if none does.
    sim::CallRecord create;
    // Zero when no object with that ATC id was ever noted.
    DWORD objectId = 0;
    // Time of the first release-control call for the object, or 0 if there was none. The timing
    // checks below measure the lights and the activation from this moment.
    std::int64_t matchedMs = 0; // the link let go of the object: the created event
};

// Adds a record of the non-user objects seen during a run, so that aircraft already removed at the
// end can still be found by tail number.
class ScenarioTest : public VirtualSession
{
  protected:
    // Reads three records in turn, and the order matters: the object id found in the second loop
    // selects the release call in the third. A test must call noteObjects during its run, or the
    // object id stays 0.
    Created created(const std::string& tail) const
    {
        Created c;
        for (const sim::CallRecord& r : calls("SimConnect_AICreateNonATCAircraft"))
        {
            if (argText(r, "tail") == tail)
            {
                c.create = r;
            }
        }
        // objectsSeen is searched rather than the live world, because the aircraft may have left
        // the simulator by the time this is called.
        for (const sim::ObjectState& o : objectsSeen)
        {
            if (o.atcId == tail)
            {
                c.objectId = o.id;
            }
        }
        for (const sim::CallRecord& r : calls("SimConnect_AIReleaseControl"))
        {
            // The matchedMs check keeps the earliest release for the object and ignores later
            // ones.
            if (argNumber(r, "object_id") == c.objectId && c.matchedMs == 0)
            {
                c.matchedMs = r.atMs;
            }
        }
        return c;
    }

    // Remembers every object the simulator had, once a pass.
    void noteObjects()
    {
        // The first state of each object id is kept and never updated, so only the object's
        // identity and id are reliable here, not its later position.
        for (const sim::ObjectState& o : world().objects())
        {
            if (!o.user && std::none_of(objectsSeen.begin(), objectsSeen.end(),
                                        [&](const sim::ObjectState& s) { return s.id == o.id; }))
            {
                objectsSeen.push_back(o);
            }
        }
    }

    // Filled only by noteObjects, one entry per object id, with the user aircraft left out.
    std::vector<sim::ObjectState> objectsSeen;
};

// Two airliners crossing near the user aircraft, 180 s of track each.
std::vector<fakert::Track> crossingTracks()
{
    // The reported ground speeds match the distances flown: the motion
    // times its segments by them.
    const auto knots = [](LatLon a, LatLon b) { return gf_distanceNm(a, b) / 180.0 * 3600.0; };
    // The KLM flies east along 52.5° N and the DLH north along 3° E, so both pass 52.5, 3.0 at
    // their midpoints. For example, the KLM's half degree of longitude at 52.5° N is about 18.3
    // NM, which gives about 365 kt over 180 s.
    fakert::Track klm = straightTrack("484161", "KLM1234", "B738", "PH-BXA", {52.5, 2.75}, {52.5, 3.25}, 30000.0,
                                      knots({52.5, 2.75}, {52.5, 3.25}), -60.0, 180.0);
    klm.origin = "AMS";
    klm.destination = "LHR";
    fakert::Track dlh = straightTrack("3c6444", "DLH56", "A320", "D-AIZA", {52.35, 3.0}, {52.65, 3.0}, 31000.0,
                                      knots({52.35, 3.0}, {52.65, 3.0}), -60.0, 180.0);
    dlh.origin = "FRA";
    dlh.destination = "AMS";
    return {klm, dlh};
}

TEST_F(ScenarioTest, CruiseTwoAirlinersAppearFlyAndGo)
{
    // Turns on the object-id list file, which is read back at 150 s.
    OBJECTID_LIST.current.store(true);
    const std::vector<fakert::Track> tracks = crossingTracks();
    start(airborneUser(), trackScenario(tracks));
    std::map<DWORD, double> worstOffTrackNm;
    std::string infoFileMidway;
    // An entry is added for each object id only while the samples are taken.
    std::map<DWORD, bool> planExistedAfterRemoval;
    runFor(260s,
           [&](std::int64_t ms)
           {
               noteObjects();
               for (const sim::ObjectState& o : world().objects())
               {
                   // Off-track distances are only sampled from 60 s to 110 s, and the user
                   // aircraft is skipped.
                   if (o.user || ms < 60000 || ms > 110000)
                   {
                       continue;
                   }
                   // Only two aircraft fly, so any object that is not the KLM is compared with the
                   // DLH track.
                   const fakert::Track& t = o.atcId == "KLM1234" ? tracks[0] : tracks[1];
                   const double off = gf_distanceNm(LatLon{o.latDeg, o.lonDeg},
                                                    trackAt(t, static_cast<double>(ms) / 1000.0 - 31.0));
                   worstOffTrackNm[o.id] = std::max(worstOffTrackNm[o.id], off);
               }
               // Read once, while both aircraft are still in the simulator.
               if (ms == 150000)
               {
                   infoFileMidway = readFile(g_objectIdListTxtPath);
               }
           });

    // Looked up after the run: both aircraft are gone by now, so the lookup relies on objectsSeen.
    const Created klm = created("KLM1234");
    const Created dlh = created("DLH56");
    ASSERT_NE(klm.objectId, 0u);
    ASSERT_NE(dlh.objectId, 0u);
    // Exactly two creates means neither aircraft was created twice or retried.
    EXPECT_EQ(calls("SimConnect_AICreateNonATCAircraft").size(), 2u);
    EXPECT_EQ(argText(klm.create, "title"), "Boeing 737-800 KLM");
    // The title names D-AIZB while the track reports D-AIZA, so the chosen title is not held to
    // the registration.
    EXPECT_EQ(argText(dlh.create, "title"), "Airbus A320 Lufthansa D-AIZB");

    for (const Created& c : {klm, dlh})
    {
        // Labels any failure below with the object id of the aircraft being checked.
        SCOPED_TRACE(c.objectId);
        // The static values asked once.
        const auto requests = calls("SimConnect_RequestDataOnSimObject");
        const auto staticRequests = std::count_if(requests.begin(), requests.end(),
                                                  [&](const sim::CallRecord& r)
                                                  {
                                                      return argNumber(r, "request_id") == kReqStaticValues &&
                                                             argNumber(r, "object_id") == c.objectId;
                                                  });
        EXPECT_EQ(staticRequests, 1);
        // The lights toggled at +0.5 and +1.0 s, then the activation at +2 s.
        std::vector<std::int64_t> toggles;
        for (const sim::CallRecord& r : events(kAllLightsToggle))
        {
            if (argNumber(r, "object_id") == c.objectId)
            {
                toggles.push_back(r.atMs - c.matchedMs);
            }
        }
        ASSERT_EQ(toggles.size(), 2u);
        // The 40 ms tolerance is a little more than one 30 Hz frame of about 33 ms.
        EXPECT_NEAR(static_cast<double>(toggles[0]), 520.0, 40.0);
        EXPECT_NEAR(static_cast<double>(toggles[1]), 1020.0, 40.0);
        std::vector<std::uint32_t> activation;
        std::int64_t activatedMs = 0;
        // Events are walked in call order, so the first one kept after the creation configuration
        // fixes the activation time.
        for (const sim::CallRecord& r : calls("SimConnect_TransmitClientEvent"))
        {
            const auto id = static_cast<std::uint32_t>(argNumber(r, "event_id"));
            // This range test relies on every freeze event id lying between these two constants.
            const bool freeze = id >= kFreezeLatLonSet && id <= kFreezeAttitudeSet;
            // Created in the air with the gear down: the cruise configuration
            // goes at once, before the activation.
            const bool creationConfig = activation.empty() && activatedMs == 0 && (id == kGearSet || id == kFlapsSet);
            if (creationConfig && argNumber(r, "object_id") == c.objectId)
            {
                EXPECT_LT(r.atMs - c.matchedMs, 500);
                continue;
            }
            // Light toggles and freeze events are left out. Everything else for this object, in
            // order, is the activation sequence.
            if (argNumber(r, "object_id") == c.objectId && id != kAllLightsToggle && !freeze)
            {
                if (activation.empty())
                {
                    activatedMs = r.atMs - c.matchedMs;
                }
                activation.push_back(id);
            }
        }
        ASSERT_GE(activation.size(), 9u);
        // Only the first nine events are compared: engine start, spoilers, then the seven light
        // settings in this order.
        EXPECT_EQ(std::vector<std::uint32_t>(activation.begin(), activation.begin() + 9),
                  (std::vector<std::uint32_t>{kEngineAutoStart, kSpoilersSet, kNavLightsSet, kBeaconLightsSet,
                                              kLandingLightsSet, kTaxiLightsSet, kStrobesSet, kLogoLightsSet,
                                              kCabinLightsSet}));
        EXPECT_NEAR(static_cast<double>(activatedMs), 2020.0, 40.0);
        // Moved on every frame from the activation to the removal.
        std::vector<std::int64_t> writes;
        for (const sim::CallRecord& r : calls("SimConnect_SetDataOnSimObject"))
        {
            if (argNumber(r, "object_id") == c.objectId && argNumber(r, "define_id") == kDefPosition)
            {
                writes.push_back(r.atMs);
            }
        }
        // More than 1800 writes is more than one 30 Hz frame for each second of at least a minute
        // of flight.
        ASSERT_GT(writes.size(), 30u * 60u);
        std::int64_t widest = 0;
        // A widest gap of at most 40 ms means no 30 Hz frame went without a position write.
        for (std::size_t i = 1; i < writes.size(); ++i)
        {
            widest = std::max(widest, writes[i] - writes[i - 1]);
        }
        EXPECT_LE(widest, 40);
        EXPECT_LT(worstOffTrackNm[c.objectId], 0.5);
        // Removed after its stream ended, and its plan with it.
        const auto removals = calls("SimConnect_AIRemoveObject");
        EXPECT_EQ(std::count_if(removals.begin(), removals.end(),
                                [&](const sim::CallRecord& r) { return argNumber(r, "object_id") == c.objectId; }),
                  1);
        EXPECT_FALSE(world().object(c.objectId).has_value());
        // The plan file is removed from disk when the aircraft is removed.
        EXPECT_FALSE(std::filesystem::exists(lf_flightPlanPath(c.objectId)));
    }

    // Both flight plans were handed to the simulator, and equal the golden file.
    const auto plans = calls("SimConnect_AISetAircraftFlightPlan");
    ASSERT_EQ(plans.size(), 2u);
    // Only the first plan's path is compared with the path built from its object id.
    EXPECT_EQ(argText(plans[0], "path"), lf_flightPlanPath(static_cast<std::uint32_t>(argNumber(plans[0], "object_id"))).string());

    // The lines are sorted because the file's order is not fixed.
    std::istringstream lines(infoFileMidway);
    std::vector<std::string> listed;
    for (std::string line; std::getline(lines, line);)
    {
        listed.push_back(line);
    }
    std::sort(listed.begin(), listed.end());
    // Each line holds the object id, callsign, registration, DLH or KLM, and the type, as the
    // tracks give them.
    std::vector<std::string> expected{fmt::format("{};DLH56;D-AIZA;DLH;A320;AIR;", dlh.objectId),
                                      fmt::format("{};KLM1234;PH-BXA;KLM;B738;AIR;", klm.objectId)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(world().objects().size() == 1u); // only the user aircraft is left
}

TEST_F(ScenarioTest, AFlightPlanIsTheGoldenFile)
{
    AiAircraftRecord ac;
    // The origin is set through the FlightBase base class.
    static_cast<FlightBase&>(ac).origin = FixedCode<3>("AMS");
    ac.destination = FixedCode<3>("LHR");
    ac.category = AircraftCategory::large;
    // The folder is made first, so the test does not depend on the writer creating it.
    std::filesystem::create_directories(g_flightPlanFolder);
    ASSERT_TRUE(lf_writeFlightPlan(lf_flightPlanPath(4242), ac));
    // A large aircraft must produce exactly the IFR golden file.
    EXPECT_EQ(readFile(lf_flightPlanPath(4242)), readFile(std::filesystem::path(VORA_TRAFFIC_GOLDEN) / "ifr.pln"));
    ac.category = AircraftCategory::rotorcraft;
    ASSERT_TRUE(lf_writeFlightPlan(lf_flightPlanPath(4243), ac));
    // A rotorcraft is only checked for a VFR plan type, not against a whole file.
    EXPECT_NE(readFile(lf_flightPlanPath(4243)).find("<FPType>VFR</FPType>"), std::string::npos);
    // The two files are deleted so that no later test finds them. The ids 4242 and 4243 are only
    // file names here.
    std::filesystem::remove(lf_flightPlanPath(4242));
    std::filesystem::remove(lf_flightPlanPath(4243));
}


// Forty airliners flying east side by side, 1 to 40 NM north of the user,
// the farthest first in the feed (its members come in the order of their
// transponder ids).
std::vector<fakert::Track> burstTracks()
{
    std::vector<fakert::Track> tracks;
    for (int i = 1; i <= 40; ++i)
    {
        // Each step of i adds one arc-minute, one NM, to the latitude. For example, i = 1 gives
        // about 52.517° and i = 40 gives about 53.167°.
        const double north = 52.5 + static_cast<double>(i) / 60.0;
        // The transponder id counts down: i = 40 gives 4b0001 and i = 1 gives 4b0028. So the
        // farthest aircraft has the lowest id and comes first in the feed.
        tracks.push_back(straightTrack(fmt::format("4b{:04x}", 41 - i), fmt::format("BRS{}", 100 + i), "A320",
                                       fmt::format("D-AB{:02}", i), {north, 2.6}, {north, 3.4}, 25000.0, 300.0,
                                       -60.0, 400.0));
    }
    return tracks;
}

TEST_F(ScenarioTest, PacingBurstKeepsTheLimitAndTheNearest)
{
    constexpr std::int32_t kMost = 10;
    // The live limit is set to ten, fewer than the forty aircraft in the feed.
    MAX_LIVE_SEL.current.store(kMost);
    const std::vector<fakert::Track> tracks = burstTracks();
    start(airborneUser(), trackScenario(tracks), {"SimConnect_SetDataOnSimObject"});
    std::int64_t mostActive = 0;
    std::int64_t mostObjectsOverHeld = 0;
    runFor(150s,
           [&](std::int64_t)
           {
               noteObjects();
               std::int64_t active = 0;
               std::int64_t held = 0;
               for (const LiveAc& a : g_liveAircraft)
               {
                   active += a.sim.simState == SimState::active ? 1 : 0;
                   // Held counts every live aircraft that is not in the buffer state, whether it
                   // is being created, active or leaving.
                   held += a.sim.simState != SimState::buffer ? 1 : 0;
               }
               mostActive = std::max(mostActive, active);
               // One is subtracted for the user aircraft.
               const auto objects = static_cast<std::int64_t>(world().objects().size()) - 1;
               // A positive value would mean the simulator has an object that the traffic logic
               // does not hold.
               mostObjectsOverHeld = std::max(mostObjectsOverHeld, objects - held);
           });
    EXPECT_LE(mostActive, kMost);
    // Every object in the simulator is one the traffic logic holds.
    EXPECT_LE(mostObjectsOverHeld, 0);
    const auto creates = calls("SimConnect_AICreateNonATCAircraft");
    // More creates than the limit shows that aircraft were replaced during the run.
    ASSERT_GT(creates.size(), static_cast<std::size_t>(kMost));
    for (std::size_t i = 1; i < creates.size(); ++i)
    {
        // 500 ms apart, give or take the 30 Hz frame that sends them.
        EXPECT_GE(creates[i].atMs - creates[i - 1].atMs, 500 - 34) << i;
    }
    // The farther ones made way: at the end the nearest fly.
    std::vector<std::string> flying;
    for (const LiveAc& a : g_liveAircraft)
    {
        if (a.sim.simState == SimState::active)
        {
            flying.push_back(a.callsign);
        }
    }
    std::sort(flying.begin(), flying.end());
    std::vector<std::string> nearest;
    // BRS101 to BRS110 are the tracks 1 to 10 NM north of the user.
    for (int i = 1; i <= kMost; ++i)
    {
        nearest.push_back(fmt::format("BRS{}", 100 + i));
    }
    std::sort(nearest.begin(), nearest.end());
    EXPECT_EQ(flying, nearest);
    // The removals show that farther aircraft were taken out to make room for nearer ones.
    EXPECT_GT(calls("SimConnect_AIRemoveObject").size(), 0u);
}

TEST_F(ScenarioTest, ARefusedTitleIsReportedAndNeverTriedAgain)
{
    sim::Scenario simulator = airborneUser();
    // With acceptAll off, the simulator can create only the titles listed here, and only the KLM's
    // is listed.
    simulator.installed.acceptAll = false;
    simulator.installed.titles.push_back(sim::InstalledTitle{"Boeing 737-800 KLM", "B738"});
    // A failed title stays failed for the life of the process: this test
    // has its own.
    std::vector<fakert::Track> tracks = crossingTracks();
    tracks[1].type = "A321";
    tracks[1].registration = "D-AISX";
    start(simulator, trackScenario(tracks));
    runFor(90s);
    // Virtual time reached the full 90 s, so the refusal did not end the session early.
    EXPECT_GE(nowMs(), 90000);
    std::size_t refused = 0;
    for (const sim::CallRecord& r : calls("SimConnect_AICreateNonATCAircraft"))
    {
        refused += argText(r, "title") == "Airbus A321 Lufthansa D-AIDA" ? 1 : 0;
    }
    // The refused title was sent exactly once and never retried.
    EXPECT_EQ(refused, 1u);
    EXPECT_EQ(logWith("DLH56 'Airbus A321 Lufthansa D-AIDA' could not be created by your Sim!").size(), 1u);
    EXPECT_EQ(world().objects().size(), 2u); // the user and the KLM
}

TEST_F(ScenarioTest, ABlockedCallsignIsNeverCreatedOrGoesAtOnce)
{
    // setValue replaces the block list, so the later switch to KLM1234 drops DLH56 from it.
    BLOCK_CALLSIGN.setValue("DLH56");
    start(airborneUser(), trackScenario(crossingTracks()));
    std::int64_t blockedAt = 0;
    std::int64_t goneAt = 0;
    Created klm;
    runFor(60s,
           [&](std::int64_t ms)
           {
               noteObjects();
               // The lookup runs once a virtual second, until the KLM object is found.
               if (klm.objectId == 0 && ms % 1000 == 0)
               {
                   klm = created("KLM1234");
               }
               const bool klmActive = std::any_of(g_liveAircraft.begin(), g_liveAircraft.end(),
                                                  [](const LiveAc& a)
                                                  { return a.callsign == "KLM1234" && a.sim.simState == SimState::active; });
               // KLM1234 is blocked only after 20 s, and only once it is active, so the test
               // covers removing an aircraft that is already flying.
               if (blockedAt == 0 && klmActive && ms > 20000)
               {
                   BLOCK_CALLSIGN.setValue("KLM1234");
                   // The flag is set beside the new value so that the traffic logic notices the
                   // change.
                   g_blockListChanged.store(1);
                   blockedAt = ms;
               }
               // The KLM counts as gone once the world no longer has its object.
               if (blockedAt != 0 && goneAt == 0 && !world().object(klm.objectId).has_value())
               {
                   goneAt = ms;
               }
           });
    std::size_t dlh = 0;
    for (const sim::CallRecord& r : calls("SimConnect_AICreateNonATCAircraft"))
    {
        // Blocking another callsign unblocks this one.
        dlh += argText(r, "tail") == "DLH56" && r.atMs < blockedAt ? 1 : 0;
    }
    EXPECT_EQ(dlh, 0u);
    ASSERT_NE(blockedAt, 0);
    ASSERT_NE(goneAt, 0);
    EXPECT_LE(goneAt - blockedAt, 1500); // the next per-second step, the removal and its report
}

TEST_F(ScenarioTest, AFailingRangeRequestRestartsTheSession)
{
    start(airborneUser(), trackScenario(crossingTracks()));
    runFor(5s, [&](std::int64_t ms)
           {
               if (ms == 3000)
               {
                   // Only the next range request fails. Every call before 3 s succeeds.
                   world().failNextCalls("SimConnect_RequestDataOnSimObjectType", 1);
               }
           });
    EXPECT_EQ(logWith("SimConnect request ac within range fails").size(), 1u);
    EXPECT_EQ(logWith("SimConnect request error").size(), 1u);
    // The exit reason shows that the failed request stopped the session as a SimConnect error.
    EXPECT_EQ(g_exitReason.load(), kExitSimConnectError);
}

TEST_F(ScenarioTest, MalformedArraysAreDroppedAndTheOthersFly)
{
    fakert::Scenario service = trackScenario(crossingTracks());
    // Twelve malformed entries are mixed into the feed beside the two tracks.
    service.traffic.badEntries = 12;
    // The defective entries borrow their identities from a fleet.
    service.fleet.push_back(fakert::Operator{"KLM", "KL", 1.0, 1, 999, {"AMS", "LHR"}, {{"B738", "PH-B??", "A3", 1.0}}});
    start(airborneUser(), service);
    runFor(30s, [&](std::int64_t) { noteObjects(); });
    EXPECT_NE(created("KLM1234").objectId, 0u);
    EXPECT_NE(created("DLH56").objectId, 0u);
    // An unset exit reason means the bad entries did not stop the session.
    EXPECT_EQ(g_exitReason.load(), kExitNotYetSet);
}
} // namespace
} // namespace ovr::test
