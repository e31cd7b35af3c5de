// The SimConnect calls as the stand-in serves them. A call that cannot even
// be sent (unknown or closed handle, missing pointer, a scripted failure)
// returns E_FAIL at once; a call that reaches the simulator gets a packet id
// and returns S_OK, and what is wrong with it comes back later as an
// EXCEPTION record carrying that packet id and the 1-based index of the
// offending argument (the handle being argument 1).
#include "platform/simconnect/world_core.h"

#include "platform/simconnect/text_case.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ovr::sim::detail
{
namespace
{

// Handles are unique in the process, so a handle of a closed connection or of
// an earlier world never reaches another connection.
std::atomic<DWORD> g_nextClientKey{0x100};

// Size of the szApplicationName field in the OPEN record; open copies at most one byte fewer, so
// the copy never writes the field's final byte.
constexpr std::size_t kApplicationNameBytes = 256;

// Lowercase names accepted by subscribeToSystemEvent, which compares the lowerCase form of the
// caller's name against them and stores that lowered form.
constexpr std::array<const char*, 5> kSystemEvents{"sim", "objectadded", "objectremoved", "flightloaded",
                                                   "frame"};

// A null pointer becomes JSON null instead of being turned into a std::string, which cannot be
// built from null. The call logs can therefore show that no text was passed at all.
nlohmann::json textArg(const char* s)
{
    return s != nullptr ? nlohmann::json(s) : nlohmann::json(nullptr);
}

// Widens the 32-bit client key to a pointer-sized value. findClient undoes this conversion to look
// the client up again.
HANDLE handleOf(DWORD key)
{
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(key));
}

// The error_code overload means a filesystem error counts as "not there" instead of throwing. A
// directory with the right name does not count either.
bool fileExists(const std::filesystem::path& p)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

} // namespace

// Returns null when the handle names no live client, so every entry point can reject the handle
// with one test.
WorldCore::Client* WorldCore::findClient(HANDLE h)
{
    const auto key = reinterpret_cast<std::uintptr_t>(h);
    const auto it = clients_.find(static_cast<DWORD>(key));
    // On a 64-bit build, a handle above 32 bits would be truncated to a DWORD before the lookup.
    // For example, 0x100000100 becomes key 0x100. The range test rejects such a handle even if key
    // 0x100 is live.
    return (key > 0xFFFFFFFFu || it == clients_.end()) ? nullptr : it->second.get();
}

// Decides up front whether a call needs its arguments gathered. When a trace is attached, every
// call is traced. Otherwise a call is kept only when keepLogs is set and its name is not in
// unloggedCalls.
bool WorldCore::logsCall(const char* fn) const
{
    if (trace_ != nullptr)
    {
        return true;
    }
    return options_.keepLogs && std::find(options_.unloggedCalls.begin(), options_.unloggedCalls.end(), fn) ==
                                    options_.unloggedCalls.end();
}

// Ends every call that got as far as building a Call. It records the call and passes result
// through unchanged, so callers can write return finish(...).
HRESULT WorldCore::finish(Call& call, HRESULT result)
{
    if (call.logged)
    {
        // A failed open has no client yet, so the name given to SimConnect_Open stands in for the
        // client name. The args are moved out of the call, so finish must run only once per Call.
        CallRecord record{clockMs(), call.client ? call.client->name : call.openName,
                          call.fn,   std::move(call.args),
                          result,    call.packet};
        // The trace gets every logged call, including names listed in unloggedCalls. The in-memory
        // list below applies that filter again.
        if (trace_)
        {
            trace_->write(record.atMs, "call",
                          {{"client", record.client},
                           {"fn", record.fn},
                           {"args", record.args},
                           {"result", record.result},
                           {"packet", record.packetId}});
        }
        // This repeats the logsCall test without the trace shortcut, because call.logged may be
        // true only because a trace is attached.
        if (options_.keepLogs && std::find(options_.unloggedCalls.begin(), options_.unloggedCalls.end(),
                                           record.fn) == options_.unloggedCalls.end())
        {
            calls_.push_back(std::move(record));
        }
    }
    return result;
}

// Tags the exception with the packet id of the call being served, so the client can match it to
// the call. It needs call.client to be set, which each caller's earlier success check guarantees.
void WorldCore::except(Call& call, DWORD exception, DWORD index)
{
    sendException(*call.client, exception, call.packet, index);
}

