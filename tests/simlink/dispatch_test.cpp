// The dispatch procedure: the simulator's exceptions, records of every kind
// read only within their bounds, and a handler's exception carried out of the
// dispatch call.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/user_error.h"
#include "link_fixture.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_detail.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"

namespace ovr::test
{
namespace
{

// One simulator exception code and the log line its kind must produce; the label names the
// generated test case.
struct ExceptionCase
{
    const char* label;
    DWORD exception;
    const char* line;
};

class SimulatorException : public LinkTest, public ::testing::WithParamInterface<ExceptionCase>
{
};

// Each code is raised against the client after connect and handled by one step. Its line must
// appear once, and none of these kinds sets g_stop.
TEST_P(SimulatorException, IsLoggedAsItsKindSays)
{
    startWorld();
    connect();
    world().raiseException(GetParam().exception, 0, 2, "Vora");
    step();
    EXPECT_EQ(logCount(GetParam().line), 1);
    EXPECT_EQ(g_stop.load(), 0);
}

// The Other case checks the fallback form, which prints the code's own number.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SimulatorException,
    ::testing::Values(ExceptionCase{"TooManyObjects", 11, "SimConnect: too many objects (max 1000)"},
                      ExceptionCase{"InvalidDataSize", 19, "SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE"},
                      ExceptionCase{"FlightPlan", 23, "==> SimConnect exception: load flight plan failed"},
                      ExceptionCase{"InvalidForType", 24,
                                    "SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE"},
                      ExceptionCase{"Other", 31, "==> SIMCONNECT_EXCEPTION #31"}),
    caseLabel<ExceptionCase>);

// Builds raw SimConnect records in memory and hands them straight to lf_simDispatch, with no world
// or connection, so bounds checks on short or oddly filled records can be driven byte by byte.
class Dispatch : public LinkTest
{
  protected:
    // A record of `size` bytes of zeros with its header filled in.
    static std::vector<std::uint64_t> record(DWORD id, DWORD size)
    {
        // Storage in 64-bit words keeps the record 8-byte aligned for the casts and rounds it up
        // to whole words, with zeros past dwSize; for example, 20 bytes take 3 words, or 24 bytes.
        std::vector<std::uint64_t> storage((size + 7) / 8, 0);
        auto* r = reinterpret_cast<SIMCONNECT_RECV*>(storage.data());
        r->dwSize = size;
        r->dwVersion = 6;
        r->dwID = id;
        return storage;
    }

    static void dispatch(std::vector<std::uint64_t>& storage)
    {
        // The record's own dwSize is passed as the received length, so a record built short is
        // also delivered short.
        auto* r = reinterpret_cast<SIMCONNECT_RECV*>(storage.data());
        lf_simDispatch(r, r->dwSize, nullptr);
    }

