// The traffic generator: deterministic, moving like real traffic around the
// scenario airport, and honest about which of its entries a decoder keeps.
#include "service_fixture.h"

#include "fake-rt/flight_path.h"
#include "fake-rt/registration_pattern.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace ovr::fakert::test
{
namespace
{

using nlohmann::json;

// What a decoder that follows the live-record rules keeps of one value,
// leaving out its range, ground and settings filters.
bool decodable(const json& v)
{
    // Only an array of exactly kLiveArraySize elements is considered at all.
    if (!v.is_array() || v.size() != kLiveArraySize)
    {
        return false;
    }
    // Fields of the wrong type read as 0 or as an empty string instead of failing. A non-numeric
    // latitude and longitude therefore read as 0, 0 and are refused at 380.
    const auto number = [&](std::size_t i) { return v[i].is_number() ? v[i].get<double>() : 0.0; };
    const auto text = [&](std::size_t i)
    { return v[i].is_string() ? v[i].get<std::string>() : std::string(); };
    std::string registration = text(9);
    // The length limit applies to the raw field, before a "null" registration is cleared at 410.
    if (registration.size() > 12)
    {
        return false;
    }
    const std::string type = text(8);
    static const std::set<std::string> refusedCategories{"B1", "B2", "B4", "C1", "C2"};
    static const std::set<std::string> pseudoTypes{"BALL", "EMER", "GLID", "GRND", "GND",
                                                   "PARA", "SERV", "SHIP", "VENT", "TWR"};
    // Refuses a missing, "null" or over-four-character type, a pseudo-type, or a category in field
    // 28 from the refused set.
    if (type.empty() || type == "null" || refusedCategories.contains(text(28)) || type.size() > 4 ||
        pseudoTypes.contains(type))
    {
        return false;
    }
    const double lat = number(1);
    const double lon = number(2);
    // Refuses coordinates out of range and any point within 0.0001° of 0, 0 in both latitude and
    // longitude.
    if (lat < -90 || lat > 90 || lon < -180 || lon > 180 ||
        (std::fabs(lat) <= 0.0001 && std::fabs(lon) <= 0.0001))
    {
        return false;
    }
    // Field 25 above 360 refuses the entry only when field 17 is "adsb_icao".
    if (text(17) == "adsb_icao" && number(25) > 360.0)
    {
        return false;
    }
    const std::string hex = text(0);
    std::size_t digits = 0;
    // Reads at most 8 leading hex digits, so "3C6A01x" reads as "3C6A01". The value must exceed
    // 10000: "2710", which is 10000, is refused, and "2711" is kept.
    while (digits < hex.size() && digits < 8 && std::isxdigit(static_cast<unsigned char>(hex[digits])))
    {
        ++digits;
    }
    if (digits == 0 || std::stoul(hex.substr(0, digits), nullptr, 16) <= 10000)
    {
        return false;
    }
    std::string callsign = text(13);
    static const std::set<std::string> testCallsigns{"ERARMTR0", "ERARMTR1", "AIRPORT1",
                                                     "00000000", "TR852",    "TEST"};
    // A "null" callsign or one containing '@' is treated as missing rather than refused. Only
    // exact matches in the test list refuse the entry.
    if (callsign == "null" || callsign.find('@') != std::string::npos)
    {
        callsign.clear();
    }
    else if (testCallsigns.contains(callsign))
    {
        return false;
    }
    if (registration == "null")
    {
        registration.clear();
    }
    // At least one of callsign and registration must remain after the clearing above.
    if (callsign.empty() && registration.empty())
    {
        return false;
    }
    // Fields 11 and 12 may be empty or "null". Otherwise each must be exactly three letters or
    // digits, so "FRA" passes while "FRAN" and "F-A" are refused.
    for (std::size_t i : {std::size_t{11}, std::size_t{12}})
    {
        const std::string code = text(i);
        if (!code.empty() && code != "null" &&
            (code.size() != 3 ||
             !std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) != 0; })))
        {
            return false;
        }
    }
    return true;
}

class Generator : public testing::Test
{
  protected:
    // m_scenario is declared before m_generator, so it is initialised first and is ready when the
    // generator is built from it.
    Scenario m_scenario = demoScenario();
    TrafficGenerator m_generator{m_scenario};
};

TEST_F(Generator, SameSeedAndTimeGiveTheSameFeedAndAnotherSeedAnother)
{
    // Two generators built from one scenario must give byte-identical feeds for the same time.
    // Raising the seed by one must change the feed.
    const json a = TrafficGenerator::toData(m_generator.liveTraffic(kStartTime, kBox, 5));
    const json b = TrafficGenerator::toData(TrafficGenerator(m_scenario).liveTraffic(kStartTime, kBox, 5));
    EXPECT_EQ(a.dump(), b.dump());

    Scenario other = m_scenario;
    other.traffic.seed += 1;
    EXPECT_NE(TrafficGenerator::toData(TrafficGenerator(other).liveTraffic(kStartTime, kBox, 5)).dump(),
              a.dump());
}

