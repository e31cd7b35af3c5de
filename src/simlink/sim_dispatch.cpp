// The dispatch procedure: every record the simulator sends on the "Vora"
// connection, by kind, on the SimClient thread.
#include <cctype>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "core/globals.h"
#include "core/log.h"
#include "core/received_record.h"
#include "core/status_line.h"
#include "core/stop_request.h"
#include "core/user_error.h"
#include "core/window_repaint.h"
#include "simlink/sim_client.h"
#include "simlink/sim_ids.h"
#include "simlink/sim_link_detail.h"
#include "simlink/sim_panel_fields.h"
#include "simlink/user_aircraft.h"

namespace ovr
{

namespace
{

// A handler's exception, kept until SimConnect_CallDispatch has returned: it
// must not unwind through the simulator's library. SimClient thread only.
std::exception_ptr g_dispatchError;

// The running simulator's application names.
constexpr std::string_view kMsfs2020Name = "KittyHawk";
constexpr std::string_view kMsfs2024Name = "SunRise";

// User error codes for UserErrorException: one for the simulator that is not the configured one,
// one for an application name that is neither simulator, and one for a SimConnect version
// mismatch.
constexpr std::int32_t kErrorOtherSimulator = 2024;
constexpr std::int32_t kErrorUnknownSimulator = 77;
constexpr std::int32_t kErrorVersionMismatch = 95;

// Shared by the FlightLoaded event and the new-file record. The session stops with kExitNewFlight
// after kDelayNewFlight, the same stop the teleport check in user_aircraft.cpp requests.
void lf_requestNewFlightStop()
{
    gf_requestStop(kExitNewFlight, kDelayNewFlight);
}

// Letters, digits and white space of 7-bit ASCII only.
std::string lf_filterName(std::string_view name)
{
    // The cast to unsigned char and the 0x80 test keep isalnum and isspace away from negative and
    // locale-dependent values. Punctuation is dropped too, so "Kitty-Hawk" would become
    // "KittyHawk" and match.
    std::string kept;
    for (const char c : name)
    {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && (std::isalnum(u) != 0 || std::isspace(u) != 0))
        {
            kept.push_back(c);
        }
    }
    return kept;
}

void lf_onOpen(const SIMCONNECT_RECV_OPEN& open)
{
    const std::string raw = gf_fieldText(open.szApplicationName, sizeof(open.szApplicationName));
    // An empty name is logged and the record ignored: the connected indicator stays off and no
    // simulator check is made.
    if (raw.empty())
    {
        gf_log("! Simulator name empty?");
        return;
    }
    // The indicator goes on before the name is checked, so a wrong simulator is shown as connected
    // until the exception thrown below leaves through gf_dispatchPending.
    g_simConnectedShown.exchange(1);
    gf_repaintMainWindow();

    const std::string name = lf_filterName(raw);
    // The configured version decides. Meeting the other simulator throws kErrorOtherSimulator, and
    // lf_simDispatch keeps that exception instead of letting it unwind.
    const bool configured2020 = g_simIs2020.load() != 0;
    std::string shown;
    if (name == kMsfs2020Name)
    {
        if (!configured2020)
        {
            throw UserErrorException(kErrorOtherSimulator, "");
        }
        shown = "MSFS 2020";
    }
    else if (name == kMsfs2024Name)
    {
        if (configured2020)
        {
            throw UserErrorException(kErrorOtherSimulator, "");
        }
        shown = "MSFS 2024";
    }
    else
    {
        // Any other application name ends the session, and the filtered name is quoted in the
        // message.
        throw UserErrorException(kErrorUnknownSimulator,
                                 fmt::format("'{}' not being MSFS 2020 or MSFS 2024 connects ... ?", name));
    }

    std::string text =
        fmt::format("{} ({}.{}.{}.{})", shown, open.dwApplicationVersionMajor, open.dwApplicationVersionMinor,
                    open.dwApplicationBuildMajor, open.dwApplicationBuildMinor);
    gf_log(fmt::format("{} connected", text));
    gf_setSimulatorText(std::move(text));
    gf_repaintMainWindow();
    gf_clearStatus();
}

void lf_onException(const SIMCONNECT_RECV_EXCEPTION& e)
{
    switch (e.dwException)
    {
    case SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID:
        // Before the user aircraft is known, and while closing down, these
        // are the expected echo of objects that are already gone.
        if (gf_positionKnown(g_userState.latitude, g_userState.longitude) && !gf_isQuiet())
        {
            gf_logWarning("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID");
        }
        break;
    // This exception ends the connection: the throw is stored and rethrown on the SimClient thread
    // after the dispatch call returns.
    case SIMCONNECT_EXCEPTION_VERSION_MISMATCH:
        throw UserErrorException(kErrorVersionMismatch,
                                 fmt::format("SimConnect Version Mismatch, dwIndex: {}", e.dwIndex));
    case SIMCONNECT_EXCEPTION_TOO_MANY_OBJECTS:
        gf_setStatus("SimConnect: too many objects (max 1000)", true);
        break;
    case SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE:
        gf_log("SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE");
        break;
    // The queues' side matches the failure by dwSendID, the library's number of the sent packet
    // that failed.
    case SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED:
        gf_onCreateFailed(e.dwSendID);
        break;
    case SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED:
        gf_logWarning("SimConnect exception: load flight plan failed");
        break;
    case SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE:
        gf_log("SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE");
        break;
    // Any other exception is only logged with its number; the session goes on.
    default:
        gf_logWarning(fmt::format("SIMCONNECT_EXCEPTION #{}", e.dwException));
        break;
    }
}

// Only 1 counts as running. Any other value, for example 0, clears both g_simRunning and
// g_simRunningShown, and the window is repainted either way.
void lf_setSimRunning(DWORD state)
{
    const std::uint8_t running = state == 1 ? 1 : 0;
    g_simRunning.exchange(running);
    g_simRunningShown.exchange(running);
    gf_repaintMainWindow();
}

// This is the answer to the "Sim" state request made in lf_setupSimConnect; replies to other
// request ids are ignored.
void lf_onSystemState(const SIMCONNECT_RECV_SYSTEM_STATE& s)
{
    if (s.dwRequestID == kReqSimState)
    {
        lf_setSimRunning(s.dwInteger);
    }
}

void lf_onEvent(const SIMCONNECT_RECV_EVENT& e)
{
    if (e.uEventID == kEventSim)
    {
        lf_setSimRunning(e.dwData);
    }
    else if (e.uEventID == kEventFlightLoaded)
    {
        // The user's stand is checked before the stop is requested.
        gf_log("SimConnect: flight loaded event");
        gf_checkUserStand();
        lf_requestNewFlightStop();
    }
}

void lf_onQuit()
{
    // The simulator is gone: the session ends with "SIM WAS CLOSED" instead
    // of waiting for a simulation that cannot run again.
    g_simRunning.exchange(0);
    // false marks this as no version switch.
    gf_simDisconnect(false);
}

void lf_onFileName()
{
    gf_logWarning("SimConnect: New file event");
    gf_checkUserStand();
    lf_requestNewFlightStop();
}

// gf_recordAs gives null when size is too small for Rec. Such a record is logged with its id and
// byte count, and the handler is not called.
template <class Rec, class Handler>
void lf_handle(const SIMCONNECT_RECV& record, DWORD size, Handler&& handler)
{
    if (const Rec* rec = gf_recordAs<Rec>(record, size))
    {
        handler(*rec);
    }
    else
    {
        gf_log(fmt::format("! SimConnect record {} of {} bytes is too short, dropped", record.dwID,
                           gf_recordBytes(record, size)));
    }
}

// Works like lf_handle for the two object-data kinds, which are parsed into an ObjectData first.
// No value means the record has no readable header.
void lf_handleData(const SIMCONNECT_RECV& record, DWORD size, void (*handler)(const ObjectData&))
{
    if (const std::optional<ObjectData> data = gf_objectData(record, size))
    {
        handler(*data);
    }
    else
    {
        gf_log(fmt::format("! SimConnect data record of {} bytes has no header, dropped",
                           gf_recordBytes(record, size)));
    }
}

void lf_dispatchRecord(const SIMCONNECT_RECV& record, DWORD size)
{
    // QUIT, FILENAME and FRAME are acted on without reading their fields, so they get no size
    // check. CLIENT_DATA and EVENT_EX1 are received and ignored, and any other id is logged.
    switch (record.dwID)
    {
    case SIMCONNECT_RECV_ID_EXCEPTION:
        lf_handle<SIMCONNECT_RECV_EXCEPTION>(record, size, lf_onException);
        break;
    case SIMCONNECT_RECV_ID_OPEN:
        lf_handle<SIMCONNECT_RECV_OPEN>(record, size, lf_onOpen);
        break;
    case SIMCONNECT_RECV_ID_QUIT:
        lf_onQuit();
        break;
    case SIMCONNECT_RECV_ID_EVENT:
        lf_handle<SIMCONNECT_RECV_EVENT>(record, size, lf_onEvent);
        break;
    case SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE:
        lf_handle<SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE>(record, size, lf_onObjectAddRemove);
        break;
    case SIMCONNECT_RECV_ID_EVENT_FILENAME:
        lf_onFileName();
        break;
    case SIMCONNECT_RECV_ID_EVENT_FRAME:
        lf_onFrame();
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
        lf_handleData(record, size, lf_onSimObjectData);
        break;
    case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE:
        lf_handleData(record, size, lf_onSimObjectDataByType);
        break;
    case SIMCONNECT_RECV_ID_SYSTEM_STATE:
        lf_handle<SIMCONNECT_RECV_SYSTEM_STATE>(record, size, lf_onSystemState);
        break;
    case SIMCONNECT_RECV_ID_ASSIGNED_OBJECT_ID:
        lf_handle<SIMCONNECT_RECV_ASSIGNED_OBJECT_ID>(record, size, gf_onAssignedObjectId);
        break;
    case SIMCONNECT_RECV_ID_CLIENT_DATA:
    case SIMCONNECT_RECV_ID_EVENT_EX1:
        break;
    default:
        gf_log(fmt::format("! Unknown Dispatch dwID {}", record.dwID));
        break;
    }
}

} // namespace

