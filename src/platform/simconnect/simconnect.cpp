// The SimConnect functions, served by the current stand-in world, each call
// on a connection alone (handle_use.h).
#include "platform/simconnect/simconnect.h"

#include "platform/simconnect/handle_use.h"
#include "platform/simconnect/world_core.h"

using ovr::sim::detail::currentCore;
using ovr::sim::detail::HandleUse;

// The only call that needs no existing handle, so it builds no HandleUse. The window, user event,
// event handle and config index are accepted for the signature and dropped; phSimConnect and
// szName go to open() as given.
HRESULT SimConnect_Open(HANDLE* phSimConnect, LPCSTR szName, SIMCONNECT_HWND, DWORD, HANDLE, DWORD)
{
    return currentCore().open(phSimConnect, szName);
}

HRESULT SimConnect_Close(HANDLE hSimConnect)
{
    // use is a named local, so it lives until the function returns and covers the whole close()
    // call on this handle.
    const HandleUse use(hSimConnect, "SimConnect_Close");
    return currentCore().close(hSimConnect);
}

HRESULT SimConnect_CallDispatch(HANDLE hSimConnect, DispatchProc pfcnDispatch, void* pContext)
{
    // pfcnDispatch and pContext go to callDispatch unchanged. Any call made to pfcnDispatch from
    // inside callDispatch therefore runs while use is still alive.
    const HandleUse use(hSimConnect, "SimConnect_CallDispatch");
    return currentCore().callDispatch(hSimConnect, pfcnDispatch, pContext);
}

HRESULT SimConnect_GetLastSentPacketID(HANDLE hSimConnect, DWORD* pdwSendID)
{
    // Every wrapper passes its own exported name as a literal, so a copied wrapper needs its
    // string changed too.
    const HandleUse use(hSimConnect, "SimConnect_GetLastSentPacketID");
    return currentCore().lastSentPacketId(hSimConnect, pdwSendID);
}

HRESULT SimConnect_RequestSystemState(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                      const char* szState)
{
    const HandleUse use(hSimConnect, "SimConnect_RequestSystemState");
    // szState goes through unchecked; the state names accepted are those listed in simconnect.h.
    return currentCore().requestSystemState(hSimConnect, RequestID, szState);
}

HRESULT SimConnect_SubscribeToSystemEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID,
                                          const char* SystemEventName)
{
    const HandleUse use(hSimConnect, "SimConnect_SubscribeToSystemEvent");
    // The event name string is forwarded as given; the wrapper does not check it.
    return currentCore().subscribeToSystemEvent(hSimConnect, EventID, SystemEventName);
}

HRESULT SimConnect_MapClientEventToSimEvent(HANDLE hSimConnect, SIMCONNECT_CLIENT_EVENT_ID EventID,
                                            const char* EventName)
{
    const HandleUse use(hSimConnect, "SimConnect_MapClientEventToSimEvent");
    return currentCore().mapClientEvent(hSimConnect, EventID, EventName);
}

HRESULT SimConnect_AddClientEventToNotificationGroup(HANDLE hSimConnect,
                                                     SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                     SIMCONNECT_CLIENT_EVENT_ID EventID, BOOL bMaskable)
{
    const HandleUse use(hSimConnect, "SimConnect_AddClientEventToNotificationGroup");
    // bMaskable is passed on as the raw BOOL.
    return currentCore().addClientEventToGroup(hSimConnect, GroupID, EventID, bMaskable);
}

HRESULT SimConnect_SetNotificationGroupPriority(HANDLE hSimConnect, SIMCONNECT_NOTIFICATION_GROUP_ID GroupID,
                                                DWORD uPriority)
{
    const HandleUse use(hSimConnect, "SimConnect_SetNotificationGroupPriority");
    // uPriority is forwarded as given; the wrapper does not check it.
    return currentCore().setGroupPriority(hSimConnect, GroupID, uPriority);
}

HRESULT SimConnect_TransmitClientEvent(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                       SIMCONNECT_CLIENT_EVENT_ID EventID, DWORD dwData,
                                       SIMCONNECT_NOTIFICATION_GROUP_ID GroupID, SIMCONNECT_EVENT_FLAG Flags)
{
    const HandleUse use(hSimConnect, "SimConnect_TransmitClientEvent");
    // All six arguments reach the core, including the target object ID.
    return currentCore().transmitClientEvent(hSimConnect, ObjectID, EventID, dwData, GroupID, Flags);
}