TEST_F(Generator, EveryAircraftHasItsOwnAddressAndRegistration)
{
    // Samples 38 moments, every 97 s over an hour.
    for (double t = kStartTime; t < kStartTime + 3600.0; t += 97.0)
    {
        const std::vector<LiveAircraft> all = m_generator.liveTraffic(t);
        // slots whose aircraft stands at a stand with its transponder off are empty
        EXPECT_LE(all.size(), static_cast<std::size_t>(m_scenario.traffic.aircraft));
        // The feed may hold fewer entries than slots, but never fewer than half of them.
        EXPECT_GE(all.size() * 2, static_cast<std::size_t>(m_scenario.traffic.aircraft));
        std::set<std::string> keys;
        std::set<std::string> registrations;
        for (const LiveAircraft& a : all)
        {
            EXPECT_TRUE(keys.insert(a.key).second) << a.key;
            EXPECT_TRUE(registrations.insert(a.array[9].get<std::string>()).second) << a.array.dump();
            EXPECT_EQ(a.array[0].get<std::string>(), a.key);
            EXPECT_TRUE(decodable(a.array)) << a.array.dump();
            // Each report's data time lies 1 to 6 s before the requested time.
            EXPECT_GE(t - a.dataTime, 1.0);
            EXPECT_LE(t - a.dataTime, 6.0);
        }
    }
}

TEST_F(Generator, AircraftMoveOnSmoothlyBetweenRequests)
{
    std::size_t kept = 0;
    std::size_t total = 0;
    // Thirty pairs of requests, each pair 2 s apart.
    for (double t = kStartTime; t < kStartTime + 1800.0; t += 60.0)
    {
        std::map<std::string, LiveAircraft> before;
        for (LiveAircraft& a : m_generator.liveTraffic(t))
        {
            before.emplace(a.key, std::move(a));
        }
        for (const LiveAircraft& a : m_generator.liveTraffic(t + 2.0))
        {
            ++total;
            const auto it = before.find(a.key);
            if (it == before.end())
            {
                continue;
            }
            ++kept;
            // at most 7 s between the two data times, at most 500 kt
            EXPECT_LE(distanceNm(it->second.pos, a.pos), 1.0) << a.key;
            EXPECT_EQ(it->second.array[13], a.array[13]) << "a flight keeps its callsign";
        }
    }
    // At least 97 % of the aircraft in the later reply of each pair were already in the earlier
    // one.
    EXPECT_GE(kept * 100, total * 97);
}

TEST_F(Generator, FliesWhatRealTrafficFliesAroundTheAirport)
{
    const LatLon airport = m_scenario.airport.pos;
    int onFinal = 0;
    int climbing = 0;
    int taxiing = 0;
    int cruising = 0;
    for (double t = kStartTime; t < kStartTime + 3 * 3600.0; t += 61.0)
    {
        for (const LiveAircraft& a : m_generator.liveTraffic(t))
        {
            const double gs = a.array[5].get<double>();
            const double vs = a.array[15].get<double>();
            const double track = a.array[3].get<double>();
            const double fromAirport = distanceNm(airport, a.pos);
            SCOPED_TRACE(a.array.dump());
            // Ground traffic must be within 3 NM of the airport, at no more than 156 kt, and
            // flagged 1 in field 14. Only 5 to 16 kt counts as taxiing.
            if (a.onGround)
            {
                EXPECT_LE(fromAirport, 3.0);
                EXPECT_LE(gs, 156.0);
                EXPECT_EQ(a.array[14], 1);
                taxiing += (gs > 5.0 && gs <= 16.0) ? 1 : 0;
                continue;
            }
            EXPECT_EQ(a.array[14], 0);
            switch (a.role)
            {
            case FlightRole::Arrival:
                EXPECT_LE(vs, 0.0);
                // Arrivals stay below 8500 ft above the 364 ft field elevation and within 35 NM.
                EXPECT_LE(a.altitudeFt, 364.0 + 8500.0);
                EXPECT_LE(fromAirport, 35.0);
                for (const char* name : {"25R", "25L"})
                {
                    const Runway& rw = *m_scenario.runway(name);
                    // Counts an arrival as on final for 25R or 25L when it is within 8 NM of that
                    // threshold, its track is within 1° of the runway heading, and it is below
                    // threshold elevation + 2600 ft.
                    onFinal +=
                        (distanceNm(rw.threshold, a.pos) < 8.0 && std::fabs(track - rw.headingTrue) < 1.0 &&
                         a.altitudeFt < rw.elevationFt + 2600.0)
                            ? 1
                            : 0;
                }
                break;
            case FlightRole::Departure:
                EXPECT_GE(vs, 0.0);
                // As an airliner climbs, also through a short first turn.
                EXPECT_LE(vs, 3000.0);
                EXPECT_LE(fromAirport, 50.0);
                climbing += vs > 1000.0 ? 1 : 0;
                break;
            case FlightRole::Overflight:
                EXPECT_GE(gs, 400.0);
                EXPECT_GE(a.altitudeFt, 6000.0);
                cruising += a.altitudeFt >= 30000.0 ? 1 : 0;
                break;
            // Any other role that is airborne is an error.
            default:
                ADD_FAILURE() << "airborne ground movement";
            }
        }
    }
    EXPECT_GT(onFinal, 10);
    EXPECT_GT(climbing, 10);
    EXPECT_GT(taxiing, 10);
    EXPECT_GT(cruising, 10);
}