void lf_simDispatch(SIMCONNECT_RECV* data, DWORD size, void* /*context*/)
{
    // After a handler threw, the connection is about to end: what follows in
    // the same call is not acted on, as if the throw had left the call.
    if (data == nullptr || g_dispatchError)
    {
        return;
    }
    // Every exception type is caught here, not only UserErrorException, because nothing may unwind
    // into SimConnect_CallDispatch.
    try
    {
        lf_dispatchRecord(*data, size);
    }
    catch (...)
    {
        g_dispatchError = std::current_exception();
    }
}

std::exception_ptr lf_takeDispatchError()
{
    // Taking the exception clears the slot, so the next dispatch call acts on records again.
    return std::exchange(g_dispatchError, nullptr);
}

HRESULT gf_dispatchPending(HANDLE h)
{
    HRESULT result = S_FALSE;
    {
        // try_to_lock means that while a request thread holds the mutex, nothing is dispatched and
        // the call returns S_FALSE instead of waiting.
        const std::unique_lock lock(g_simConnectMutex, std::try_to_lock);
        if (lock.owns_lock())
        {
            result = SimConnect_CallDispatch(h, lf_simDispatch, nullptr);
        }
    }
    // The rethrow comes after the lock's scope has closed, so the exception reaches SimClient with
    // the mutex released.
    if (std::exception_ptr error = lf_takeDispatchError())
    {
        std::rethrow_exception(error);
    }
    return result;
}

} // namespace ovr
