// The live-record decoder over one aircraft array at a time: which arrays
// become records and what the records hold.
#include "core/geometry.h"
#include "core/parameters.h"
#include "service/traffic_reader.h"
#include "service_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace ovr::test
{
namespace
{

using nlohmann::json;

constexpr double kRefLat = 50.0;
constexpr double kRefLon = 8.57;

// An airborne A320 on approach, 6 NM north of the reference position.
json baseLiveArray()
{
    // 48 elements, each null until set, so every position a decoder might read exists and reads as
    // null unless a case fills it.
    json a = json::array();
    for (int i = 0; i < 48; ++i)
    {
        a.push_back(nullptr);
    }
    // Index 3 is the track and index 5 the ground speed, as the null-heading and number-as-text
    // cases show; index 25 is the true heading in degrees and index 23 the roll.
    a[0] = "4ca7b2";
    a[1] = 50.1;
    a[2] = 8.57;
    a[3] = 250.0;
    a[4] = 3000;
    a[5] = 180.0;
    a[8] = "A320";
    a[9] = "D-AIZA";
    a[10] = 1750000000.5;
    a[11] = "FRA";
    a[12] = "LHR";
    a[13] = "DLH123";
    a[15] = -700;
    a[17] = "adsb_icao";
    a[20] = 200;
    a[23] = 5.0;
    a[25] = 252.0;
    a[28] = "A3";
    return a;
}

// One decoder case: edit changes the base array, accepted says whether exactly one record results,
// and check runs only on an accepted record; fields are set in this order by aggregate
// initialisation.
struct LiveCase
{
    const char* name;
    std::function<void(json&)> edit;
    bool accepted;
    std::function<void(const TrafficRecord&)> check = {};
    // Park airport at the reference position (for aircraft on the ground).
    bool parkAirport = false;
    // Cases near the poles or the origin move the reference with the aircraft so the range check
    // does not drop them.
    LatLon ref{kRefLat, kRefLon};
};

// One degree of latitude is 60 NM, so 4.9 NM puts the aircraft about 0.0817 degree north; altitude
// 0 and a ground speed of 10 make it an aircraft on the ground.
void onGroundNear(json& a, double northNm)
{
    a[1] = kRefLat + northNm / 60.0;
    a[4] = 0;
    a[5] = 10.0;
}

const LiveCase kLiveCases[] = {
    {"plain_airborne_aircraft", [](json&) {}, true,
     [](const TrafficRecord& r)
     {
         // 0x4ca7b2 is 5023666, the same value the blank-ended hex case expects.
         EXPECT_EQ(r.hexId, 0x4ca7b2u);
         EXPECT_EQ(r.callsign, "DLH123");
         EXPECT_EQ(r.registration, "D-AIZA");
         EXPECT_EQ(r.origin.text(), "FRA");
         EXPECT_EQ(r.destination.text(), "LHR");
         EXPECT_DOUBLE_EQ(r.sample.altitude, 3000.0 - 0.25 * 27.0);
         EXPECT_EQ(r.sample.airborne, 1);
         EXPECT_EQ(r.sample.onGround, 0);
         EXPECT_DOUBLE_EQ(r.sample.trueAirspeed, 200.0);
         EXPECT_DOUBLE_EQ(r.sample.verticalRate, -700.0);
         EXPECT_DOUBLE_EQ(r.dataTime, 1750000000.5);
         // The reader does not set a play moment for a live record.
         EXPECT_EQ(r.sample.playMoment, 0);
     }},
    {"registration_of_12_characters_passes", [](json& a) { a[9] = "ABCDEFGHIJKL"; }, true},
    {"registration_of_13_characters_drops", [](json& a) { a[9] = "ABCDEFGHIJKLM"; }, false},
    {"registration_null_is_empty", [](json& a) { a[9] = "null"; }, true,
     [](const TrafficRecord& r) { EXPECT_EQ(r.registration, ""); }},
    {"extreme_corner_position_passes",
     [](json& a) { a[1] = -90.0, a[2] = 180.0; },
     true,
     {},
     false,
     LatLon{-90.0, 180.0}},
    {"latitude_beyond_90_drops", [](json& a) { a[1] = 90.5; }, false},
    {"no_position_drops",
     [](json& a) { a[1] = 0.00005, a[2] = -0.00005; },
     false,
     {},
     false,
     LatLon{0.0, 0.0}},
    {"near_zero_with_longitude_passes",
     [](json& a) { a[1] = 0.00005, a[2] = 0.01; },
     true,
     {},
     false,
     LatLon{0.0, 0.0}},
    {"beyond_range_drops", [](json& a) { a[1] = kRefLat + 41.0 / 60.0; }, false},
    {"hex_2710_is_10000_and_drops", [](json& a) { a[0] = "2710"; }, false},
    {"hex_2711_passes", [](json& a) { a[0] = "2711"; }, true,
     [](const TrafficRecord& r) { EXPECT_EQ(r.hexId, 10001u); }},
    {"hex_without_digits_drops", [](json& a) { a[0] = "zz"; }, false},
    {"hex_read_up_to_a_blank", [](json& a) { a[0] = "4ca7b2 x"; }, true,
     [](const TrafficRecord& r) { EXPECT_EQ(r.hexId, 5023666u); }},
    {"hex_overflowing_32_bits_drops", [](json& a) { a[0] = "123456789"; }, false},
    {"true_heading_zero_is_two_pi_and_fills_a_zero_track",
     [](json& a)
     {
         // A zero true heading reads as 2π rather than as no heading, and with a zero track the
         // track becomes 360 from it.
         a[25] = 0;
         a[3] = 0;
     },
     true,
     [](const TrafficRecord& r)
     {
         // ASSERT stops the check before dereferencing an empty optional.
         ASSERT_TRUE(r.trueHeading);
         EXPECT_DOUBLE_EQ(*r.trueHeading, 6.283185307179586);
         EXPECT_EQ(r.sample.headingKnown, 1);
         EXPECT_DOUBLE_EQ(r.sample.track, 360.0);
     }},
    {"true_heading_ignored_from_another_source", [](json& a) { a[17] = "mlat"; }, true,
     [](const TrafficRecord& r)
     {
         // Only an adsb_icao source, alone or after a prefix ending in an underscore, makes the
         // heading count; mlat does not.
         EXPECT_FALSE(r.trueHeading);
         EXPECT_EQ(r.sample.headingKnown, 0);
     }},
    {"true_heading_above_360_drops", [](json& a) { a[25] = 360.5; }, false},
    {"negative_true_heading_is_none", [](json& a) { a[25] = -3.0; }, true,
     [](const TrafficRecord& r) { EXPECT_FALSE(r.trueHeading); }},
    {"four_letter_origin_drops", [](json& a) { a[11] = "FRAX"; }, false},
    {"origin_null_is_empty", [](json& a) { a[11] = "null"; }, true,
     [](const TrafficRecord& r) { EXPECT_TRUE(r.origin.empty()); }},
    {"roll_minus_one_is_no_bank", [](json& a) { a[23] = -1; }, true,
     [](const TrafficRecord& r) { EXPECT_FALSE(r.bank); }},
    {"roll_10_is_reversed_bank", [](json& a) { a[23] = 10; }, true,
     [](const TrafficRecord& r)
     {
         // A roll of 10 degrees becomes a bank of −10 degrees in radians, the sign reversed.
         ASSERT_TRUE(r.bank);
         EXPECT_DOUBLE_EQ(*r.bank, -0.17453292519943295);
     }},
    {"roll_on_the_ground_is_ignored",
     [](json& a)
     {
         // The same roll that gives a bank in the air is dropped once the aircraft is on the
         // ground.
         onGroundNear(a, 1.0);
         a[23] = 10;
     },
     true, [](const TrafficRecord& r) { EXPECT_FALSE(r.bank); }, true},
    {"airspeed_minus_one_from_the_table", [](json& a) { a[20] = -1, a[4] = 4000; }, true,
     [](const TrafficRecord& r) { EXPECT_DOUBLE_EQ(r.sample.trueAirspeed, 220.0); }},
    {"missing_airspeed_on_the_ground_is_180",
     [](json& a)
     {
         onGroundNear(a, 1.0);
         a[20] = "n/a";
     },
     true,
     [](const TrafficRecord& r)
     {
         // On the ground the altitude is 0, and a missing airspeed there falls back to 180 rather
         // than to a value looked up by altitude.
         EXPECT_DOUBLE_EQ(r.sample.altitude, 0.0);
         EXPECT_EQ(r.sample.airborne, 0);
         EXPECT_DOUBLE_EQ(r.sample.trueAirspeed, 180.0);
     },
     true},
    {"on_the_ground_4_9_nm_from_the_park_airport", [](json& a) { onGroundNear(a, 4.9); }, true, {}, true},
    // A landed aircraft rolls on wherever it landed.
    {"on_the_ground_5_1_nm_from_the_park_airport", [](json& a) { onGroundNear(a, 5.1); }, true, {}, true},
    {"on_the_ground_without_a_park_airport", [](json& a) { onGroundNear(a, 1.0); }, true},
    {"neither_callsign_nor_registration", [](json& a) { a[13] = "null", a[9] = "null"; }, false},
    {"pseudo_type_drops", [](json& a) { a[8] = "GRND"; }, false},
    {"glider_category_drops", [](json& a) { a[28] = "B1"; }, false},
    {"test_callsign_drops", [](json& a) { a[13] = "TEST"; }, false},
    // The documented feed: a provider prefix on the source, a letter for
    // the provider, a text squawk and null for what it does not have.
    {"prefixed_source_makes_the_heading_valid",
     [](json& a)
     {
         // A source prefixed with a provider letter and an underscore still counts as adsb_icao,
         // so the 252 degree heading is kept, converted to radians.
         a[17] = "X_adsb_icao";
         a[7] = "X";
         a[6] = "1000";
     },
     true,
     [](const TrafficRecord& r)
     {
         ASSERT_TRUE(r.trueHeading);
         EXPECT_DOUBLE_EQ(*r.trueHeading, 252.0 * 0.017453292519943295);
     }},
    {"source_with_id_prefix_makes_the_heading_valid", [](json& a) { a[17] = "T_ID_adsb_icao"; }, true,
     [](const TrafficRecord& r) { EXPECT_TRUE(r.trueHeading); }},
    {"other_prefixed_source_ignores_the_heading", [](json& a) { a[17] = "X_adsb_other"; }, true,
     [](const TrafficRecord& r) { EXPECT_FALSE(r.trueHeading); }},
    {"a_source_merely_ending_in_the_kind_ignores_it", [](json& a) { a[17] = "Xadsb_icao"; }, true,
     [](const TrafficRecord& r) { EXPECT_FALSE(r.trueHeading); }},
    {"null_heading_is_none_not_north",
     [](json& a)
     {
         // A null heading must not read as 0, which would be north; the track keeps the array's
         // own 250.
         a[17] = "X_adsb_icao";
         a[25] = nullptr;
     },
     true,
     [](const TrafficRecord& r)
     {
         EXPECT_FALSE(r.trueHeading);
         EXPECT_EQ(r.sample.headingKnown, 0);
         EXPECT_DOUBLE_EQ(r.sample.track, 250.0);
     }},
    {"null_airspeed_and_roll_are_missing",
     [](json& a)
     {
         // Null airspeed at 3000 ft takes the table value 220, the same value a −1 airspeed gives
         // at 4000 ft.
         a[20] = nullptr;
         a[23] = nullptr;
     },
     true,
     [](const TrafficRecord& r)
     {
         EXPECT_DOUBLE_EQ(r.sample.trueAirspeed, 220.0);
         EXPECT_FALSE(r.bank);
     }},
    {"null_latitude_drops", [](json& a) { a[1] = nullptr; }, false, {}, false, LatLon{0.0, 8.57}},
    {"null_longitude_drops", [](json& a) { a[2] = nullptr; }, false, {}, false, LatLon{50.1, 0.0}},
    {"null_data_time_drops", [](json& a) { a[10] = nullptr; }, false},
    {"number_as_text_reads_zero", [](json& a) { a[5] = "180", a[1] = kRefLat + 3.0 / 60.0; }, true,
     [](const TrafficRecord& r)
     {
         // A number sent as text reads as 0, so the ground speed of "180" becomes 0; the aircraft
         // is moved 3 NM north to stay in range.
         EXPECT_DOUBLE_EQ(r.sample.groundSpeed, 0.0);
         EXPECT_DOUBLE_EQ(r.sample.altitude, 0.0); // slow rule: at most 35 kt is on the ground
     },
     true},
};

class LiveRecordTest : public testing::TestWithParam<LiveCase>
{
  protected:
    // Each case starts from reset service state, and the base array's A320 is registered as a
    // known model.
    void SetUp() override
    {
        resetServiceState();
        setKnownModels({"A320"});
    }
    void TearDown() override { resetServiceState(); }

    // Captures the log so messages from a case stay out of other tests.
    LogCapture m_log;
};

TEST_P(LiveRecordTest, DecodesOrDrops)
{
    const LiveCase& c = GetParam();
    TrafficReader reader;
    // The range check measures from this position, so it is set before any line is processed.
    reader.refPos = c.ref;
    if (c.parkAirport)
    {
        // The park airport is a copy of Frankfurt moved onto the case's reference position.
        Airport park = frankfurt();
        park.latitude = c.ref.lat;
        park.longitude = c.ref.lon;
        setParkAirport(park);
    }
    json a = baseLiveArray();
    c.edit(a);
    // The edited array is sent as JSON text through the reply reader, the path a service line
    // takes, before it is decoded.
    reader.processLine(reader.replies.liveArray(json(a).dump()));
    // ASSERT keeps front() from running on an empty list.
    ASSERT_EQ(reader.liveRecords.size(), c.accepted ? 1u : 0u);
    if (c.accepted && c.check)
    {
        c.check(reader.liveRecords.front());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveRecordTest, testing::ValuesIn(kLiveCases), caseName<LiveCase>);

class LiveRecordLogTest : public testing::Test
{
  protected:
    void SetUp() override { resetServiceState(); }
    void TearDown() override { resetServiceState(); }
    LogCapture m_log;
    TrafficReader m_reader;
};

TEST_F(LiveRecordLogTest, BadOriginIsLoggedAndRangeErrorsAreNot)
{
    // Both arrays are dropped: the first for its four-letter origin, the second for a latitude
    // above 90.
    m_reader.refPos = LatLon{kRefLat, kRefLon};
    json a = baseLiveArray();
    a[11] = "FRAX";
    m_reader.processLine(m_reader.replies.liveArray(json(a).dump()));
    a = baseLiveArray();
    a[1] = 95.0;
    m_reader.processLine(m_reader.replies.liveArray(json(a).dump()));
    EXPECT_TRUE(m_reader.liveRecords.empty());
    const std::string log = m_log.text();
    // The origin fault is logged once with the reading function's name.
    EXPECT_NE(log.find("processLine: 'FRAX' FixedCode: invalid string (length/charset)\n"), std::string::npos)
        << log;
    // The out-of-range latitude leaves no ==> line and no trace of its value 95.
    EXPECT_EQ(log.find("==> "), std::string::npos) << log;
    EXPECT_EQ(log.find("95"), std::string::npos) << log;
}

TEST_F(LiveRecordLogTest, DataTimeIsKeptEvenForADroppedAircraft)
{
    m_reader.refPos = LatLon{kRefLat, kRefLon};
    json a = baseLiveArray();
    // A 13-character registration drops this aircraft, but its data time must still reach the
    // reader.
    a[9] = "ABCDEFGHIJKLM";
    a[10] = 1750000123.0;
    m_reader.processLine(m_reader.replies.liveArray(json(a).dump()));
    EXPECT_TRUE(m_reader.liveRecords.empty());
    EXPECT_DOUBLE_EQ(m_reader.dataTime.load(), 1750000123.0);
}

TEST_F(LiveRecordLogTest, CollectsIdentitiesOnlyWhileCollecting)
{
    // While not collecting, a decoded aircraft adds nothing to the seen identities.
    m_reader.refPos = LatLon{kRefLat, kRefLon};
    m_reader.processLine(m_reader.replies.liveArray(json(baseLiveArray()).dump()));
    EXPECT_TRUE(m_reader.seenIds.empty());

    m_reader.collecting.store(true);
    json noCallsign = baseLiveArray();
    // A second aircraft with no callsign adds its id but no callsign.
    noCallsign[0] = "3c6444";
    noCallsign[13] = "null";
    for (const json& a : {baseLiveArray(), noCallsign})
    {
        m_reader.processLine(m_reader.replies.liveArray(json(a).dump()));
    }
    // Taking the collected identities ends collecting and empties both seen sets.
    const CollectedIdentities taken = m_reader.takeCollected();
    EXPECT_FALSE(m_reader.collecting.load());
    EXPECT_EQ(taken.callsigns, (std::unordered_set<std::string>{"DLH123"}));
    EXPECT_EQ(taken.ids, (std::unordered_set<std::uint32_t>{0x4ca7b2u, 0x3c6444u}));
    EXPECT_TRUE(m_reader.seenCallsigns.empty());
    EXPECT_TRUE(m_reader.seenIds.empty());
}

} // namespace
} // namespace ovr::test