    // A data record of the request with the bytes as its block.
    static std::vector<std::uint64_t> data(DWORD id, DWORD request, DWORD object, const std::string& block)
    {
        // kAt is the offset of dwData, the last DWORD of the struct, where the data block starts.
        // The record's size is kAt plus the block length, so a 52-byte block gives a dwSize of kAt
        // + 52.
        constexpr DWORD kAt = sizeof(SIMCONNECT_RECV_SIMOBJECT_DATA) - sizeof(DWORD);
        std::vector<std::uint64_t> storage = record(id, kAt + static_cast<DWORD>(block.size()));
        auto* d = reinterpret_cast<SIMCONNECT_RECV_SIMOBJECT_DATA*>(storage.data());
        d->dwRequestID = request;
        d->dwObjectID = object;
        std::memcpy(reinterpret_cast<char*>(storage.data()) + kAt, block.data(), block.size());
        return storage;
    }
};

// The same exception is raised three times. It is silent before userTick makes the user's position
// known, logged once after that, and silent again once g_stop is set, so the count stays 1.
// logCount matches fragments, so the first and last checks would also catch the '==>' form.
TEST_F(Dispatch, UnrecognisedIdsAreReportedOnlyWhileTheUserIsKnownAndNoStopRuns)
{
    startWorld();
    connect();
    world().raiseException(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 0, 2, "Vora");
    step();
    EXPECT_EQ(logCount("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID"), 0) << "before the user's position is known";

    userTick();
    world().raiseException(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 0, 2, "Vora");
    step();
    EXPECT_EQ(logCount("==> SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID"), 1);

    g_stop.store(1);
    world().raiseException(SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 0, 2, "Vora");
    step();
    EXPECT_EQ(logCount("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID"), 1);
}

// A version mismatch is the user's to solve: it leaves the dispatch call as
// error 95, and what the same call still held is not acted on.
TEST_F(Dispatch, AProgramExceptionLeavesTheCallAndSkipsTheRest)
{
    startWorld();
    connect();
    // The flight load is queued behind the exception, so both arrive in the one gf_dispatchPending
    // call.
    world().raiseException(SIMCONNECT_EXCEPTION_VERSION_MISMATCH, 0, 7, "Vora");
    world().loadFlight();
    world().advance(kFrameMs);
    try
    {
        // The user error leaves gf_dispatchPending itself, which is unlike a direct lf_simDispatch
        // call, where it is kept for lf_takeDispatchError.
        gf_dispatchPending(h);
        FAIL() << "no exception";
    }
    catch (const UserErrorException& e)
    {
        EXPECT_STREQ(e.what(), "95: SimConnect Version Mismatch, dwIndex: 7");
    }
    EXPECT_EQ(g_stop.load(), 0) << "the flight load after it was not handled";
    EXPECT_EQ(gf_dispatchPending(h), S_OK) << "the next call starts clean";
}

TEST_F(Dispatch, TheThreadShowsAVersionMismatchAndEnds)
{
    startWorld();
    ClientThread client;
    // The test waits until SimClient is running before raising, so the exception arrives through
    // the thread's own dispatch loop.
    ASSERT_TRUE(waitUntil([] { return g_simRunning.load() == 1; }));
    world().raiseException(SIMCONNECT_EXCEPTION_VERSION_MISMATCH, 0, 7, "Vora");
    ASSERT_TRUE(waitUntil([&] { return client.ended(); }));
    // The thread turns the exception into the status error text, a stop with kExitSystemError, and
    // exactly one closing line.
    EXPECT_EQ(gf_statusTexts().error, "95: SimConnect Version Mismatch, dwIndex: 7");
    EXPECT_EQ(g_stop.load(), 1);
    EXPECT_EQ(g_exitReason.load(), kExitSystemError);
    EXPECT_EQ(logCount("SimConnect closed ok"), 1);
}

TEST_F(Dispatch, ShortRecordsAreDropped)
{
    // 16 bytes cover the header but not a whole exception record, so the record is dropped by
    // size.
    std::vector<std::uint64_t> exception = record(SIMCONNECT_RECV_ID_EXCEPTION, 16);
    dispatch(exception);
    EXPECT_EQ(logCount("! SimConnect record 1 of 16 bytes is too short, dropped"), 1);

    // 20 bytes fall short of the data header up to dwData.
    std::vector<std::uint64_t> header = record(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, 20);
    dispatch(header);
    EXPECT_EQ(logCount("! SimConnect data record of 20 bytes has no header, dropped"), 1);

    // The header is complete, but the block is 52 bytes where the user-state request needs 104.
    // Nothing is stored: the latitude stays 0, and the record's object 1 does not replace
    // g_userObjectId.
    std::vector<std::uint64_t> state =
        data(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, kReqUserState, 1, std::string(52, 'x'));
    dispatch(state);
    EXPECT_EQ(logCount("==> SimConnect data of request 109 dropped: 52 bytes instead of 104"), 1);
    EXPECT_EQ(g_userState.latitude, 0.0);
    EXPECT_EQ(g_userObjectId.load(), 2U);

    // A nearby record with 40 of its 56 bytes yields no event.
    std::vector<std::uint64_t> nearby =
        data(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE, kReqNearby, 9, std::string(40, 'x'));
    dispatch(nearby);
    EXPECT_EQ(logCount("==> SimConnect data of request 101 dropped: 40 bytes instead of 56"), 1);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(Dispatch, TextsAreReadWithinTheirFields)
{
    // An application name that fills its field without a NUL.
    std::vector<std::uint64_t> open = record(SIMCONNECT_RECV_ID_OPEN, sizeof(SIMCONNECT_RECV_OPEN));
    // The name fills its whole field with no NUL, and the field after it is filled with nonzero
    // bytes. A read past the name would therefore lengthen the text in the message beyond 256
    // characters.
    auto* o = reinterpret_cast<SIMCONNECT_RECV_OPEN*>(open.data());
    std::memset(o->szApplicationName, 'A', sizeof(o->szApplicationName));
    o->dwApplicationVersionMajor = 0x42424242;
    dispatch(open);
    // lf_simDispatch returns normally; the exception raised for the name is kept and taken here.
    const std::exception_ptr error = lf_takeDispatchError();
    ASSERT_TRUE(error);
    try
    {
        std::rethrow_exception(error);
    }
    catch (const UserErrorException& e)
    {
        EXPECT_EQ(std::string(e.what()),
                  "77: '" + std::string(256, 'A') + "' not being MSFS 2020 or MSFS 2024 connects ... ?");
    }

    // An ATC ID of 32 characters with more text behind it in the record.
    g_userObjectId.store(1);
    // The user is object 1, object 9 awaits its report, and a pending create's callsign is 32 'X',
    // so a correct read of the id matches that create.
    g_newObjectIds.push_back(9);
    g_pendingCreates.push_back({5, 0x3C0001, std::string(32, 'X')});
    // The block holds 24 zero bytes, then the 32-byte ATC id in bytes 24 to 55, then 8 'Y' bytes
    // beyond the 56 a nearby record needs. The key comes back only if the id is read as exactly
    // the 32 'X'.
    std::string block(56 + 8, 'Y');
    std::memset(block.data(), 0, 24);
    std::memset(block.data() + 24, 'X', 32);
    std::vector<std::uint64_t> nearby = data(SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE, kReqNearby, 9, block);
    dispatch(nearby);
    const std::vector<SimEvent> events = takeEvents();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].key, 0x3C0001U);

    // A title that runs to the end of its record.
    std::vector<std::uint64_t> title = data(SIMCONNECT_RECV_ID_SIMOBJECT_DATA, kReqUserTitle, 1, "Cessna");
    // "Cessna" has no terminator and ends with the record, yet it is read as six characters.
    dispatch(title);
    EXPECT_EQ(g_userTitle, "Cessna");
}

TEST_F(Dispatch, OtherRecordsAreIgnoredOrNamed)
{
    // These ids are passed over without a log line, as is a null record of length 0. Only id 99 is
    // named, so the log holds exactly one line.
    for (const DWORD ignored : {12U, 16U, 27U})
    {
        std::vector<std::uint64_t> r = record(ignored, 24);
        dispatch(r);
    }
    std::vector<std::uint64_t> unknown = record(99, 12);
    dispatch(unknown);
    lf_simDispatch(nullptr, 0, nullptr);
    EXPECT_EQ(logLines(), std::vector<std::string>{"! Unknown Dispatch dwID 99"});
}

} // namespace
} // namespace ovr::test