// A taxi turns on a radius: an arrival rolling to its stand never reverses
// its track from one report to the next, also where its stand lies behind
// the point from which the stand's line is entered.
TEST_F(Generator, ArrivalsNeverReverseWhileTheyRoll)
{
    // Holds each aircraft's previous rolling report.
    std::map<std::string, std::pair<double, double>> last; // data time, track
    int judged = 0;
    for (double t = kStartTime; t < kStartTime + 2 * 3600.0; t += 1.0)
    {
        for (const LiveAircraft& a : m_generator.liveTraffic(t))
        {
            const double gs = a.array[5].get<double>();
            // The history is dropped whenever the aircraft is not a rolling arrival at 3 kt or
            // more, so a stop followed by a restart is not judged as a turn.
            if (a.role != FlightRole::Arrival || !a.onGround || gs < 3.0)
            {
                last.erase(a.key);
                continue;
            }
            const double track = a.array[3].get<double>();
            const auto it = last.find(a.key);
            // A report repeated without a newer data time is not judged again.
            if (it != last.end() && a.dataTime > it->second.first)
            {
                ++judged;
                // remainder folds the change into −180..180. From 350° to 10°, remainder(−340,
                // 360) = 20, which is within the 90° limit.
                EXPECT_LE(std::fabs(std::remainder(track - it->second.second, 360.0)), 90.0) << a.array.dump();
            }
            last[a.key] = {a.dataTime, track};
        }
    }
    EXPECT_GT(judged, 100);
}

// The busy day's 1,000 aircraft: no callsign flies on two aircraft at once,
// and a flight keeps its registration from reply to reply (with a fleet
// smaller than the slots, a registration was handed on to another slot and
// the flight in the air took another, and with it another transponder id).
TEST(BusyDay, NoCallsignOnTwoAircraftAndNoFlightChangesItsRegistration)
{
    // Loads the scenario file from the source tree, with kStartTime as the second argument.
    const Scenario busy = loadScenario(VORA_SOURCE_DIR "/data/scenarios/rt-busy.json", kStartTime);
    ASSERT_TRUE(busy.traffic.uniqueCallsigns);
    const TrafficGenerator generator(busy);
    // Maps callsign to registration as seen in the previous reply. It is replaced wholesale at
    // 618, so only consecutive replies are compared.
    std::map<std::string, std::string> registrationBefore; // by callsign, a reply earlier
    for (double t = kStartTime; t < kStartTime + 1800.0; t += 31.0)
    {
        std::map<std::string, std::string> registrationNow;
        for (const LiveAircraft& a : generator.liveTraffic(t))
        {
            const std::string callsign = a.array[13].get<std::string>();
            const std::string registration = a.array[9].get<std::string>();
            // emplace fails if the callsign is already in this reply, which means two aircraft
            // carry it at once.
            EXPECT_TRUE(registrationNow.emplace(callsign, registration).second)
                << callsign << " twice at " << t - kStartTime << " s";
            if (const auto before = registrationBefore.find(callsign); before != registrationBefore.end())
            {
                EXPECT_EQ(before->second, registration) << callsign << " at " << t - kStartTime << " s";
            }
        }
        registrationBefore = std::move(registrationNow);
    }
}

TEST_F(Generator, AirborneOnlyLeavesTheGroundOut)
{
    m_scenario.traffic.airborneOnly = true;
    const TrafficGenerator airborne(m_scenario);
    // The counts show that airborneOnly drops exactly the grounded entries, and nothing else.
    const std::vector<LiveAircraft> all = m_generator.liveTraffic(kStartTime, kBox, 0);
    const std::vector<LiveAircraft> air = airborne.liveTraffic(kStartTime, kBox, 0);
    const auto grounded =
        std::count_if(all.begin(), all.end(), [](const LiveAircraft& a) { return a.onGround; });
    ASSERT_GT(grounded, 0);
    EXPECT_EQ(air.size(), all.size() - static_cast<std::size_t>(grounded));
    EXPECT_TRUE(std::none_of(air.begin(), air.end(), [](const LiveAircraft& a) { return a.onGround; }));
}

TEST_F(Generator, BadEntriesAreMarkedAsADecoderTreatsThem)
{
    // Requesting one defective entry per kind makes every kind appear once, which the size check
    // at 657 relies on.
    const std::vector<std::string> kinds = TrafficGenerator::defectKinds();
    const std::vector<LiveAircraft> feed =
        m_generator.liveTraffic(kStartTime, kBox, static_cast<int>(kinds.size()));
    std::size_t wellFormed = 0;
    std::size_t good = 0;
    std::set<std::string> seen;
    for (const LiveAircraft& a : feed)
    {
        // Each entry's wellFormed flag must agree with what decodable keeps.
        EXPECT_EQ(decodable(a.array), a.wellFormed) << a.defect << ": " << a.array.dump();
        wellFormed += a.wellFormed ? 1 : 0;
        if (a.role == FlightRole::Defective)
        {
            seen.insert(a.defect);
            // Defective entries are placed inside kBox.
            EXPECT_TRUE(kBox.contains(a.pos));
        }
        else
        {
            ++good;
        }
    }
    EXPECT_EQ(seen.size(), kinds.size());
    // Six defect kinds are still kept by a decoder, so they count as well formed.
    EXPECT_EQ(wellFormed, good + 6); // the tolerated defects
    // toData builds an object keyed by each entry's key, as the lookup at 681 shows. An equal size
    // therefore means no two entries share a key.
    EXPECT_EQ(TrafficGenerator::toData(feed).size(), feed.size());
}

TEST_F(Generator, ParkedAircraftStandAtTheirStandsSeenAtTheirTimes)
{
    const std::vector<ParkedEntry> parked = m_generator.parkedTraffic(kStartTime, kBox);
    // The scenario's parked list plus three further entries.
    ASSERT_EQ(parked.size(), m_scenario.parked.size() + 3u);
    std::set<std::string> keys;
    std::set<std::string> stands;
    for (const ParkedEntry& p : parked)
    {
        EXPECT_TRUE(keys.insert(p.key).second);
        const std::string stand = p.array[2].get<std::string>();
        EXPECT_TRUE(stands.insert(stand).second) << stand;
        const Stand* s = m_scenario.stand(stand);
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(p.array[0].get<double>(), s->pos.lat, 1e-6);
        // Field 5 is when the entry was seen. It must be no later than kStartTime and no more than
        // 20 h + 1 s earlier.
        const double age = kStartTime - p.array[5].get<double>();
        EXPECT_GE(age, 0.0);
        EXPECT_LE(age, 20 * 3600.0 + 1.0);
    }
    const json data = TrafficGenerator::toData(parked);
    EXPECT_EQ(data.at("a8c123"),
              json::parse(R"([50.048542, 8.57621, "C14", "B763", "N667UA", 1749991000, "UAL933"])"));
}