HRESULT SimConnect_AddToDataDefinition(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                       const char* DatumName, const char* UnitsName,
                                       SIMCONNECT_DATATYPE DatumType, float, DWORD)
{
    const HandleUse use(hSimConnect, "SimConnect_AddToDataDefinition");
    // fEpsilon and DatumID are unnamed and dropped, so the core sees only the datum name, units
    // and type.
    return currentCore().addToDataDefinition(hSimConnect, DefineID, DatumName, UnitsName, DatumType);
}

HRESULT SimConnect_RequestDataOnSimObject(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                          SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                          SIMCONNECT_OBJECT_ID ObjectID, SIMCONNECT_PERIOD Period,
                                          SIMCONNECT_DATA_REQUEST_FLAG Flags, DWORD, DWORD, DWORD)
{
    const HandleUse use(hSimConnect, "SimConnect_RequestDataOnSimObject");
    // origin, interval and limit are dropped; only Period and Flags reach the core.
    return currentCore().requestData(hSimConnect, RequestID, DefineID, ObjectID, Period, Flags);
}

HRESULT SimConnect_RequestDataOnSimObjectType(HANDLE hSimConnect, SIMCONNECT_DATA_REQUEST_ID RequestID,
                                              SIMCONNECT_DATA_DEFINITION_ID DefineID, DWORD dwRadiusMeters,
                                              SIMCONNECT_SIMOBJECT_TYPE type)
{
    const HandleUse use(hSimConnect, "SimConnect_RequestDataOnSimObjectType");
    // The radius and object type are forwarded as given.
    return currentCore().requestDataByType(hSimConnect, RequestID, DefineID, dwRadiusMeters, type);
}

HRESULT SimConnect_SetDataOnSimObject(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                      SIMCONNECT_OBJECT_ID ObjectID, SIMCONNECT_DATA_SET_FLAG Flags,
                                      DWORD ArrayCount, DWORD cbUnitSize, void* pDataSet)
{
    const HandleUse use(hSimConnect, "SimConnect_SetDataOnSimObject");
    // The data pointer goes on with its count and unit size, none of them checked here.
    return currentCore().setData(hSimConnect, DefineID, ObjectID, Flags, ArrayCount, cbUnitSize, pDataSet);
}

HRESULT SimConnect_AICreateNonATCAircraft(HANDLE hSimConnect, const char* szContainerTitle,
                                          const char* szTailNumber, SIMCONNECT_DATA_INITPOSITION InitPos,
                                          SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    const HandleUse use(hSimConnect, "SimConnect_AICreateNonATCAircraft");
    // InitPos arrives by value, as in the exported signature, and is handed on.
    return currentCore().createAircraft(hSimConnect, szContainerTitle, szTailNumber, InitPos, RequestID);
}

HRESULT SimConnect_AIRemoveObject(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                  SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    const HandleUse use(hSimConnect, "SimConnect_AIRemoveObject");
    // The removal target and the request id both go to the core.
    return currentCore().removeObject(hSimConnect, ObjectID, RequestID);
}

HRESULT SimConnect_AIReleaseControl(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                    SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    const HandleUse use(hSimConnect, "SimConnect_AIReleaseControl");
    return currentCore().releaseControl(hSimConnect, ObjectID, RequestID);
}

HRESULT SimConnect_AISetAircraftFlightPlan(HANDLE hSimConnect, SIMCONNECT_OBJECT_ID ObjectID,
                                           const char* szFlightPlanPath, SIMCONNECT_DATA_REQUEST_ID RequestID)
{
    const HandleUse use(hSimConnect, "SimConnect_AISetAircraftFlightPlan");
    // The flight plan path string is forwarded as given.
    return currentCore().setFlightPlan(hSimConnect, ObjectID, szFlightPlanPath, RequestID);
}

HRESULT SimConnect_AddToFacilityDefinition(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                           const char* FieldName)
{
    const HandleUse use(hSimConnect, "SimConnect_AddToFacilityDefinition");
    // FieldName is forwarded as given, so field names are judged by the core.
    return currentCore().addToFacilityDefinition(hSimConnect, DefineID, FieldName);
}

HRESULT SimConnect_RequestFacilityData(HANDLE hSimConnect, SIMCONNECT_DATA_DEFINITION_ID DefineID,
                                       SIMCONNECT_DATA_REQUEST_ID RequestID, const char* ICAO,
                                       const char* Region)
{
    const HandleUse use(hSimConnect, "SimConnect_RequestFacilityData");
    // ICAO and Region are passed as raw C strings.
    return currentCore().requestFacilityData(hSimConnect, DefineID, RequestID, ICAO, Region);
}
