// Whether the SimConnect library is there to be called. On Windows it is
// SimConnect.dll from the simulator's SDK, loaded at run time from the
// program's folder (or the system's); without it every call fails as with a
// simulator that is not running, and this says why. The Linux stand-in is
// part of the program and always there, unless a test says otherwise.
#pragma once

#include <string>

#include "platform/win/win_types.h"

namespace ovr::sim
{

// Every SimConnect function the program calls (the exports of
// SimConnect.def): a DLL without them is some other library, and a scenario
// of the stand-in can make any of them fail.
inline constexpr const char* kSimConnectFunctions[] = {
    "SimConnect_Open",
    "SimConnect_Close",
    "SimConnect_CallDispatch",
    "SimConnect_GetLastSentPacketID",
    "SimConnect_RequestSystemState",
    "SimConnect_SubscribeToSystemEvent",
    "SimConnect_MapClientEventToSimEvent",
    "SimConnect_AddClientEventToNotificationGroup",
    "SimConnect_SetNotificationGroupPriority",
    "SimConnect_TransmitClientEvent",
    "SimConnect_AddToDataDefinition",
    "SimConnect_RequestDataOnSimObject",
    "SimConnect_RequestDataOnSimObjectType",
    "SimConnect_SetDataOnSimObject",
    "SimConnect_AICreateNonATCAircraft",
    "SimConnect_AIRemoveObject",
    "SimConnect_AIReleaseControl",
    "SimConnect_AISetAircraftFlightPlan",
    "SimConnect_AddToFacilityDefinition",
    "SimConnect_RequestFacilityData",
};

enum class LibraryState
{
    loaded,
    missing,     // not found in the program's folder nor the system's
    notWin64,    // found, but not a 64-bit DLL
    failed,      // found, but it would not load (error)
    noFunctions, // loads, but lacks the SimConnect functions the program calls
};

struct LibraryStatus
{
    LibraryState state = LibraryState::loaded;
    std::wstring folder;  // the program's folder, where the DLL belongs
    DWORD error = 0;      // the system's error code when it did not load
    std::string function; // noFunctions: the first one it lacks; empty when it has none at all
};

// Tries to load the library when it is not loaded yet, and tells how that went.
LibraryStatus simConnectLibraryStatus();

namespace detail
{
// The stand-in's answer from now on (tests).
void setLibraryStatus(LibraryStatus status);
} // namespace detail

} // namespace ovr::sim
