#include "platform/kernel/threads.h"

#include <atomic>

DWORD GetCurrentThreadId()
{
    static std::atomic<DWORD> next{1};
    thread_local const DWORD id = next.fetch_add(1);
    return id;
}