// The user aircraft is no AI object, and a client acts on the AI objects it
// created only.
ObjectState* WorldCore::ownAiObject(Call& call, DWORD objectId)
{
    // Both the generic user-object id and the actual id of the user aircraft are refused. Argument
    // 2 is the object id, counting the handle as argument 1.
    if (objectId == SIMCONNECT_OBJECT_ID_USER || objectId == userId_)
    {
        except(call, SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE, 2);
        return nullptr;
    }
    // Objects with no owner entry, and objects owned by another connection, both get
    // UNRECOGNIZED_ID. This way a client cannot tell someone else's object from an id that does
    // not exist.
    const auto owner = ownerOf_.find(objectId);
    if (owner == ownerOf_.end() || owner->second != call.client->key)
    {
        except(call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2);
        return nullptr;
    }
    // Relies on every id in ownerOf_ also being present in objects_; at would throw
    // std::out_of_range otherwise.
    return &objects_.at(objectId);
}

// Unlike the other calls, open has no handle to check, so it builds its Call directly.
HRESULT WorldCore::open(HANDLE* out, const char* name)
{
    std::lock_guard lock(mutex_);
    Call call{"SimConnect_Open", logsCall("SimConnect_Open")};
    // Set before any failure check, so that even a rejected open is logged under the requested
    // name.
    call.openName = name != nullptr ? name : "";
    if (call.logged)
    {
        call.args = {{"name", textArg(name)}};
    }
    // Because of short-circuiting, a scripted failure is consumed only when both pointers are
    // present. A call that already fails on a null argument leaves the scripted failure for a
    // later call.
    if (out == nullptr || name == nullptr || consumeFailure(call.fn) || !available_)
    {
        return finish(call, E_FAIL);
    }

    auto client = std::make_unique<Client>();
    // The key comes from the process-wide atomic counter, not from this world. Keys are therefore
    // never reused, even across worlds.
    client->key = g_nextClientKey++;
    client->name = name;
    Client& c = *client;
    clients_[c.key] = std::move(client);
    // Setting call.client makes finish log the new client's name, and gives queue a target for the
    // OPEN record.
    call.client = &c;

    SIMCONNECT_RECV_OPEN* rec = nullptr;
    // make sets rec to point at the OPEN record inside m, which the lines below fill in before the
    // message is queued.
    Message m = Message::make(SIMCONNECT_RECV_ID_OPEN, rec);
    // The application name and the four version numbers reported in the OPEN record all come from
    // the scenario.
    std::strncpy(rec->szApplicationName, scenario_.applicationName.c_str(), kApplicationNameBytes - 1);
    rec->dwApplicationVersionMajor = scenario_.version[0];
    rec->dwApplicationVersionMinor = scenario_.version[1];
    rec->dwApplicationBuildMajor = scenario_.version[2];
    rec->dwApplicationBuildMinor = scenario_.version[3];
    rec->dwSimConnectVersionMajor = 11;
    rec->dwSimConnectVersionMinor = 0;
    rec->dwSimConnectBuildMajor = 62651;
    rec->dwSimConnectBuildMinor = 3;
    queue(c, std::move(m),
          [&] {
              return nlohmann::json{{"name", scenario_.applicationName}, {"version", scenario_.version}};
          });
    *out = handleOf(c.key);
    // The handle is written to out only after the client is registered and its OPEN record queued.
    // A failed open leaves *out untouched.
    return finish(call, S_OK);
}

// The connection goes with its queue and, unless the scenario says
// otherwise, with the objects it created.
HRESULT WorldCore::close(HANDLE h)
{
    std::lock_guard lock(mutex_);
    // The call is checked through begin, with an empty argument object as its log details.
    auto call = begin(
        h, "SimConnect_Close", [] { return nlohmann::json::object(); }, true);
    if (!call)
    {
        return E_FAIL;
    }
    const DWORD key = call->client->key;
    // The call is finished before the client is erased, because finish reads call->client->name.
    // Erasing first would leave that pointer dangling.
    const HRESULT result = finish(*call, S_OK);
    clients_.erase(key);
    // Aircraft creations still waiting for their frame are dropped, so they never appear for a
    // connection that no longer exists.
    std::erase_if(creates_, [&](const PendingCreate& c) { return c.clientKey == key; });
    if (scenario_.closeRemovesObjects)
    {
        // The owned ids are collected first, so that removeObjectNow is free to change ownerOf_
        // without disturbing the loop over it.
        std::vector<DWORD> own;
        for (const auto& [id, owner] : ownerOf_)
        {
            if (owner == key)
            {
                own.push_back(id);
            }
        }
        for (const DWORD id : own)
        {
            removeObjectNow(id);
        }
        // Delayed removals of objects that were just removed immediately are discarded, so they do
        // not fire later on missing ids.
        std::erase_if(removes_, [&](const PendingRemove& r) { return objects_.count(r.objectId) == 0; });
    }
    return result;
}

