/*
 * Runs work on the main window's thread. gf_windowWork queues work only while a QueuedWindowWork
 * lives on the asking thread and that thread is not the window's; gf_postWindowWork queues from
 * any thread but the window's. Both post kWindowWorkMessage, whose handler drains the shared queue
 * in order.
 */
#include "gui/window_work.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "gui/app_window.h"
#include "platform/kernel/kernel32.h"

namespace ovr
{

namespace
{

thread_local bool t_queueWindowWork = false;
std::atomic<std::thread::id> g_windowThread{};
std::mutex g_workMutex;
std::deque<std::function<void()>> g_work;

} // namespace

void gf_windowWork(std::function<void()> work)
{
    const HWND window = g_hMainWnd.load();
    if (!t_queueWindowWork || window == nullptr || g_windowThread.load() == std::this_thread::get_id())
    {
        work();
        return;
    }
    {
        const std::lock_guard lock(g_workMutex);
        g_work.push_back(std::move(work));
    }
    // Posting never waits. A window that takes no more messages (it is
    // closing) needs no more work.
    PostMessageW(window, kWindowWorkMessage, 0, 0);
}

bool gf_postWindowWork(std::function<void()> work)
{
    const HWND window = g_hMainWnd.load();
    if (window == nullptr || GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
    {
        return false;
    }
    {
        const std::lock_guard lock(g_workMutex);
        g_work.push_back(std::move(work));
    }
    PostMessageW(window, kWindowWorkMessage, 0, 0);
    return true;
}

void gf_noteWindowThread()
{
    g_windowThread.store(std::this_thread::get_id());
}

void gf_runQueuedWindowWork()
{
    std::deque<std::function<void()>> work;
    {
        const std::lock_guard lock(g_workMutex);
        // The queue is taken out whole and run outside the lock, so work that asks for more window
        // work does not block on the mutex. That new work waits for its own posted message.
        work.swap(g_work);
    }
    for (const std::function<void()>& w : work)
    {
        w();
    }
}

// Keeps the previous flag so that nested holders each restore it when destroyed.
QueuedWindowWork::QueuedWindowWork() : before_(std::exchange(t_queueWindowWork, true)) {}

QueuedWindowWork::~QueuedWindowWork()
{
    t_queueWindowWork = before_;
}

} // namespace ovr