TEST(FlightPath, TurnsAroundTheRightCentreAtTheRightSpeed)
{
    const double radius = 2000.0;
    // A right turn of 90° on a 2000 m radius at 200 kt, then 1000 m straight, slowing to 100 kt
    // and descending to 4000 ft. The turn's centre is (radius, 0).
    FlightPath p({0.0, 0.0}, 0.0, 5000.0, 200.0, false);
    p.turn(radius, 90.0, 5000.0, 200.0).straight(1000.0, 4000.0, 100.0);

    // The quarter circle is π·2000/2 ≈ 3142 m. At 200 kt, about 102.9 m/s, it takes about 30.5 s
    // and ends at (radius, radius).
    const PathState endOfTurn = p.at(radius * 3.14159265358979 / 2.0 / (200.0 * kMetresPerSecondPerKnot));
    EXPECT_NEAR(endOfTurn.pos.x, radius, 0.5);
    EXPECT_NEAR(endOfTurn.pos.y, radius, 0.5);
    EXPECT_NEAR(endOfTurn.trackDeg, 90.0, 0.01);

    const PathState inTurn = p.at(10.0);
    // A coordinated turn banks by atan(v²/(g·r)) = atan(102.9²/(9.81·2000)) ≈ 28°.
    EXPECT_GT(inTurn.rollDeg, 20.0);
    EXPECT_LT(inTurn.rollDeg, 35.0);
    EXPECT_NEAR(std::hypot(inTurn.pos.x - radius, inTurn.pos.y), radius, 0.5);

    // decelerating 200 -> 100 kt over 1000 m takes 1000 m / 150 kt
    const double legTime = 1000.0 / (150.0 * kMetresPerSecondPerKnot);
    // The path's duration is the turn's time plus the straight leg's time.
    EXPECT_NEAR(p.duration() - legTime, radius * 3.14159265358979 / 2.0 / (200.0 * kMetresPerSecondPerKnot),
                1e-6);
    const PathState end = p.at(p.duration());
    EXPECT_NEAR(end.groundSpeedKt, 100.0, 1e-6);
    EXPECT_NEAR(end.altitudeFt, 4000.0, 1e-6);
    EXPECT_NEAR(end.pos.x, radius + 1000.0, 0.5);
    // The descent to 4000 ft is still going on a second before the end.
    EXPECT_LT(p.at(p.duration() - 1.0).verticalRateFpm, 0.0);
}

TEST(FlightPath, LegsBetweenStandstillsStillMove)
{
    FlightPath p({0.0, 0.0}, 0.0, 300.0, 0.0, true);
    // Ten seconds at a standstill, then a 100 m leg that starts and ends at 0 kt.
    p.stop(10.0).to({0.0, 100.0}, 300.0, 0.0);
    EXPECT_NEAR(p.at(5.0).pos.y, 0.0, 1e-9);
    EXPECT_GT(p.duration(), 10.0);
    EXPECT_NEAR(p.at(p.duration()).pos.y, 100.0, 1e-6);
    // Halfway through that leg the aircraft is well past 10 m, so the leg actually moves.
    EXPECT_GT(p.at(10.0 + (p.duration() - 10.0) / 2.0).pos.y, 10.0);
}

struct PatternCase
{
    const char* pattern;
    unsigned long long count;
    unsigned long long index;
    const char* registration;
};

class RegistrationPatterns : public testing::TestWithParam<PatternCase>
{
};

TEST_P(RegistrationPatterns, FillTheVariablePlaces)
{
    const PatternCase& c = GetParam();
    EXPECT_TRUE(isRegistrationPattern(c.pattern));
    EXPECT_EQ(registrationCount(c.pattern), c.count);
    EXPECT_EQ(fillRegistration(c.pattern, c.index), c.registration);
}

// "D-AI[PQUZ]?" has 4 × 26 = 104 fillings. Index 131 wraps to 27 = 1·26 + 1, which gives Q then B.
// "N6##UA" has 10 × 10 fillings. A fixed registration has one filling, whatever the index.
INSTANTIATE_TEST_SUITE_P(FakeService, RegistrationPatterns,
                         testing::Values(PatternCase{"D-AI[PQUZ]?", 104, 0, "D-AIPA"},
                                         PatternCase{"D-AI[PQUZ]?", 104, 103, "D-AIZZ"},
                                         PatternCase{"D-AI[PQUZ]?", 104, 104 + 27, "D-AIQB"},
                                         PatternCase{"N6##UA", 100, 42, "N642UA"},
                                         PatternCase{"A6-E[DEOU]?", 104, 26, "A6-EEA"},
                                         PatternCase{"9V-SMF", 1, 5, "9V-SMF"}));

TEST(RegistrationPatterns, RefuseWhatCannotBeARegistration)
{
    // Refused: empty, an unclosed bracket, an empty bracket, an underscore, too long, and a space.
    for (const char* bad : {"", "D-AI[PQ?", "D-AI[]A", "D_AIZA", "D-ABCDEFGHIJK?", "D-AIZ ?"})
    {
        EXPECT_FALSE(isRegistrationPattern(bad)) << bad;
    }
}