// Delivers the records queued when the call began, one at a time and with no
// lock held, so that the procedure may call the simulator or throw.
HRESULT WorldCore::callDispatch(HANDLE h, DispatchProc proc, void* context)
{
    // This is the number of records to deliver in this call. It is fixed while the lock is held,
    // so records queued by the procedure itself wait for the next call.
    std::size_t budget = 0;
    {
        std::lock_guard lock(mutex_);
        Client* client = findClient(h);
        if (client == nullptr || proc == nullptr || consumeFailure("SimConnect_CallDispatch"))
        {
            Call call{"SimConnect_CallDispatch", logsCall("SimConnect_CallDispatch"), client};
            return finish(call, E_FAIL);
        }
        // A scripted rate of transient failures. For example, with 3, the 3rd, 6th and 9th
        // dispatch calls on this client fail and deliver nothing. The counter only advances when
        // the rate is positive.
        const int failEvery = scenario_.strictness.dispatchFailEvery;
        if (failEvery > 0 && ++client->dispatchCalls % static_cast<std::uint64_t>(failEvery) == 0)
        {
            // a transient failure: the records wait for the next call
            Call call{"SimConnect_CallDispatch", logsCall("SimConnect_CallDispatch"), client};
            return finish(call, E_FAIL);
        }
        budget = client->queue.size();
        if (budget == 0)
        {
            // An empty queue returns at once without being logged. A client marked dead reports
            // E_FAIL here, but only once its queue has drained.
            return client->dead ? E_FAIL : S_OK;
        }
    }
    // The lock is taken again for each record, because the procedure runs unlocked and may close
    // this very connection.
    for (std::size_t i = 0; i < budget; ++i)
    {
        std::optional<Message> message;
        {
            std::lock_guard lock(mutex_);
            // The client is looked up again on every pass rather than reusing the pointer from
            // above, which close may have freed during the previous callback.
            Client* client = findClient(h);
            if (client == nullptr || client->queue.empty())
            {
                break;
            }
            message.emplace(std::move(client->queue.front()));
            client->queue.pop_front();
        }
        // The message is owned by this frame, so its buffer stays valid for the whole callback
        // even if the client is closed meanwhile.
        proc(message->recv(), message->size(), context);
    }
    // The result is S_OK even when the loop stopped early because the connection went away
    // mid-dispatch.
    return S_OK;
}

HRESULT WorldCore::lastSentPacketId(HANDLE h, DWORD* out)
{
    std::lock_guard lock(mutex_);
    // The id is read from call->client->lastPacket without any argument check of its own.
    auto call = begin(h, "SimConnect_GetLastSentPacketID", [] { return nlohmann::json::object(); });
    if (!call)
    {
        return E_FAIL;
    }
    // Unlike an unknown handle, a null out pointer is still logged, because the Call already
    // exists.
    if (out == nullptr)
    {
        return finish(*call, E_FAIL);
    }
    *out = call->client->lastPacket;
    // The reported id is added to the logged arguments after the fact, since it is not known when
    // the call begins.
    if (call->logged)
    {
        call->args["packet"] = *out;
    }
    return finish(*call, S_OK);
}

