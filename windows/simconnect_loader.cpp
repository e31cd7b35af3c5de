// SimConnect on Windows: the program's calls are resolved at run time in
// SimConnect.dll, looked for in the program's folder and then in the system's
// folders. Without it every call fails as a simulator that is not running
// does, so the program starts, shows that it waits for the simulator (and
// why the library did not load), and finds the library when it is put in
// place, without a restart.
#include "module_folder.h"
#include "platform/simconnect/library_status.h"
#include "platform/simconnect/simconnect.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

namespace
{

// Guards g_library and g_failure. lf_load runs only under it, from lf_lookUp and
// simConnectLibraryStatus, so two threads never load at once.
std::mutex g_libraryLock;
HMODULE g_library = nullptr; // loaded once, kept for the process's life
ovr::sim::LibraryStatus g_failure; // why the last attempt failed

bool lf_fileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Why a DLL that the system would not load did not: "not found" is also the
// answer when the file is there but a DLL that it imports is not, so the
// file itself is looked for.
ovr::sim::LibraryStatus lf_loadFailure(DWORD error)
{
    ovr::sim::LibraryStatus status;
    status.folder = ovr::moduleFolder();
    status.error = error;
    // Only the program's folder is checked for the file, not the system's folders.
    const bool there = !status.folder.empty() && lf_fileExists(status.folder + L"\\SimConnect.dll");
    switch (error)
    {
    case ERROR_MOD_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        // The file is there, so "not found" means one of its own imports is missing: failed.
        // Without the file it is missing.
        status.state = there ? ovr::sim::LibraryState::failed : ovr::sim::LibraryState::missing;
        break;
    case ERROR_BAD_EXE_FORMAT:
        // A DLL of the wrong kind, for example a 32-bit SimConnect.dll beside the 64-bit program.
        status.state = ovr::sim::LibraryState::notWin64;
        break;
    default:
        status.state = ovr::sim::LibraryState::failed;
        break;
    }
    return status;
}

// Under g_libraryLock.
bool lf_load()
{
    // Once a library is kept, no further attempt is made. Until then every lookup retries the
    // load, which is how a DLL put in place later is found without a restart.
    if (g_library != nullptr)
        return true;
    // Not the working folder: only the program's own folder and the
    // system's, so no stray copy elsewhere is picked up.
    const HMODULE library = LoadLibraryExW(
        L"SimConnect.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (library == nullptr)
    {
        g_failure = lf_loadFailure(GetLastError());
        return false;
    }
    // Every listed function is looked up before the library is kept, so a partial SimConnect.dll
    // is refused as a whole. lacking holds the first missing name and found counts the present
    // ones.
    std::string lacking;
    int found = 0;
    for (const char* name : ovr::sim::kSimConnectFunctions)
    {
        if (GetProcAddress(library, name) != nullptr)
            ++found;
        else if (lacking.empty())
            lacking = name;
    }
    if (!lacking.empty())
    {
        // Freed, so the next attempt loads the file afresh, for example after it has been
        // replaced.
        FreeLibrary(library);
        g_failure = {};
        g_failure.state = ovr::sim::LibraryState::noFunctions;
        g_failure.folder = ovr::moduleFolder();
        // No function is named when none of the listed functions was found.
        if (found > 0)
            g_failure.function = lacking;
        return false;
    }
    g_library = library;
    // Success clears the failure, so simConnectLibraryStatus reports an empty status.
    g_failure = {};
    return true;
}

FARPROC lf_lookUp(const char* name)
{
    std::lock_guard lock(g_libraryLock);
    // nullptr while the library cannot be loaded. lf_call then returns E_FAIL and tries again on
    // the next call.
    return lf_load() ? GetProcAddress(g_library, name) : nullptr;
}

// Calls the library's function of the same name and type as Function, our
// own declaration of it; E_FAIL while the library or the function is missing.
template <auto Function, typename... Args> HRESULT lf_call(const char* name, Args... args)
{
    using Pointer = decltype(Function);
    // There is one cache for each wrapped function, since each Function gives its own
    // instantiation. Acquire and release pair, so a thread that reads the pointer reads it whole.
    // Two threads that both find it empty each look it up under the lock and store the same
    // address, because a kept library is never freed.
    static std::atomic<Pointer> resolved{nullptr};
    Pointer function = resolved.load(std::memory_order_acquire);
    if (function == nullptr)
    {
        const FARPROC found = lf_lookUp(name);
        if (found == nullptr)
            return E_FAIL;
        // void (*)() converts to any function type without a warning.
        function = reinterpret_cast<Pointer>(reinterpret_cast<void (*)()>(found));
        resolved.store(function, std::memory_order_release);
    }
    // The cached pointer stays valid for the process's life, because g_library is never freed once
    // kept.
    return function(args...);
}

} // namespace

namespace ovr::sim
{

// An empty LibraryStatus means the library is loaded; otherwise the reason of the last failed
// attempt is returned. Calling it also retries the load.
LibraryStatus simConnectLibraryStatus()
{
    std::lock_guard lock(g_libraryLock);
    return lf_load() ? LibraryStatus{} : g_failure;
}

} // namespace ovr::sim

// The program links against this function, while lf_call looks up the same name with
// GetProcAddress in SimConnect.dll. The call therefore reaches the library's export and not this
// wrapper, and the string must match the export exactly.
HRESULT SimConnect_Open(HANDLE* phSimConnect, LPCSTR szName, SIMCONNECT_HWND hWnd, DWORD UserEventWin32,
                        HANDLE hEventHandle, DWORD ConfigIndex)
{
    return lf_call<&SimConnect_Open>("SimConnect_Open", phSimConnect, szName, hWnd, UserEventWin32,
                                     hEventHandle, ConfigIndex);
}

// E_FAIL while the library is missing, as for every wrapper here. The caller cannot tell this
// apart from a failed close.
HRESULT SimConnect_Close(HANDLE hSimConnect)
{
    return lf_call<&SimConnect_Close>("SimConnect_Close", hSimConnect);
}

// pfcnDispatch and pContext are handed to the library unchanged, so the callback is invoked by the
// library's code.
HRESULT SimConnect_CallDispatch(HANDLE hSimConnect, DispatchProc pfcnDispatch, void* pContext)
{
    return lf_call<&SimConnect_CallDispatch>("SimConnect_CallDispatch", hSimConnect, pfcnDispatch, pContext);
}

// pdwSendID is written by the library only when the library is there.
HRESULT SimConnect_GetLastSentPacketID(HANDLE hSimConnect, DWORD* pdwSendID)
{
    return lf_call<&SimConnect_GetLastSentPacketID>("SimConnect_GetLastSentPacketID", hSimConnect, pdwSendID);
}

HRESULT SimConnect_RequestSystemState(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                      const char* szState)
{
    return lf_call<&SimConnect_RequestSystemState>("SimConnect_RequestSystemState", hSimConnect, RequestID,
                                                   szState);
}

// The event and state names pass through as given; their meaning belongs to the simulator.
HRESULT SimConnect_SubscribeToSystemEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID,
                                          const char* SystemEventName)
{
    return lf_call<&SimConnect_SubscribeToSystemEvent>("SimConnect_SubscribeToSystemEvent", hSimConnect,
                                                       EventID, SystemEventName);
}

