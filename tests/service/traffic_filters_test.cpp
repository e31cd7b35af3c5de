// The altitude, callsign and aircraft-type filters of the live records.
#include "airports/airport_list.h"
#include "core/parameters.h"
#include "core/status_line.h"
#include "service/traffic_filters.h"
#include "service/traffic_filters_detail.h"
#include "service/traffic_reader.h"
#include "service_test_support.h"
#include "simlink/object_events.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace ovr::test
{
namespace
{

using nlohmann::json;

// Read as the reader reads a reply's array; lives until the next call.
const LiveArray& arrayWith(std::size_t position, json value)
{
    // Kept static because the returned reference points into this reader; a local one would be
    // gone on return, and the next call reuses it.
    static ReplyReader replies;
    json a = json::array();
    // Forty-eight nulls give every position a filter may read; only the one at position differs,
    // so arrayWith(4, 3000) yields a reply with 3000 at index 4 and null everywhere else.
    for (int i = 0; i < 48; ++i)
    {
        a.push_back(nullptr);
    }
    a[position] = std::move(value);
    return replies.liveArray(a.dump());
}

struct AltitudeCase
{
    const char* name;
    std::int32_t qnh;
    json reported; // position 4
    double groundSpeed;
    // Copied into the reader; the rows show a ground band above it that narrows as speed rises: 70
    // ft above 50 counts as ground at 75 kt but not at 100 kt, 42 ft counts at 120 kt and 108 ft
    // at 43 kt.
    std::optional<double> parkElevation;
    std::optional<float> parkAirportAltitude; // a park airport exists
    // With airborneOnly a record must be more than 150 ft above the park airport's elevation, or
    // above 0 without one: 1650 over 1500 is refused, 1651 accepted.
    bool airborneOnly;
    bool accepted;
    // The record's altitude after the call, checked even when the record is refused; 0 means on
    // the ground.
    double altitude;
};

const AltitudeCase kAltitudeCases[] = {
    {"qnh_above_standard_raises", 1023, 3000, 250.0, {}, {}, false, true, 3263.25},
    {"negative_result_becomes_ground", 1003, 100, 250.0, {}, {}, false, true, 0.0},
    {"standard_qnh_lowers_by_6_75", 1013, 5000, 250.0, {}, {}, false, true, 4993.25},
    {"reported_zero_is_ground", 1013, 0, 250.0, {}, {}, false, true, 0.0},
    {"text_reads_as_ground", 1013, "3000", 250.0, {}, {}, false, true, 0.0},
    {"band_84_not_for_100_kt", 1013, 126.75, 100.0, 50.0, {}, false, true, 120.0},
    {"band_84_for_75_kt", 1013, 126.75, 75.0, 50.0, {}, false, true, 0.0},
    {"band_42_for_120_kt", 1013, 98.75, 120.0, 50.0, {}, false, true, 0.0},
    {"band_108_for_43_kt", 1013, 164.75, 43.0, 50.0, {}, false, true, 0.0},
    {"below_park_elevation_is_ground", 1013, 40, 200.0, 50.0, {}, false, true, 0.0},
    {"no_band_above_14000", 1013, 14100, 200.0, 14000.0, {}, false, true, 14093.25},
    {"no_park_airport_no_band", 1013, 56.75, 100.0, {}, {}, false, true, 50.0},
    {"slow_rule_at_any_altitude", 1013, 30000, 35.0, {}, {}, false, true, 0.0},
    {"airborne_only_1650_over_1500_refused", 1013, 1656.75, 200.0, {}, 1500.0f, true, false, 1650.0},
    {"airborne_only_1651_over_1500_accepted", 1013, 1657.75, 200.0, {}, 1500.0f, true, true, 1651.0},
    {"airborne_only_without_park_airport_150", 1013, 156.75, 200.0, {}, {}, true, false, 150.0},
    {"airborne_only_without_park_airport_151", 1013, 157.75, 200.0, {}, {}, true, true, 151.0},
    {"airborne_only_refuses_ground", 1013, -20, 200.0, {}, {}, true, false, 0.0},
};

class AltitudeFilterTest : public testing::TestWithParam<AltitudeCase>
{
  protected:
    // Reset on both sides, because the park airport and AIRBORNE_ONLY that a row sets are service
    // state shared with every other test.
    void SetUp() override { resetServiceState(); }
    void TearDown() override { resetServiceState(); }
    LogCapture m_log;
};

TEST_P(AltitudeFilterTest, CorrectsAndDecides)
{
    const AltitudeCase& c = GetParam();
    TrafficReader reader;
    reader.readerQnh.store(c.qnh);
    reader.parkElevation = c.parkElevation;
    TrafficRecord record;
    // Only rows with a park elevation or a park-airport altitude get a park airport; the rest run
    // with none, which the no_park_airport and 150/151 ft rows rely on.
    if (c.parkAirportAltitude || c.parkElevation)
    {
        // The aircraft is at its park airport.
        Airport park = frankfurt();
        // Rows with only a park elevation keep the airport's own elevation; airborne-only rows put
        // their threshold height here instead.
        park.elevation = c.parkAirportAltitude.value_or(park.elevation);
        setParkAirport(park);
        // Putting the record on the airport's coordinates is what places it at its park airport.
        record.sample.latitude = park.latitude;
        record.sample.longitude = park.longitude;
    }
    // Set per row and undone by resetServiceState in TearDown, so one row's setting never reaches
    // the next.
    AIRBORNE_ONLY.current.store(c.airborneOnly);
    record.sample.groundSpeed = c.groundSpeed;
    // arrayWith's result is used at once, before another call could reuse its reader; the verdict
    // and the corrected altitude are checked separately.
    EXPECT_EQ(lf_checkAltitude(arrayWith(4, c.reported), record, reader), c.accepted);
    EXPECT_DOUBLE_EQ(record.sample.altitude, c.altitude);
}

INSTANTIATE_TEST_SUITE_P(Cases, AltitudeFilterTest, testing::ValuesIn(kAltitudeCases),
                         caseName<AltitudeCase>);

// Away from the park airport an aircraft rolls at its own field's height,
// and the service's ground flag, where it is sent, says it rolls: neither a
// fast taxi there nor a take-off roll is taken for flight.
struct FieldGroundCase
{
    const char* name;
    // nullptr means the flag is not sent; a flag of 1 puts the record on the ground 50 ft above
    // the near field at 130 kt, but not 2000 ft above it or at cruise.
    json onGroundFlag; // position 14
    double reported;   // position 4, at the standard pressure
    // 45 kt at the field's height counts as ground only with the field near; the same row without
    // it keeps 1400.
    double groundSpeed;
    bool nearField;  // an airport at 1,400 ft 2 NM off, not the park airport
    double altitude; // afterwards; 0 is on the ground
};

const FieldGroundCase kFieldGroundCases[] = {
    {"taxiing_fast_at_another_field", nullptr, 1406.75, 45.0, true, 0.0},
    {"ground_flag_in_the_take_off_roll", 1, 1456.75, 130.0, true, 0.0},
    {"no_ground_flag_in_the_climb", 0, 1456.75, 130.0, true, 1450.0},
    {"ground_flag_far_above_the_field_is_wrong", 1, 3406.75, 130.0, true, 3400.0},
    {"ground_flag_at_cruise_is_wrong", 1, 30006.75, 450.0, false, 30000.0},
    {"no_field_near_no_band", nullptr, 1406.75, 45.0, false, 1400.0},
};

class FieldGroundTest : public testing::TestWithParam<FieldGroundCase>
{
  protected:
    void SetUp() override { resetServiceState(); }
    void TearDown() override
    {
        // The test fills the global airport list, so it is emptied here and the field never
        // reaches the next case.
        g_airports.clear();
        resetServiceState();
    }
    LogCapture m_log;
};

TEST_P(FieldGroundTest, TheRecordIsOnTheGroundWhereItsFieldOrItsFlagSays)
{
    const FieldGroundCase& c = GetParam();
    // Frankfurt stays the park airport so the near field is always another airport, with
    // reader.parkElevation at 364.
    setParkAirport(frankfurt());
    if (c.nearField)
    {
        // One field at 1400 ft, latitude 49.8, longitude 8.64; after the 6.75 ft lowering the
        // reported heights sit 0, 50 or 2000 ft above it.
        g_airports = {Airport{IcaoCode("EDFE"), IataCode{}, 49.8, 8.64, 1400.0f, 0}};
    }
    TrafficReader reader;
    reader.readerQnh.store(1013);
    reader.parkElevation = 364.0;
    json a = json::array();
    for (int i = 0; i < 48; ++i)
    {
        a.push_back(nullptr);
    }
    a[4] = c.reported;
    a[14] = c.onGroundFlag;
    static ReplyReader replies;
    TrafficRecord record;
    // 2/60 of a degree of latitude north of the field is 2 NM, the distance the nearField comment
    // gives.
    record.sample.latitude = 49.8 + 2.0 / 60.0;
    record.sample.longitude = 8.64;
    record.sample.groundSpeed = c.groundSpeed;
    // Every row is accepted; only the resulting altitude tells the cases apart.
    EXPECT_TRUE(lf_checkAltitude(replies.liveArray(a.dump()), record, reader));
    EXPECT_DOUBLE_EQ(record.sample.altitude, c.altitude);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldGroundTest, testing::ValuesIn(kFieldGroundCases), caseName<FieldGroundCase>);

// A rotorcraft hovers and creeps: neither its speed nor a height near the
// field's puts it on the ground, only the feed's ground flag or a height at
// or below the park airport's.
struct RotorcraftAltitudeCase
{
    const char* name;
    // A7 marks the rotorcraft rows; the A3 row shows the same 10 kt at 800 ft sends an aeroplane
    // to the ground.
    const char* emitter;   // position 28
    json onGroundFlag;     // position 14
    double reported;       // position 4, at the standard pressure
    double groundSpeed;
    double altitude;       // afterwards; 0 is on the ground
};

const RotorcraftAltitudeCase kRotorcraftAltitudeCases[] = {
    {"hovering_300_ft_up", "A7", 0, 806.75, 0.0, 800.0},
    {"slowing_to_8_kt_far_up", "A7", 0, 1506.75, 8.0, 1500.0},
    {"hovering_low_over_the_field", "A7", 0, 526.75, 0.0, 520.0},
    {"ground_flag_set", "A7", 1, 526.75, 0.0, 0.0},
    {"at_the_field_elevation", "A7", 0, 506.75, 0.0, 0.0},
    {"no_ground_flag_sent", "A7", nullptr, 806.75, 10.0, 800.0},
    {"an_aeroplane_that_slow_is_on_the_ground", "A3", 0, 806.75, 10.0, 0.0},
};

class RotorcraftAltitudeTest : public testing::TestWithParam<RotorcraftAltitudeCase>
{
  protected:
    void SetUp() override { resetServiceState(); }
    void TearDown() override { resetServiceState(); }
    LogCapture m_log;
};

TEST_P(RotorcraftAltitudeTest, OnlyTheGroundFlagOrTheFieldPutsItOnTheGround)
{
    const RotorcraftAltitudeCase& c = GetParam();
    TrafficReader reader;
    reader.readerQnh.store(1013);
    // Reader and airport both stand at 500 ft, so 506.75 reported (500 after lowering) counts as
    // ground while 526.75 (520) does not.
    reader.parkElevation = 500.0;
    Airport park = frankfurt();
    park.elevation = 500.0f;
    setParkAirport(park);
    json a = json::array();
    for (int i = 0; i < 48; ++i)
    {
        a.push_back(nullptr);
    }
    a[4] = c.reported;
    a[14] = c.onGroundFlag;
    a[28] = c.emitter;
    static ReplyReader replies;
    TrafficRecord record;
    // The record sits on the park airport in every row, so only height, flag, speed and category
    // vary.
    record.sample.latitude = park.latitude;
    record.sample.longitude = park.longitude;
    record.sample.groundSpeed = c.groundSpeed;
    EXPECT_TRUE(lf_checkAltitude(replies.liveArray(a.dump()), record, reader));
    EXPECT_DOUBLE_EQ(record.sample.altitude, c.altitude);
}

INSTANTIATE_TEST_SUITE_P(Cases, RotorcraftAltitudeTest, testing::ValuesIn(kRotorcraftAltitudeCases),
                         caseName<RotorcraftAltitudeCase>);

struct CallsignCase
{
    const char* name;
    // The rows show that the text "null", any '@' and a non-text value all clear the callsign yet
    // still pass.
    json reported; // position 13
    bool accepted;
    // Expected record.callsign afterwards; it is set even on refusal.
    const char* callsign;
};

// "TEST" is refused only as exact upper-case text: "TEST1" and "test" pass.
const CallsignCase kCallsignCases[] = {
    {"plain", "DLH4AB", true, "DLH4AB"},
    {"null_is_empty", "null", true, ""},
    {"at_sign_is_empty", "DLH@4", true, ""},
    {"not_a_text_is_empty", 42, true, ""},
    {"test_refused", "TEST", false, "TEST"},
    {"test_with_digit_accepted", "TEST1", true, "TEST1"},
    {"lower_case_test_accepted", "test", true, "test"},
    {"test_transmitter_refused", "ERARMTR1", false, "ERARMTR1"},
    {"zeros_refused", "00000000", false, "00000000"},
};

class CallsignFilterTest : public testing::TestWithParam<CallsignCase>
{
  protected:
    void SetUp() override { resetServiceState(); }
    void TearDown() override { resetServiceState(); }
    LogCapture m_log;
};

TEST_P(CallsignFilterTest, CleansOrRefuses)
{
    const CallsignCase& c = GetParam();
    TrafficReader reader;
    TrafficRecord record;
    EXPECT_EQ(lf_checkCallsign(arrayWith(13, c.reported), record, reader), c.accepted);
    EXPECT_EQ(record.callsign, c.callsign);
}

INSTANTIATE_TEST_SUITE_P(Cases, CallsignFilterTest, testing::ValuesIn(kCallsignCases),
                         caseName<CallsignCase>);

class BlockedCallsignTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        resetServiceState();
        // The memory of reported blocks, the status line and the event list are cleared so the
        // first refusal in the test reports afresh.
        g_reportedBlockedCallsign.clear();
        gf_resetStatusLine();
        lf_takeEvents();
    }
    void TearDown() override
    {
        resetServiceState();
        g_reportedBlockedCallsign.clear();
        lf_takeEvents();
    }

    // Swaps the shared event list out under its mutex, returning what was posted since the last
    // call and leaving it empty.
    static std::vector<SimEvent> lf_takeEvents()
    {
        const std::scoped_lock lock(g_objectEventsMutex);
        return std::exchange(g_objectEvents, {});
    }

    // Runs the callsign filter on a record that carries only hexId, which the blocked event uses
    // as its key.
    bool offer(const char* callsign, std::uint32_t hexId)
    {
        TrafficRecord record;
        record.hexId = hexId;
        return lf_checkCallsign(arrayWith(13, callsign), record, m_reader);
    }

    LogCapture m_log;
    TrafficReader m_reader;
};

