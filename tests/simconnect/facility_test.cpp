// Facility data for the second client: the airport, its taxi parkings and
// helipads as blocks laid out by the facility definition.
#include "sim_client.h"

#include "platform/simconnect/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace ovr::sim::test
{
namespace
{

// Checks facility data for one airport in a scenario, read as raw blocks whose layout follows the
// definition built from kEntries. The fixture adds every entry to definition kDefinition and
// drains the answers. Each test then requests data, advances the world and drains again. A request
// yields one airport block, one block for each taxi parking and each helipad (marked as list items
// of the airport), and an end message carrying the request id. Byte offsets are running sums of
// field sizes in entry order, so a refused entry leaves no slot and later fields move up.
constexpr DWORD kDefinition = 1001;
constexpr DWORD kRequest = 2001;

// The reader's definition, entry by entry.
constexpr const char* kEntries[] = {"OPEN AIRPORT",
                                    "LATITUDE",
                                    "LONGITUDE",
                                    "ALTITUDE",
                                    "NAME",
                                    "N_HELIPADS",
                                    "N_TAXI_PARKINGS",
                                    "OPEN TAXI_PARKING",
                                    "TYPE",
                                    "TAXI_POINT_TYPE",
                                    "NAME",
                                    "SUFFIX",
                                    "NUMBER",
                                    "ORIENTATION",
                                    "HEADING",
                                    "RADIUS",
                                    "BIAS_X",
                                    "BIAS_Z",
                                    "CLOSE TAXI_PARKING",
                                    "OPEN HELIPAD",
                                    "LATITUDE",
                                    "LONGITUDE",
                                    "ALTITUDE",
                                    "HEADING",
                                    "LENGTH",
                                    "WIDTH",
                                    "SURFACE",
                                    "TYPE",
                                    "CLOSE HELIPAD",
                                    "CLOSE AIRPORT"};

// The counts here set what the tests expect: N_HELIPADS 2, N_TAXI_PARKINGS 3, and seven messages
// for each request.
Scenario withFrankfurt()
{
    Scenario s;
    AirportFacility eddf;
    eddf.icao = "EDDF";
    eddf.name = "Frankfurt/Main International Airport"; // longer than the 32-byte field
    eddf.latDeg = 50.033333;
    eddf.lonDeg = 8.570556;
    eddf.altM = 111.9;
    // The third parking has small, distinct values, and the first test finds 13, 7, 5.0, 10.0 and
    // -20.0 at offsets 0, 16, 28, 32 and 36 of its block.
    eddf.parkings = {TaxiParking{9, 0, 12, 0, 26, 0, 150.0F, 24.0F, -89.7F, 1608.7F},
                     TaxiParking{10, 0, 13, 0, 26, 0, 205.0F, 36.0F, 310.3F, 1586.4F},
                     TaxiParking{13, 0, 1, 0, 7, 0, 0.0F, 5.0F, 10.0F, -20.0F}};
    // The last number of the first helipad, 2, comes back as TYPE at offset 40.
    eddf.helipads = {Helipad{50.04, 8.58, 111.0, 90.0F, 20.0F, 20.0F, 1, 2},
                     Helipad{50.05, 8.59, 111.0, 45.0F, 30.0F, 20.0F, 1, 3}};
    s.airports = {eddf};
    return s;
}

class Facility : public testing::Test
{
  protected:
    // Members initialise in declaration order, so the world exists before the client opens.
    // Draining after the adds leaves no pending messages when a test begins.
    Facility() : world(withFrankfurt()), reader("PARKING_DATA_RDR")
    {
        for (const char* entry : kEntries)
        {
            SimConnect_AddToFacilityDefinition(reader.h, kDefinition, entry);
        }
        reader.drain();
    }

    World world;
    Client reader;
};

TEST_F(Facility, AirportThenParkingsThenHelipadsThenTheEnd)
{
    // The ICAO is passed in lower case and still finds the airport stored as EDDF.
    ASSERT_EQ(SimConnect_RequestFacilityData(reader.h, kDefinition, kRequest, "eddf", ""), S_OK);
    world.advance(34);
    const auto got = reader.drain();
    // Seven messages: 1 airport, 3 parkings, 2 helipads and 1 end.
    ASSERT_EQ(got.size(), 1U + 3U + 2U + 1U);

    const auto& airport = got[0].as<SIMCONNECT_RECV_FACILITY_DATA>();
    ASSERT_EQ(got[0].id(), SIMCONNECT_RECV_ID_FACILITY_DATA);
    EXPECT_EQ(airport.UserRequestId, kRequest);
    EXPECT_EQ(airport.Type, SIMCONNECT_FACILITY_DATA_AIRPORT);
    EXPECT_FALSE(airport.IsListItem);
    // 64 bytes: three doubles (24), the 32-byte NAME (up to 56) and two int32 counts (up to 64).
    EXPECT_EQ(got[0].dataSize<SIMCONNECT_RECV_FACILITY_DATA>(), 64U);
    const std::byte* a = got[0].data<SIMCONNECT_RECV_FACILITY_DATA>();
    EXPECT_DOUBLE_EQ(got[0].read<double>(a, 0), 50.033333);
    EXPECT_DOUBLE_EQ(got[0].read<double>(a, 8), 8.570556);
    EXPECT_DOUBLE_EQ(got[0].read<double>(a, 16), 111.9);
    // NAME starts at offset 24 and may have no terminator at full length, so strnlen caps the read
    // at 32. The expected text is the first 31 characters, which leaves room for the terminator.
    const auto* name = reinterpret_cast<const char*>(a + 24);
    EXPECT_EQ(std::string(name, strnlen(name, 32)),
              std::string("Frankfurt/Main International Airport").substr(0, 31));
    // N_HELIPADS comes before N_TAXI_PARKINGS in kEntries, so 2 helipads are read at 56 and 3
    // parkings at 60.
    EXPECT_EQ(got[0].read<std::int32_t>(a, 56), 2);
    EXPECT_EQ(got[0].read<std::int32_t>(a, 60), 3);

    for (DWORD i = 0; i < 3; ++i)
    {
        const Received& r = got[1 + i];
        const auto& p = r.as<SIMCONNECT_RECV_FACILITY_DATA>();
        EXPECT_EQ(p.Type, SIMCONNECT_FACILITY_DATA_TAXI_PARKING);
        EXPECT_TRUE(p.IsListItem);
        EXPECT_EQ(p.ItemIndex, i);
        EXPECT_EQ(p.ListSize, 3U);
        // Every list item carries the airport's UniqueRequestId as its parent, which is how items
        // are grouped under the block they belong to.
        EXPECT_EQ(p.ParentUniqueRequestId, airport.UniqueRequestId);
        // 40 bytes: ten 4-byte fields from TYPE to BIAS_Z.
        EXPECT_EQ(r.dataSize<SIMCONNECT_RECV_FACILITY_DATA>(), 40U);
    }
    // got[3] is the third parking (ItemIndex 2). Its offsets are TYPE 0, TAXI_POINT_TYPE 4, NAME
    // 8, SUFFIX 12, NUMBER 16, ORIENTATION 20, HEADING 24, RADIUS 28, BIAS_X 32 and BIAS_Z 36.
    const std::byte* p = got[3].data<SIMCONNECT_RECV_FACILITY_DATA>();
    EXPECT_EQ(got[3].read<std::int32_t>(p, 0), 13) << "TYPE";
    EXPECT_EQ(got[3].read<std::uint32_t>(p, 16), 7U) << "NUMBER";
    EXPECT_FLOAT_EQ(got[3].read<float>(p, 28), 5.0F) << "RADIUS";
    EXPECT_FLOAT_EQ(got[3].read<float>(p, 32), 10.0F) << "BIAS_X";
    EXPECT_FLOAT_EQ(got[3].read<float>(p, 36), -20.0F) << "BIAS_Z";
    EXPECT_FLOAT_EQ(got[1].read<float>(got[1].data<SIMCONNECT_RECV_FACILITY_DATA>(), 24), 150.0F)
        << "HEADING";

    const std::byte* h = got[4].data<SIMCONNECT_RECV_FACILITY_DATA>();
    EXPECT_EQ(got[4].as<SIMCONNECT_RECV_FACILITY_DATA>().Type, SIMCONNECT_FACILITY_DATA_HELIPAD);
    // 44 bytes: three doubles (24), then HEADING, LENGTH, WIDTH and SURFACE at 4 bytes each (up to
    // 40), then TYPE at 40.
    EXPECT_EQ(got[4].dataSize<SIMCONNECT_RECV_FACILITY_DATA>(), 44U);
    EXPECT_DOUBLE_EQ(got[4].read<double>(h, 0), 50.04);
    EXPECT_DOUBLE_EQ(got[4].read<double>(h, 8), 8.58);
    EXPECT_FLOAT_EQ(got[4].read<float>(h, 24), 90.0F) << "HEADING";
    EXPECT_FLOAT_EQ(got[4].read<float>(h, 32), 20.0F) << "WIDTH";
    EXPECT_EQ(got[4].read<std::int32_t>(h, 40), 2) << "TYPE";

    // The helipads fill got[4] and got[5], so the end message is the seventh.
    ASSERT_EQ(got[6].id(), SIMCONNECT_RECV_ID_FACILITY_DATA_END);
    EXPECT_EQ(got[6].as<SIMCONNECT_RECV_FACILITY_DATA_END>().RequestId, kRequest);
}

TEST_F(Facility, AnUnknownAirportIsAnExceptionWithThePacketOfTheRequest)
{
    // The call's own result is not checked, because the failure arrives later as a message.
    SimConnect_RequestFacilityData(reader.h, kDefinition, kRequest, "ZZZZ", "");
    // Read right after the request so it holds that call's packet, which the exception must echo
    // in dwSendID.
    const DWORD packet = reader.lastPacket();
    world.advance(34);
    const auto got = reader.drain();
    ASSERT_EQ(got.size(), 1U);
    ASSERT_EQ(got[0].id(), SIMCONNECT_RECV_ID_EXCEPTION);
    EXPECT_EQ(got[0].as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, packet);
}

TEST_F(Facility, EntriesOutOfPlaceAreRefused)
{
    // Each entry is refused for its own reason: a field with no block open, a helipad with no
    // airport open, a close with nothing open, a block kind and a name that the definition does
    // not accept.
    for (const char* entry : {"NUMBER", "OPEN HELIPAD", "CLOSE AIRPORT", "OPEN RUNWAY", "WINGSPAN"})
    {
        // A fresh definition id, so the fixture's definition 1001 is left untouched.
        SimConnect_AddToFacilityDefinition(reader.h, 1002, entry);
    }
    const auto refused = reader.drain(SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_EQ(refused.size(), 5U);
    for (const Received& r : refused)
    {
        EXPECT_EQ(r.as<SIMCONNECT_RECV_EXCEPTION>().dwException, SIMCONNECT_EXCEPTION_DATA_ERROR)
            << "as the SDK answers an invalid field name";
    }
    // Definition 1003 never received an entry, so requesting it gives exactly one exception.
    SimConnect_RequestFacilityData(reader.h, 1003, kRequest, "EDDF", "");
    EXPECT_EQ(reader.drain(SIMCONNECT_RECV_ID_EXCEPTION).size(), 1U) << "no such definition";
}

TEST_F(Facility, OnlyTheBlocksTheDefinitionOpens)
{
    for (const char* entry : {"OPEN AIRPORT", "NAME", "CLOSE AIRPORT"})
    {
        SimConnect_AddToFacilityDefinition(reader.h, 1004, entry);
    }
    // Same airport, but definition 1004 opens no parking or helipad block, so no list items
    // follow.
    SimConnect_RequestFacilityData(reader.h, 1004, 2002, "EDDF", "");
    world.advance(34);
    const auto got = reader.drain();
    ASSERT_EQ(got.size(), 2U);
    // 32 bytes: the NAME field alone.
    EXPECT_EQ(got[0].dataSize<SIMCONNECT_RECV_FACILITY_DATA>(), 32U);
    EXPECT_EQ(got[1].id(), SIMCONNECT_RECV_ID_FACILITY_DATA_END);
}

// A simulator version that does not know a field refuses it as it refuses a
// misspelt one, with the call's packet, and sends its blocks without it.
TEST(FacilityFields, AFieldTheSimulatorDoesNotKnowIsRefusedAndLeftOut)
{
    Scenario s = withFrankfurt();
    // SUFFIX is the only unknown field, so exactly one of the thirty entries should be refused.
    s.unknownFacilityFields = {"SUFFIX"};
    World world(s);
    // Built by hand rather than through the fixture, because the world must know the unknown
    // fields before the definition is added.
    Client reader("PARKING_DATA_RDR");
    DWORD suffixPacket = 0;
    for (const char* entry : kEntries)
    {
        SimConnect_AddToFacilityDefinition(reader.h, kDefinition, entry);
        if (std::string_view(entry) == "SUFFIX")
        {
            // lastPacket is read right after the SUFFIX add, so it holds that call's packet alone.
            suffixPacket = reader.lastPacket();
        }
    }
    const auto refused = reader.drain(SIMCONNECT_RECV_ID_EXCEPTION);
    ASSERT_EQ(refused.size(), 1U);
    EXPECT_EQ(refused[0].as<SIMCONNECT_RECV_EXCEPTION>().dwException, SIMCONNECT_EXCEPTION_DATA_ERROR);
    EXPECT_EQ(refused[0].as<SIMCONNECT_RECV_EXCEPTION>().dwSendID, suffixPacket);

    SimConnect_RequestFacilityData(reader.h, kDefinition, kRequest, "EDDF", "");
    world.advance(34);
    const auto got = reader.drain();
    ASSERT_EQ(got.size(), 1U + 3U + 2U + 1U);
    // 40 - 4 = 36. The refused SUFFIX leaves no slot, so NUMBER moves from offset 16 to offset 12.
    EXPECT_EQ(got[1].dataSize<SIMCONNECT_RECV_FACILITY_DATA>(), 36U) << "a parking without its SUFFIX";
    EXPECT_EQ(got[1].read<std::uint32_t>(got[1].data<SIMCONNECT_RECV_FACILITY_DATA>(), 12), 26U)
        << "NUMBER where SUFFIX was";
}

} // namespace
} // namespace ovr::sim::test
