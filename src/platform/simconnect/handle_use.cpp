/*
 * Tracks which thread is inside a call on each connection handle, so that a second thread starting
 * a call on a busy handle is reported and the process aborted. A HandleUse lives for one call: its
 * constructor registers the call and its destructor unregisters it, both under one global mutex.
 */
#include "platform/simconnect/handle_use.h"

#include "platform/simconnect/world_core.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace ovr::sim::detail
{
namespace
{

struct Use
{
    std::thread::id thread;
    // Nested calls on the owning thread raise depth, and the entry is erased when depth returns to
    // 0.
    int depth = 0;
    const char* fn = nullptr; // the outermost call
};

std::mutex g_usesMutex;
std::map<HANDLE, Use>& uses()
{
    static std::map<HANDLE, Use> map;
    return map;
}

[[noreturn]] void overlapped(HANDLE h, const char* fn, const char* during)
{
    std::fprintf(stderr,
                 "SimConnect stand-in: %s on connection %p began while another thread was in %s on it; "
                 "a connection takes one call at a time\n",
                 fn, h, during);
    std::fflush(stderr);
    currentCore().noteOverlap(fn, during);
    std::abort();
}

} // namespace

HandleUse::HandleUse(HANDLE h, const char* fn) : h_(h)
{
    if (h_ == nullptr)
    {
        return; // refused as a call without a connection, whoever makes it
    }
    const char* during = nullptr;
    {
        const std::lock_guard lock(g_usesMutex);
        Use& use = uses()[h_];
        if (use.depth > 0 && use.thread != std::this_thread::get_id())
        {
            during = use.fn;
        }
        else if (use.depth++ == 0)
        {
            use.thread = std::this_thread::get_id();
            use.fn = fn;
        }
    }
    // overlapped runs outside the lock and never returns, so depth is never raised for the refused
    // call.
    if (during != nullptr)
    {
        overlapped(h_, fn, during);
    }
}

HandleUse::~HandleUse()
{
    if (h_ == nullptr)
    {
        return;
    }
    const std::lock_guard lock(g_usesMutex);
    const auto it = uses().find(h_);
    if (it != uses().end() && --it->second.depth == 0)
    {
        uses().erase(it);
    }
}

} // namespace ovr::sim::detail