// Answered on the next frame, like every request.
HRESULT WorldCore::requestSystemState(HANDLE h, DWORD requestId, const char* state)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_RequestSystemState", {state},
                         [&] {
                             return nlohmann::json{{"request_id", requestId}, {"state", textArg(state)}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    // Matching is done on the lowerCase form. The queued request stores that lowered name, not the
    // caller's spelling.
    const std::string lower = lowerCase(state);
    constexpr std::array<std::string_view, 4> kStates{"sim", "flightloaded", "aircraftloaded", "dialogmode"};
    // An unknown state is still reported with S_OK. The error arrives later as an exception
    // record, and no request is queued.
    if (std::find(kStates.begin(), kStates.end(), lower) == kStates.end())
    {
        except(*call, kExceptionNameUnrecognized, 2);
        return finish(*call, S_OK);
    }
    // The packet id is kept with the request so that a later answer or error can refer back to
    // this call.
    call->client->pending.emplace_back(StateRequest{requestId, lower, call->packet});
    return finish(*call, S_OK);
}

HRESULT WorldCore::subscribeToSystemEvent(HANDLE h, DWORD eventId, const char* name)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_SubscribeToSystemEvent", {name},
                         [&] {
                             return nlohmann::json{{"event_id", eventId}, {"name", textArg(name)}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    Client& client = *call->client;
    const std::string lower = lowerCase(name);
    // Argument 3 is the name: the handle is 1 and the event id is 2.
    if (std::find(kSystemEvents.begin(), kSystemEvents.end(), lower) == kSystemEvents.end())
    {
        except(*call, kExceptionNameUnrecognized, 3);
        return finish(*call, S_OK);
    }
    // Subscribing the same event id again replaces the name it listens for.
    client.systemEvents[eventId] = lower;
    // The kind stand-in reports the running state on subscribing too; the
    // real simulator reports only changes.
    if (lower == "sim" && scenario_.strictness.simOnSubscribe)
    {
        sendEvent(client, SIMCONNECT_UNUSED, eventId, running_ ? 1 : 0);
    }
    return finish(*call, S_OK);
}

HRESULT WorldCore::mapClientEvent(HANDLE h, DWORD eventId, const char* name)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_MapClientEventToSimEvent", {name},
                         [&] {
                             return nlohmann::json{{"event_id", eventId}, {"name", textArg(name)}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    // A failed lookup leaves any earlier mapping for this event id in place. Remapping to a known
    // event replaces it.
    if (const SimEvent* event = findSimEvent(name))
    {
        call->client->mappedEvents[eventId] = event;
    }
    else
    {
        except(*call, kExceptionNameUnrecognized, 3);
    }
    return finish(*call, S_OK);
}

HRESULT WorldCore::addClientEventToGroup(HANDLE h, DWORD groupId, DWORD eventId, BOOL maskable)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(
        h, "SimConnect_AddClientEventToNotificationGroup", {},
        [&] {
            return nlohmann::json{{"group_id", groupId}, {"event_id", eventId}, {"maskable", maskable != 0}};
        });
    if (!call)
    {
        return E_FAIL;
    }
    Client& client = *call->client;
    // An event must be mapped before it can join a group. Argument 3 is the event id.
    if (client.mappedEvents.count(eventId) == 0)
    {
        except(*call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 3);
    }
    else
    {
        // The set makes a repeated add of the same event a no-op. The maskable flag is only
        // logged.
        client.groups[groupId].insert(eventId);
    }
    return finish(*call, S_OK);
}

HRESULT WorldCore::setGroupPriority(HANDLE h, DWORD groupId, DWORD priority)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_SetNotificationGroupPriority", {},
                         [&] {
                             return nlohmann::json{{"group_id", groupId}, {"priority", priority}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    Client& client = *call->client;
    // A group exists only once an event has been added to it, so setting a priority first is
    // rejected.
    if (client.groups.count(groupId) == 0)
    {
        except(*call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2);
    }
    else
    {
        client.groupPriority[groupId] = priority;
    }
    return finish(*call, S_OK);
}

// The event acts on the object and is echoed to every client that has it in
// a notification group.
HRESULT WorldCore::transmitClientEvent(HANDLE h, DWORD objectId, DWORD eventId, DWORD data, DWORD groupId,
                                       DWORD flags)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_TransmitClientEvent", {},
                         [&]
                         {
                             return nlohmann::json{{"object_id", objectId},
                                                   {"event_id", eventId},
                                                   {"data", data},
                                                   {"group_id", groupId},
                                                   {"flags", flags}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    Client& sender = *call->client;
    // Both lookups happen before either check. When the object and the event are both wrong, the
    // object error, at argument 2, is the one reported.
    ObjectState* object = findObject(objectId);
    const auto mapped = sender.mappedEvents.find(eventId);
    if (object == nullptr)
    {
        except(*call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2);
        return finish(*call, S_OK);
    }
    if (mapped == sender.mappedEvents.end())
    {
        except(*call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 3);
        return finish(*call, S_OK);
    }
    const SimEvent* event = mapped->second;
    // The echo below happens even when the object ignores events, so listeners hear of events that
    // changed nothing. The sender's group id and flags are only logged.
    if (acceptsEvents(*object))
    {
        event->apply(*object, data);
    }
    // Matching is by the SimEvent pointer. A client hears the event under its own event id,
    // whatever id the sender used. A client that has the event in two groups gets two echoes, and
    // the sender is included.
    for (auto& [key, client] : clients_)
    {
        if (client->dead)
        {
            continue;
        }
        for (const auto& [group, events] : client->groups)
        {
            for (const DWORD e : events)
            {
                const auto m = client->mappedEvents.find(e);
                if (m != client->mappedEvents.end() && m->second == event)
                {
                    sendEvent(*client, group, e, data);
                }
            }
        }
    }
    return finish(*call, S_OK);
}

HRESULT WorldCore::addToDataDefinition(HANDLE h, DWORD defineId, const char* name, const char* units,
                                       SIMCONNECT_DATATYPE type)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_AddToDataDefinition", {name},
                         [&]
                         {
                             return nlohmann::json{{"define_id", defineId},
                                                   {"name", textArg(name)},
                                                   {"units", textArg(units)},
                                                   {"type", type}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    // findVariable fills index as an out-parameter, for variables that take an index.
    int index = 0;
    const SimVariable* var = findVariable(name, index);
    if (var == nullptr)
    {
        except(*call, kExceptionNameUnrecognized, 3);
        return finish(*call, S_OK);
    }
    // A missing or unknown unit is reported at argument 4, and nothing is added to the definition.
    const std::optional<double> scale = unitScale(*var, units);
    if (!scale)
    {
        except(*call, kExceptionNameUnrecognized, 4);
        return finish(*call, S_OK);
    }
    // The field is built before the type test because typeFits checks the type against the bound
    // variable in field.var.
    DataField field{name, units != nullptr ? units : "", type, BoundVariable{var, index, *scale}};
    // Only these four data types are accepted. Anything else, or a type the variable cannot hold,
    // fails at argument 5.
    const bool known = type == SIMCONNECT_DATATYPE_INT64 || type == SIMCONNECT_DATATYPE_FLOAT64 ||
                       type == SIMCONNECT_DATATYPE_STRING32 || type == SIMCONNECT_DATATYPE_STRINGV;
    if (!known || !typeFits(type, field.var))
    {
        except(*call, kExceptionInvalidDataType, 5);
        return finish(*call, S_OK);
    }
    // Indexing the map creates the definition on its first successful field. A definition whose
    // every add failed therefore does not exist, and later requests on it get UNRECOGNIZED_ID.
    call->client->definitions[defineId].fields.push_back(std::move(field));
    return finish(*call, S_OK);
}

// A new request with the id of a running one takes its place.
HRESULT WorldCore::requestData(HANDLE h, DWORD requestId, DWORD defineId, DWORD objectId,
                               SIMCONNECT_PERIOD period, DWORD flags)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_RequestDataOnSimObject", {},
                         [&]
                         {
                             return nlohmann::json{{"request_id", requestId},
                                                   {"define_id", defineId},
                                                   {"object_id", objectId},
                                                   {"period", period},
                                                   {"flags", flags}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    Client& client = *call->client;
    // The checks run in argument order: definition at 3, object at 4, period at 5. Only the first
    // failure is reported.
    if (client.definitions.count(defineId) == 0)
    {
        except(*call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 3);
        return finish(*call, S_OK);
    }
    if (findObject(objectId) == nullptr)
    {
        except(*call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 4);
        return finish(*call, S_OK);
    }
    // Only ONCE and SECOND are served; any other period is reported as an invalid enum.
    if (period != SIMCONNECT_PERIOD_ONCE && period != SIMCONNECT_PERIOD_SECOND)
    {
        except(*call, kExceptionInvalidEnum, 5);
        return finish(*call, S_OK);
    }
    // Any periodic request with this id is removed even when the new one is ONCE. So a one-shot
    // request also cancels a running periodic request with the same id.
    std::erase_if(client.periodic,
                  [&](const PeriodicRequest& p) { return p.request.requestId == requestId; });
    const DataRequest request{requestId, defineId, objectId, flags};
    if (period == SIMCONNECT_PERIOD_ONCE)
    {
        client.pending.emplace_back(request);
    }
    else
    {
        // The first periodic answer is due on the next frame, not on the current one.
        client.periodic.push_back(PeriodicRequest{request, frame_ + 1});
    }
    return finish(*call, S_OK);
}

HRESULT WorldCore::requestDataByType(HANDLE h, DWORD requestId, DWORD defineId, DWORD radiusM,
                                     SIMCONNECT_SIMOBJECT_TYPE type)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_RequestDataOnSimObjectType", {},
                         [&]
                         {
                             return nlohmann::json{{"request_id", requestId},
                                                   {"define_id", defineId},
                                                   {"radius_m", radiusM},
                                                   {"type", type}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    Client& client = *call->client;
    // Only the definition and the radius are checked. The object type is stored unchecked, and a
    // radius exactly equal to kMaxRadiusM is accepted.
    if (client.definitions.count(defineId) == 0)
    {
        except(*call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 3);
    }
    else if (radiusM > kMaxRadiusM)
    {
        except(*call, kExceptionOutOfBounds, 4);
    }
    else
    {
        // This request keeps no packet id, unlike the state and facility requests.
        client.pending.emplace_back(TypeRequest{requestId, defineId, radiusM, type});
    }
    return finish(*call, S_OK);
}

HRESULT WorldCore::setData(HANDLE h, DWORD defineId, DWORD objectId, DWORD flags, DWORD arrayCount,
                           DWORD unitSize, const void* data)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_SetDataOnSimObject", {data},
                         [&]
                         {
                             return nlohmann::json{{"define_id", defineId},
                                                   {"object_id", objectId},
                                                   {"flags", flags},
                                                   {"array_count", arrayCount},
                                                   {"unit_size", unitSize}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    Client& client = *call->client;
    // The definition and object lookups both happen before the chain of checks below, which
    // reports the first failure in argument order.
    const auto def = client.definitions.find(defineId);
    ObjectState* object = findObject(objectId);
    // Argument 2 is the definition id here, because this call's parameters start with defineId.
    if (def == client.definitions.end())
    {
        except(*call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2);
    }
    else if (object == nullptr)
    {
        except(*call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 3);
    }
    else if (arrayCount > 1)
    {
        // Only a single block is accepted, so arrayCount may be 0 or 1.
        except(*call, kExceptionInvalidArray, 5);
    }
    else if (def->second.variableSize() || unitSize != def->second.fixedSize())
    {
        // A definition with a variable-size field cannot be set at all. Otherwise unitSize must
        // equal the definition's fixed size exactly.
        except(*call, SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE, 6);
    }
    else if (acceptsPosition(*object))
    {
        // An object that refuses positions is left unchanged, and no exception is sent for it.
        applyBlock(def->second, *object, static_cast<const std::byte*>(data));
        // After new data is applied, only AI objects are settled; the user aircraft is left as
        // written.
        if (!object->user)
        {
            settle(*object);
        }
    }
    return finish(*call, S_OK);
}

// The aircraft appears (or the creation fails) a few frames later.
HRESULT WorldCore::createAircraft(HANDLE h, const char* title, const char* tail,
                                  const SIMCONNECT_DATA_INITPOSITION& init, DWORD requestId)
{
    std::lock_guard lock(mutex_);
    auto call =
        sendCall(h, "SimConnect_AICreateNonATCAircraft", {title, tail},
                 [&]
                 {
                     return nlohmann::json{{"title", textArg(title)},    {"tail", textArg(tail)},
                                           {"lat", init.Latitude},       {"lon", init.Longitude},
                                           {"alt_ft", init.Altitude},    {"pitch_deg", init.Pitch},
                                           {"bank_deg", init.Bank},      {"heading_deg", init.Heading},
                                           {"on_ground", init.OnGround}, {"airspeed_kt", init.Airspeed},
                                           {"request_id", requestId}};
                 });
    if (!call)
    {
        return E_FAIL;
    }
    // The packet id is saved so that a failed creation can later report an exception against this
    // call. The delay is at least one frame: a createDelayFrames of 0 or less gives frame_ + 1.
    creates_.push_back(PendingCreate{call->client->key, call->packet, requestId, title, tail, init,
                                     frame_ + std::max(1, scenario_.createDelayFrames)});
    return finish(*call, S_OK);
}

HRESULT WorldCore::removeObject(HANDLE h, DWORD objectId, DWORD requestId)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_AIRemoveObject", {},
                         [&] {
                             return nlohmann::json{{"object_id", objectId}, {"request_id", requestId}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    // removing_ means a second remove of an object already queued for removal adds nothing and
    // raises no exception. The insert runs only for an owned object.
    if (ownAiObject(*call, objectId) != nullptr && removing_.insert(objectId).second)
    {
        // As with creation, the delay is at least one frame, even if removeDelayFrames is 0 or
        // negative.
        removes_.push_back(PendingRemove{objectId, frame_ + std::max(1, scenario_.removeDelayFrames)});
    }
    return finish(*call, S_OK);
}

HRESULT WorldCore::releaseControl(HANDLE h, DWORD objectId, DWORD requestId)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_AIReleaseControl", {},
                         [&] {
                             return nlohmann::json{{"object_id", objectId}, {"request_id", requestId}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    // Release only sets a flag on the object. It does not change ownerOf_, so the client still
    // counts as the owner.
    if (ObjectState* object = ownAiObject(*call, objectId))
    {
        object->aiReleased = true;
    }
    return finish(*call, S_OK);
}

// The plan file may be named with or without its .pln extension.
HRESULT WorldCore::setFlightPlan(HANDLE h, DWORD objectId, const char* path, DWORD requestId)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_AISetAircraftFlightPlan", {path},
                         [&] {
                             return nlohmann::json{
                                 {"object_id", objectId}, {"path", textArg(path)}, {"request_id", requestId}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    // Ownership is checked before the file, so an object that is not this client's own is reported
    // at argument 2 and no file lookup is made.
    const std::string plan = path;
    ObjectState* object = ownAiObject(*call, objectId);
    if (object == nullptr)
    {
        return finish(*call, S_OK);
    }
    // The bare name is tried first, then the name with .pln added, then with .PLN added. For
    // example, given "plans/A", if only "plans/A.pln" exists, the call is accepted.
    if (!fileExists(plan) && !fileExists(plan + ".pln") && !fileExists(plan + ".PLN"))
    {
        except(*call, SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED, 3);
    }
    else
    {
        // The path is stored as given, without the extension that made it match.
        object->flightPlan = plan;
    }
    return finish(*call, S_OK);
}

HRESULT WorldCore::addToFacilityDefinition(HANDLE h, DWORD defineId, const char* field)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_AddToFacilityDefinition", {field},
                         [&] {
                             return nlohmann::json{{"define_id", defineId}, {"field", textArg(field)}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    // The SDK answers a field name it does not know with DATA_ERROR.
    if (!call->client->facilityDefinitions[defineId].add(field, scenario_.unknownFacilityFields))
    {
        // The definition entry was created by the indexing above even though the field was
        // refused, so an empty definition can still exist.
        except(*call, SIMCONNECT_EXCEPTION_DATA_ERROR, 3);
    }
    return finish(*call, S_OK);
}

HRESULT WorldCore::requestFacilityData(HANDLE h, DWORD defineId, DWORD requestId, const char* icao,
                                       const char* region)
{
    std::lock_guard lock(mutex_);
    auto call = sendCall(h, "SimConnect_RequestFacilityData", {icao},
                         [&]
                         {
                             return nlohmann::json{{"define_id", defineId},
                                                   {"request_id", requestId},
                                                   {"icao", textArg(icao)},
                                                   {"region", textArg(region)}};
                         });
    if (!call)
    {
        return E_FAIL;
    }
    Client& client = *call->client;
    // Argument 2 is the define id. The region is only logged and is not kept with the request.
    if (client.facilityDefinitions.count(defineId) == 0)
    {
        except(*call, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID, 2);
    }
    else
    {
        // The request keeps the icao code and this call's packet id for the answer sent later.
        client.pending.emplace_back(FacilityRequest{defineId, requestId, icao, call->packet});
    }
    return finish(*call, S_OK);
}

} // namespace ovr::sim::detail