TEST_F(BlockedCallsignTest, FirstRecordReportsOnceAndANewBlockReArmsFirst)
{
    BLOCK_CALLSIGN.setValue("DLH4AB");
    // The first refused record posts one blocked event keyed by its hex ID with object ID 0, and
    // writes the status line and the log.
    EXPECT_FALSE(offer("DLH4AB", 0x3c6444));
    std::vector<SimEvent> events = lf_takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].objectId, 0u);
    EXPECT_EQ(events[0].key, 0x3c6444u);
    EXPECT_EQ(events[0].type, kSimEventBlockedCallsign);
    EXPECT_EQ(gf_statusTexts().status, "Live aircraft 'DLH4AB' blocked");
    EXPECT_TRUE(m_log.contains("Live aircraft 'DLH4AB' blocked"));

    // Clearing the status line lets the next check show that a repeated refusal writes nothing.
    gf_resetStatusLine();
    EXPECT_FALSE(offer("DLH4AB", 0x3c6444));
    EXPECT_TRUE(lf_takeEvents().empty());
    EXPECT_EQ(gf_statusTexts().status, "");
    // Another callsign still passes while DLH4AB is blocked.
    EXPECT_TRUE(offer("BAW12", 0x400001));

    // After the block changes, the first refusal of BAW12 posts nothing; only the second posts the
    // event and the status text.
    BLOCK_CALLSIGN.setValue("BAW12");
    EXPECT_FALSE(offer("BAW12", 0x400001));
    EXPECT_TRUE(lf_takeEvents().empty());
    EXPECT_FALSE(offer("BAW12", 0x400001));
    events = lf_takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, 0x400001u);
    EXPECT_EQ(gf_statusTexts().status, "Live aircraft 'BAW12' blocked");
}

struct TypeCase
{
    const char* type;
    const char* category;
    bool accepted;
};

// Categories B1 and C2 refuse a type, while A1, A7 or an empty one let it through: C172 passes
// with A1 and fails with B1; ground names, empty text and "null" always fail.
const TypeCase kTypeCases[] = {
    {"A320", "", true},  {"C172", "B1", false}, {"C172", "A1", true},  {"ZZZZZ", "", false},
    {"GND", "", false},  {"TWR", "", false},    {"GRND", "A3", false}, {"", "A3", false},
    {"null", "", false}, {"B738", "C2", false}, {"EC35", "A7", true},  {"BALL", "", false},
};

TEST(TypeFilterTest, RefusesWhatIsNoAircraft)
{
    for (const TypeCase& c : kTypeCases)
    {
        // The loop is not parameterised, so type and category go into each failure message to name
        // the row.
        EXPECT_EQ(gf_acceptType(c.type, c.category), c.accepted) << c.type << " / " << c.category;
    }
}

} // namespace
} // namespace ovr::test