HRESULT SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID,
                                            const char* EventName)
{
    return lf_call<&SimConnect_MapClientEventToSimEvent>("SimConnect_MapClientEventToSimEvent", hSimConnect,
                                                         EventID, EventName);
}

// bMaskable is forwarded as a Windows BOOL.
HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect,
                                                     SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                     SIMCONNECT_CLIENT_EVENT_ID EventID, BOOL bMaskable)
{
    return lf_call<&SimConnect_AddClientEventToNotificationGroup>(
        "SimConnect_AddClientEventToNotificationGroup", hSimConnect, GroupID, EventID, bMaskable);
}

HRESULT SimConnect_SetNotificationGroupPriority(HANDLE hSimConnect, SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                DWORD uPriority)
{
    return lf_call<&SimConnect_SetNotificationGroupPriority>("SimConnect_SetNotificationGroupPriority",
                                                             hSimConnect, GroupID, uPriority);
}

// The arguments are forwarded in their declared order; the library's export must take this same
// order, since only the name is checked.
HRESULT SimConnect_TransmitClientEvent(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                       SIMCONNECT_CLIENT_EVENT_ID EventID, DWORD dwData,
                                       SIMCONNECT_NOTIFICATION_GROUP_ID GroupID, SIMCONNECT_EVENT_FLAG Flags)
{
    return lf_call<&SimConnect_TransmitClientEvent>("SimConnect_TransmitClientEvent", hSimConnect, ObjectID,
                                                    EventID, dwData, GroupID, Flags);
}

