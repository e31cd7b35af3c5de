/*
 * Defines the traffic queues' storage, plus helpers that append removal ids and init keys and drop
 * an aircraft's queued creations.
 */
#include "traffic/queues.h"

#include <algorithm>

namespace ovr
{

std::vector<SimEvent> g_createdEvents;
std::vector<std::uint32_t> g_addingStack;
std::deque<CreateRequest> g_createQueueLive;
std::deque<CreateRequest> g_createQueueStatic;
std::deque<std::uint32_t> g_removalQueue;
std::deque<std::uint32_t> g_pendingInit;

void gf_queueObjectRemoval(std::uint32_t objectId)
{
    g_removalQueue.push_back(objectId);
}

void gf_queuePendingInit(std::uint32_t key)
{
    g_pendingInit.push_back(key);
}

bool gf_eraseQueuedCreate(std::deque<CreateRequest>& queue, const AiAircraftRecord& aircraft)
{
    const auto sameKey = [&](const CreateRequest& r) { return r.key == aircraft.aiKey; };
    const auto keyed = std::ranges::count_if(queue, sameKey);
    if (keyed == 0)
    {
        return false;
    }
    const std::size_t before = queue.size();
    // One keyed entry goes whatever its callsign; with two or more sharing the key, only those
    // also matching the callsign go.
    if (keyed == 1)
    {
        std::erase_if(queue, sameKey);
    }
    else
    {
        std::erase_if(queue,
                      [&](const CreateRequest& r) { return sameKey(r) && r.callsign == aircraft.callsign; });
    }
    // Comparing sizes gives false when shared-key entries all had other callsigns.
    return queue.size() != before;
}

} // namespace ovr
