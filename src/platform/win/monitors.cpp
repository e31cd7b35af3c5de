/*
 * Keeps a process-wide, mutex-guarded list of monitor descriptions and answers Win32-style monitor
 * queries from it. setMonitors replaces the list, and pick chooses an index by overlap and then by
 * the flags. MonitorFromRect hands out that index plus one as the handle, and GetMonitorInfoW
 * turns it back into an index, so a null handle never names a monitor. A handle is a position in
 * the current list, so it only means the same monitor until the next setMonitors.
 */
#include "platform/win/monitors.h"

#include "platform/win/rect_region.h"
#include "platform/win/user32.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>

namespace ovr::win
{

namespace
{
std::vector<MonitorSpec> defaultMonitors()
{
    // One primary 1920x1080 monitor whose work area is 40 pixels shorter.
    return {MonitorSpec{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}};
}

// The list starts as the default, so queries answer before any setMonitors call.
struct MonitorTable
{
    std::mutex mutex;
    std::vector<MonitorSpec> monitors = defaultMonitors();
};

// A function-local static, so it is built on first use and C++ makes that first construction
// thread-safe.
MonitorTable& table()
{
    static MonitorTable t;
    return t;
}

long long area(const RECT& r)
{
    // The product is taken in long long, so large rectangles do not overflow; {0,0,1920,1080}
    // gives 2073600.
    return isEmpty(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

long long squaredDistance(const RECT& a, const RECT& b)
{
    // The gap along each axis is 0 when the projections overlap; for a={0,0,1920,1080} and
    // b={2000,10,2100,20}, dx=80 and dy=0, giving 6400. Squaring keeps the order of distances
    // without a square root.
    long long dx = std::max({0L, static_cast<long>(b.left - a.right), static_cast<long>(a.left - b.right)});
    long long dy = std::max({0L, static_cast<long>(b.top - a.bottom), static_cast<long>(a.top - b.bottom)});
    return dx * dx + dy * dy;
}

// Index of the monitor for rect: the largest overlap; for an empty rect the
// monitor holding its corner; otherwise as flags say.
std::optional<std::size_t> pick(const std::vector<MonitorSpec>& list, const RECT& r, DWORD flags)
{
    std::optional<std::size_t> best;
    long long bestArea = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        long long a = area(intersection(list[i].monitor, r));
        // Strict > keeps the earlier monitor on ties. An empty rect overlaps nothing, so it takes
        // the first monitor that contains its top-left corner, and !best stops a later one from
        // replacing it.
        if (a > bestArea || (isEmpty(r) && !best && containsPoint(list[i].monitor, r.left, r.top)))
        {
            best = i;
            bestArea = a;
        }
    }
    // A hit, an empty list or MONITOR_DEFAULTTONULL returns as it stands, possibly with no index.
    if (best || list.empty() || flags == MONITOR_DEFAULTTONULL)
    {
        return best;
    }
    if (flags == MONITOR_DEFAULTTOPRIMARY)
    {
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            if (list[i].primary)
            {
                return i;
            }
        }
        // With no monitor marked primary, the first one stands in.
        return 0;
    }
    // Any other flags value, MONITOR_DEFAULTTONEAREST included, takes the closest monitor; ties
    // keep the first.
    long long bestDistance = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        long long d = squaredDistance(list[i].monitor, r);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}
} // namespace

void setMonitors(std::vector<MonitorSpec> monitors)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // An empty list restores the default, so this path never leaves the table empty.
    t.monitors = monitors.empty() ? defaultMonitors() : std::move(monitors);
}

RECT nearestWorkArea(const RECT& rect)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto i = pick(t.monitors, rect, MONITOR_DEFAULTTONEAREST);
    // The zero rect is returned only if pick yields no index.
    return i ? t.monitors[*i].work : RECT{0, 0, 0, 0};
}

} // namespace ovr::win

using namespace ovr::win;

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags)
{
    if (rect == nullptr)
    {
        return nullptr;
    }
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto i = pick(t.monitors, *rect, flags);
    // Adding one keeps nullptr free to mean "no monitor".
    return i ? reinterpret_cast<HMONITOR>(*i + 1) : nullptr;
}

BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    // A larger cbSize is accepted, but only the MONITORINFO fields are filled.
    if (info == nullptr || info->cbSize < sizeof(MONITORINFO))
    {
        return FALSE;
    }
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto index = reinterpret_cast<std::uintptr_t>(monitor);
    // Zero is the null handle, and anything past the current list fails.
    if (index == 0 || index > t.monitors.size())
    {
        return FALSE;
    }
    const MonitorSpec& m = t.monitors[index - 1];
    info->rcMonitor = m.monitor;
    info->rcWork = m.work;
    info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}