TEST(AddressBlocks, FollowTheRegistrationsCountry)
{
    // Compares only the leading bits with the country blocks: 6 bits for D- and G-, 12 bits for
    // A6-, and a range for N. The same registration always gives the same address.
    EXPECT_EQ(hexAddressFor("D-AIZA") >> 18, 0x3C0000u >> 18);
    EXPECT_EQ(hexAddressFor("A6-EDB") >> 12, 0x896u);
    EXPECT_EQ(hexAddressFor("G-EUYA") >> 18, 0x400000u >> 18);
    EXPECT_GE(hexAddressFor("N667UA"), 0xA00000u);
    EXPECT_LT(hexAddressFor("N667UA"), 0xAE0000u);
    EXPECT_EQ(hexAddressFor("D-AIZA"), hexAddressFor("D-AIZA"));
}

} // namespace
} // namespace ovr::fakert::test

namespace ovr::fakert::test
{
namespace
{

// A track of 300 s due east at 6,000 ft and 300 kt, through the defects'
// members as a scenario file gives them.
Scenario defectiveTrackScenario(const nlohmann::json& defects)
{
    // 25 NM is 300 s at 300 kt. 25 NM = 25/60° of latitude, which at 50° N is divided by cos 50° ≈
    // 0.6428 to give degrees of longitude.
    nlohmann::json track{{"hex", "3C6A01"},
                         {"callsign", "DLH401"},
                         {"type", "A20N"},
                         {"registration", "D-AINB"},
                         {"points",
                          {{{"t", 0}, {"lat", 50.0}, {"lon", 8.0}, {"alt_ft", 6000}, {"gs_kt", 300}},
                           {{"t", 300}, {"lat", 50.0}, {"lon", 8.0 + 25.0 / 60.0 / 0.6428}, {"alt_ft", 6000},
                            {"gs_kt", 300}}}}};
    // update overwrites top-level members, so a defects object can replace points as well.
    track.update(defects);
    const nlohmann::json airport{{"icao", "EDDF"}, {"iata", "FRA"}, {"lat", 50.0}, {"lon", 8.0}};
    // With aircraft set to 0 the feed holds only the track. Track second 0 is kStartTime, as the
    // data times checked at 815 show.
    return parseScenario(nlohmann::json{{"airport", airport},
                                        {"tracks_epoch", "start"},
                                        {"traffic", {{"aircraft", 0}}},
                                        {"tracks", {track}}},
                         kStartTime);
}

std::optional<LiveAircraft> trackAt(const TrafficGenerator& g, double trackSecond)
{
    // Tracks report one second before the moment asked for.
    for (LiveAircraft& a : g.liveTraffic(kStartTime + trackSecond + 1.0))
    {
        if (a.key == "3C6A01")
            return a;
    }
    return std::nullopt;
}

TEST(TrackDefects, SparseReportsRepeatTheLastOneUntilTheNext)
{
    // With a 20 s interval, requests at 25 s and 39 s both get the report from 20 s, and the one
    // at 40 s gets a new report.
    const TrafficGenerator g(defectiveTrackScenario({{"interval_s", 20}}));
    const std::optional<LiveAircraft> at25 = trackAt(g, 25.0);
    const std::optional<LiveAircraft> at39 = trackAt(g, 39.0);
    const std::optional<LiveAircraft> at40 = trackAt(g, 40.0);
    ASSERT_TRUE(at25 && at39 && at40);
    EXPECT_DOUBLE_EQ(at25->dataTime, kStartTime + 20.0);
    EXPECT_DOUBLE_EQ(at39->dataTime, kStartTime + 20.0);
    EXPECT_DOUBLE_EQ(at39->pos.lon, at25->pos.lon);
    EXPECT_DOUBLE_EQ(at40->dataTime, kStartTime + 40.0);
    EXPECT_GT(at40->pos.lon, at39->pos.lon);
}

TEST(TrackDefects, AGapTakesTheAircraftOutOfTheFeed)
{
    // The gap covers 100 s up to, but not including, 190 s.
    const TrafficGenerator g(defectiveTrackScenario({{"gaps", {{100, 190}}}}));
    EXPECT_TRUE(trackAt(g, 99.0).has_value());
    EXPECT_FALSE(trackAt(g, 100.0).has_value());
    EXPECT_FALSE(trackAt(g, 189.0).has_value());
    EXPECT_TRUE(trackAt(g, 190.0).has_value());
}

TEST(TrackDefects, AJumpPutsItsReportsToTheRightOfTheTrack)
{
    // At 152 s the reports are back on the track's latitude of 50°.
    const TrafficGenerator g(defectiveTrackScenario({{"jumps", {{{"from", 150}, {"to", 152}, {"right_nm", 8}}}}}));
    const std::optional<LiveAircraft> before = trackAt(g, 149.0);
    const std::optional<LiveAircraft> jumped = trackAt(g, 150.0);
    const std::optional<LiveAircraft> after = trackAt(g, 152.0);
    ASSERT_TRUE(before && jumped && after);
    // Due east: the right is south.
    EXPECT_NEAR(distanceNm(before->pos, jumped->pos), 8.0, 0.1);
    EXPECT_LT(jumped->pos.lat, before->pos.lat - 0.1);
    EXPECT_NEAR(after->pos.lat, 50.0, 1e-6);
    EXPECT_NEAR(jumped->array[1].get<double>(), jumped->pos.lat, 1e-6) << "sent where it is said to be";
}

TEST(TrackDefects, AJumpBehindPutsItsReportBackAlongTheTrack)
{
    // The report at 150 s is 0.8 NM back along the track from where the aircraft truly is.
    const TrafficGenerator g(defectiveTrackScenario({{"jumps", {{{"from", 150}, {"to", 151}, {"ahead_nm", -0.8}}}}}));
    const std::optional<LiveAircraft> before = trackAt(g, 149.0);
    const std::optional<LiveAircraft> jumped = trackAt(g, 150.0);
    ASSERT_TRUE(before && jumped);
    // Due east at 300 kt: a second on, 0.8 NM back, on the track's line
    // (within metres: the track's bearing is the great circle's).
    EXPECT_LT(jumped->pos.lon, before->pos.lon);
    EXPECT_NEAR(distanceNm(before->pos, jumped->pos), 0.8 - 300.0 / 3600.0, 0.01);
    EXPECT_NEAR(jumped->pos.lat, 50.0, 1e-4);
}

TEST(TrackDefects, AFreezeRepeatsThePlaceWhileTheDataTimeGoesOn)
{
    // The freeze covers 100 s up to, but not including, 110 s. The position is held while the data
    // time advances.
    const TrafficGenerator g(defectiveTrackScenario({{"freezes", {{100, 110}}}}));
    const std::optional<LiveAircraft> first = trackAt(g, 100.0);
    const std::optional<LiveAircraft> last = trackAt(g, 109.0);
    const std::optional<LiveAircraft> after = trackAt(g, 110.0);
    ASSERT_TRUE(first && last && after);
    EXPECT_DOUBLE_EQ(last->pos.lon, first->pos.lon);
    EXPECT_DOUBLE_EQ(last->dataTime, first->dataTime + 9.0);
    // Caught up: where the track is at 110 s, 10 s of 300 kt on.
    EXPECT_NEAR(distanceNm(first->pos, after->pos), 300.0 * 10.0 / 3600.0, 0.01);
}

TEST(TrackDefects, WithoutVerticalRateADescentSendsNone)
{
    Scenario s = defectiveTrackScenario({{"vertical_rate", false}});
    // Descending from 6000 to 2000 ft, the report still sends 0 in field 15 and null in field 26.
    s.tracks[0].points[1].altitudeFt = 2000.0;
    const std::optional<LiveAircraft> a = trackAt(TrafficGenerator(s), 100.0);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->array[15], 0);
    EXPECT_TRUE(a->array[26].is_null());
    EXPECT_LT(a->altitudeFt, 6000.0);
}

TEST(TrackDefects, PointsOnTheGroundAtTheFieldElevation)
{
    Scenario s = defectiveTrackScenario(nlohmann::json::object());
    for (TrackPoint& p : s.tracks[0].points)
    {
        // The whole track is at 364 ft and 20 kt, and only the last point is on the ground.
        p.altitudeFt = 364.0;
        p.groundSpeedKt = 20.0;
    }
    s.tracks[0].points[1].onGround = true;
    const TrafficGenerator g(s);
    EXPECT_FALSE(trackAt(g, 100.0)->onGround) << "between a point in the air and one on the ground";
    EXPECT_TRUE(trackAt(g, 300.0)->onGround);
    // A points list whose first point gives on_ground as 1, with no alt_ft or gs_kt, is refused.
    EXPECT_THROW(defectiveTrackScenario({{"points", {{{"t", 0}, {"lat", 50}, {"lon", 8}, {"on_ground", 1}},
                                                     {{"t", 1}, {"lat", 50}, {"lon", 8}}}}}),
                 std::runtime_error);
}

TEST(TrackDefects, ReportTimesMakeIrregularReportsEachRepeatedUntilTheNext)
{
    // Reports at 3, 48, 52 and 97 s. Each is repeated until the next one, and the last until the
    // track ends at 300 s.
    const TrafficGenerator g(defectiveTrackScenario({{"report_times", {3, 48, 52, 97}}}));
    EXPECT_FALSE(trackAt(g, 2.0).has_value()) << "nothing before the first report";
    const std::optional<LiveAircraft> at3 = trackAt(g, 3.0);
    const std::optional<LiveAircraft> at47 = trackAt(g, 47.0);
    const std::optional<LiveAircraft> at52 = trackAt(g, 52.0);
    const std::optional<LiveAircraft> at250 = trackAt(g, 250.0);
    ASSERT_TRUE(at3 && at47 && at52 && at250);
    EXPECT_DOUBLE_EQ(at47->dataTime, at3->dataTime);
    EXPECT_DOUBLE_EQ(at47->pos.lon, at3->pos.lon);
    EXPECT_DOUBLE_EQ(at52->dataTime, kStartTime + 52.0);
    EXPECT_DOUBLE_EQ(at250->dataTime, kStartTime + 97.0) << "the last report stands until the track ends";
    EXPECT_FALSE(trackAt(g, 301.0).has_value());
    // Report times out of order are refused, as is report_times given together with interval_s.
    EXPECT_THROW(defectiveTrackScenario({{"report_times", {10, 5}}}), std::runtime_error);
    EXPECT_THROW(defectiveTrackScenario({{"report_times", {10}}, {"interval_s", 5}}), std::runtime_error);
}

// On the ground at 364 ft from 100 s on: a landing at 150 s whose reports
// keep the altitude and the airborne flag of 140 s until 160 s.
Scenario landingScenario(const nlohmann::json& defects)
{
    nlohmann::json points = {{{"t", 0}, {"lat", 50.0}, {"lon", 8.0}, {"alt_ft", 2000}, {"gs_kt", 140}},
                             {{"t", 150}, {"lat", 50.0}, {"lon", 8.1}, {"alt_ft", 364}, {"gs_kt", 130}, {"on_ground", true}},
                             {{"t", 300}, {"lat", 50.0}, {"lon", 8.15}, {"alt_ft", 364}, {"gs_kt", 20}, {"on_ground", true}}};
    // The defects become the track's own members, and points is replaced by the landing above.
    nlohmann::json track = defects;
    track["points"] = points;
    return defectiveTrackScenario(track);
}

TEST(TrackDefects, AStaleSpanKeepsTheHeightAndTheAirborneFlagWhileThePositionGoesOn)
{
    // At 155 s the aircraft is truly on the runway, since it landed at 150 s, yet the stale span
    // started at 140 s.
    const TrafficGenerator g(landingScenario({{"stale", {{140, 160}}}}));
    const std::optional<LiveAircraft> stale = trackAt(g, 155.0);
    const std::optional<LiveAircraft> before = trackAt(g, 140.0);
    const std::optional<LiveAircraft> after = trackAt(g, 160.0);
    ASSERT_TRUE(stale && before && after);
    EXPECT_TRUE(stale->onGround) << "the truth: on the runway";
    EXPECT_EQ(stale->array[14], 0) << "sent: in the air";
    EXPECT_EQ(stale->array[4], before->array[4]) << "the altitude of the span's start";
    EXPECT_GT(stale->pos.lon, before->pos.lon);
    EXPECT_EQ(after->array[14], 1);
}

TEST(TrackDefects, WithoutGroundFlagOrHeadingsTheReportsSendNull)
{
    // Turning both off sends null in fields 14, 24 and 25, both in the air and on the ground.
    // ground_flag given as 0 instead of false is refused.
    const TrafficGenerator g(landingScenario({{"ground_flag", false}, {"headings", false}}));
    const std::optional<LiveAircraft> air = trackAt(g, 100.0);
    const std::optional<LiveAircraft> ground = trackAt(g, 200.0);
    ASSERT_TRUE(air && ground);
    for (const LiveAircraft* a : {&*air, &*ground})
    {
        EXPECT_TRUE(a->array[14].is_null());
        EXPECT_TRUE(a->array[24].is_null());
        EXPECT_TRUE(a->array[25].is_null());
    }
    EXPECT_TRUE(ground->onGround);
    EXPECT_THROW(defectiveTrackScenario({{"ground_flag", 0}}), std::runtime_error);
}

// Noisy reports: each part of the noise, drawn per report.
TEST(TrackNoise, PositionsScatterAroundTheTrackAndAReportSentAgainIsTheSame)
{
    // Across 280 reports, each must stay within 40 m of the noise-free position, and at least one
    // must be more than 25 m away.
    const TrafficGenerator g(defectiveTrackScenario({{"noise", {{"scatter_m", 40}}}}));
    const TrafficGenerator plain(defectiveTrackScenario(nlohmann::json::object()));
    double largest = 0.0;
    for (double s = 10.0; s < 290.0; s += 1.0)
    {
        const std::optional<LiveAircraft> a = trackAt(g, s);
        const std::optional<LiveAircraft> truth = trackAt(plain, s);
        ASSERT_TRUE(a && truth);
        const double off = distanceNm(a->pos, truth->pos) * kMetresPerNm;
        EXPECT_LE(off, 40.0 + 1e-6) << s;
        largest = std::max(largest, off);
        EXPECT_NEAR(a->array[1].get<double>(), a->pos.lat, 1e-6) << "sent where it is said to be";
    }
    EXPECT_GT(largest, 25.0);
    // A report that the feed repeats until the next one is the same each time.
    const TrafficGenerator sparse(defectiveTrackScenario({{"interval_s", 20}, {"noise", {{"scatter_m", 40}}}}));
    // The scatter is tied to the report, so the report from 20 s is the same at 25 s and at 39 s.
    EXPECT_DOUBLE_EQ(trackAt(sparse, 25.0)->pos.lon, trackAt(sparse, 39.0)->pos.lon);
}

TEST(TrackNoise, AltitudesMoveInStepsAndFlickerByOne)
{
    Scenario s = defectiveTrackScenario({{"noise", {{"altitude_step_ft", 100}}}});
    // Descends from 6000 to 3000 ft. Every sent altitude is a multiple of 100.
    s.tracks[0].points[1].altitudeFt = 3000.0;
    const TrafficGenerator g(s);
    std::set<long long> offsets;
    for (double t = 10.0; t < 290.0; t += 1.0)
    {
        const std::optional<LiveAircraft> a = trackAt(g, t);
        ASSERT_TRUE(a.has_value());
        const double sent = a->array[4].get<double>();
        EXPECT_DOUBLE_EQ(std::fmod(sent, 100.0), 0.0) << t;
        // QNH 1013: the pressure altitude is the true one.
        EXPECT_LE(std::fabs(sent - a->altitudeFt), 100.0) << t;
        // Records the offset from the nearest hundred. More than one distinct offset shows
        // flicker.
        offsets.insert(std::llround(sent - std::round(a->altitudeFt / 100.0) * 100.0));
    }
    EXPECT_GT(offsets.size(), 1u) << "the steps flicker";
}

TEST(TrackNoise, GroundSpeedsStickAtAnEarlierValue)
{
    Scenario s = defectiveTrackScenario({{"noise", {{"speed_sticks_s", 10}}}});
    s.tracks[0].points[1].groundSpeedKt = 100.0; // slowing from 300 kt by 2 kt in 3 s
    const TrafficGenerator g(s);
    double before = -1.0;
    int held = 0;
    int longestHeld = 0;
    for (double t = 20.0; t < 290.0; t += 1.0)
    {
        const std::optional<LiveAircraft> a = trackAt(g, t);
        ASSERT_TRUE(a.has_value());
        const double sent = a->array[5].get<double>();
        // The true speed falls linearly, for example 200 kt at 150 s. A held speed is at most 10 s
        // old, so it is at most 10 × 2/3 ≈ 6.7 kt above the truth.
        const double truth = 300.0 - 200.0 * t / 300.0;
        EXPECT_GE(sent, truth - 0.1) << t;
        EXPECT_LE(sent, truth + 200.0 * 10.0 / 300.0 + 0.1) << t;
        // held counts consecutive equal values, so nine repeats mean one value sent ten times.
        held = sent == before ? held + 1 : 0;
        longestHeld = std::max(longestHeld, held);
        before = sent;
    }
    EXPECT_EQ(longestHeld, 9) << "a speed is sent for ten seconds";
}

TEST(TrackNoise, SomeReportsLackTheGroundFlagAndTheRestOfTheNoiseStays)
{
    // Over the 140 reports, between 23 and 70 must lack the flag. Identical scatter with and
    // without the drop shows the drop draws do not disturb the scatter draws.
    const TrafficGenerator g(landingScenario({{"noise", {{"scatter_m", 10}, {"ground_flag_dropped", 0.3}}}}));
    const TrafficGenerator scattered(landingScenario({{"noise", {{"scatter_m", 10}}}}));
    int missing = 0;
    int reports = 0;
    for (double t = 160.0; t < 300.0; t += 1.0)
    {
        const std::optional<LiveAircraft> a = trackAt(g, t);
        ASSERT_TRUE(a.has_value());
        ++reports;
        missing += a->array[14].is_null() ? 1 : 0;
        EXPECT_TRUE(a->array[14].is_null() || a->array[14] == 1) << t;
        EXPECT_DOUBLE_EQ(a->pos.lat, trackAt(scattered, t)->pos.lat) << "the scatter is drawn as before";
    }
    EXPECT_GT(missing, reports / 6);
    EXPECT_LT(missing, reports / 2);
    // A drop share above 1 is refused.
    EXPECT_THROW(landingScenario({{"noise", {{"ground_flag_dropped", 1.5}}}}), std::runtime_error);
}

// A pushback on the ground due south of the track's start: standing with the
// nose north, pushed back 60 m with the nose kept, the nose turned east
// while standing, then taxiing east with nothing said about the nose.
Scenario pushbackScenario()
{
    const double east = 0.01;
    // 60 m expressed in degrees of latitude, at about 111195 m per degree.
    const double south = 60.0 / 111195.0;
    const auto point = [](double t, double lat, double lon, double gs, std::optional<double> heading)
    {
        // The point sits at 0 ft. heading is included only when it is given.
        nlohmann::json p{{"t", t}, {"lat", lat}, {"lon", lon}, {"alt_ft", 0}, {"gs_kt", gs}};
        if (heading)
            p["heading"] = *heading;
        return p;
    };
    return defectiveTrackScenario(
        {{"points",
          {point(0, 50.0, 8.0, 0, std::nullopt), point(60, 50.0, 8.0, 0, 0.0),
           point(120, 50.0 - south, 8.0, 3, 0.0), point(150, 50.0 - south, 8.0, 0, 90.0),
           point(180, 50.0 - south, 8.0, 0, 90.0), point(300, 50.0 - south, 8.0 + east, 15, std::nullopt)}}});
}

struct HeadingCase
{
    double t;
    double trackDeg;
    double headingDeg;
};

class TrackHeadings : public testing::TestWithParam<HeadingCase>
{
};

TEST_P(TrackHeadings, TheNoseIsSentAsScriptedAndAStandingAircraftKeepsItsLastTrack)
{
    const HeadingCase& c = GetParam();
    const std::optional<LiveAircraft> a = trackAt(TrafficGenerator(pushbackScenario()), c.t);
    ASSERT_TRUE(a.has_value());
    // remainder compares angles modulo 360, so 359.95 and 0 count as equal.
    EXPECT_NEAR(std::remainder(a->array[3].get<double>() - c.trackDeg, 360.0), 0.0, 0.1) << "track";
    EXPECT_NEAR(std::remainder(a->array[25].get<double>() - c.headingDeg, 360.0), 0.0, 0.1) << "true heading";
}

const HeadingCase kHeadingCases[] = {
    {30.0, 180.0, 0.0},   // standing before any move: the first move's track and nose
    {90.0, 180.0, 0.0},   // pushed back: moving south, the nose north
    {135.0, 180.0, 45.0}, // turned on the spot, the shorter way
    {165.0, 180.0, 90.0}, // standing: the last move's track
    {240.0, 90.0, 90.0},  // taxiing: the nose along the track
};

INSTANTIATE_TEST_SUITE_P(Pushback, TrackHeadings, testing::ValuesIn(kHeadingCases));

TEST(TrackHeadings, AHeadingOutsideACircleIsRefused)
{
    // A heading of 361 is refused.
    EXPECT_THROW(defectiveTrackScenario({{"points",
                                          {{{"t", 0}, {"lat", 50}, {"lon", 8}, {"heading", 361}},
                                           {{"t", 1}, {"lat", 50}, {"lon", 8}}}}}),
                 std::runtime_error);
}

} // namespace
} // namespace ovr::fakert::test