// The float fEpsilon goes through the resolved pointer with the declared type, so it keeps its
// type across the call.
HRESULT SimConnect_AddToDataDefinition(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                       const char* DatumName, const char* UnitsName,
                                       SIMCONNECT_DATATYPE DatumType, float fEpsilon, DWORD DatumID)
{
    return lf_call<&SimConnect_AddToDataDefinition>("SimConnect_AddToDataDefinition", hSimConnect, DefineID,
                                                    DatumName, UnitsName, DatumType, fEpsilon, DatumID);
}

// origin, interval and limit are passed through even when the period ignores them.
HRESULT SimConnect_RequestDataOnSimObject(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                          SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                          SIMCONNECT_OBJECT_ID ObjectID, SIMCONNECT_PERIOD Period,
                                          SIMCONNECT_DATA_REQUEST_FLAG Flags, DWORD origin, DWORD interval,
                                          DWORD limit)
{
    return lf_call<&SimConnect_RequestDataOnSimObject>("SimConnect_RequestDataOnSimObject", hSimConnect,
                                                       RequestID, DefineID, ObjectID, Period, Flags, origin,
                                                       interval, limit);
}

HRESULT SimConnect_RequestDataOnSimObjectType(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                              SIMCONNECT_DATA_DEFINITION_ID DefineID, DWORD dwRadiusMeters,
                                              SIMCONNECT_SIMOBJECT_TYPE type)
{
    return lf_call<&SimConnect_RequestDataOnSimObjectType>(
        "SimConnect_RequestDataOnSimObjectType", hSimConnect, RequestID, DefineID, dwRadiusMeters, type);
}

// pDataSet is only passed on; its size is ArrayCount times cbUnitSize as the caller declares.
HRESULT SimConnect_SetDataOnSimObject(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                      SIMCONNECT_OBJECT_ID ObjectID, SIMCONNECT_DATA_SET_FLAG Flags,
                                      DWORD ArrayCount, DWORD cbUnitSize, void* pDataSet)
{
    return lf_call<&SimConnect_SetDataOnSimObject>("SimConnect_SetDataOnSimObject", hSimConnect, DefineID,
                                                   ObjectID, Flags, ArrayCount, cbUnitSize, pDataSet);
}

// InitPos is passed by value, as the declaration gives it.
HRESULT SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                          const char* szTailNumber, SIMCONNECT_DATA_INITPOSITION InitPos,
                                          SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    return lf_call<&SimConnect_AICreateNonATCAircraft>("SimConnect_AICreateNonATCAircraft", hSimConnect,
                                                       szContainerTitle, szTailNumber, InitPos, RequestID);
}

HRESULT SimConnect_AIRemoveObject(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                  SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    return lf_call<&SimConnect_AIRemoveObject>("SimConnect_AIRemoveObject", hSimConnect, ObjectID, RequestID);
}

HRESULT SimConnect_AIReleaseControl(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                    SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    return lf_call<&SimConnect_AIReleaseControl>("SimConnect_AIReleaseControl", hSimConnect, ObjectID,
                                                 RequestID);
}

// The flight plan path is passed as given; its resolution is left to the simulator.
HRESULT SimConnect_AISetAircraftFlightPlan(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                           const char* szFlightPlanPath, SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    return lf_call<&SimConnect_AISetAircraftFlightPlan>("SimConnect_AISetAircraftFlightPlan", hSimConnect,
                                                        ObjectID, szFlightPlanPath, RequestID);
}

HRESULT SimConnect_AddToFacilityDefinition(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                           const char* FieldName)
{
    return lf_call<&SimConnect_AddToFacilityDefinition>("SimConnect_AddToFacilityDefinition", hSimConnect,
                                                        DefineID, FieldName);
}

// The last wrapper. A function added to kSimConnectFunctions but lacking an export makes lf_load
// refuse the whole library.
HRESULT SimConnect_RequestFacilityData(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                       SIMCONNECT_DATA_REQUEST_ID RequestID, const char* ICAO,
                                       const char* Region)
{
    return lf_call<&SimConnect_RequestFacilityData>("SimConnect_RequestFacilityData", hSimConnect, DefineID,
                                                    RequestID, ICAO, Region);
}
