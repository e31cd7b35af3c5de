// Update regions and the paint cycle. InvalidateRect may come from any thread:
// it only adds to regions and wakes the owner, which later synthesises one
// WM_PAINT per window however many invalidations arrived. BeginPaint hands out
// a DC clipped to the update region, so a full-window BitBlt in the painter
// touches only what was invalid.
#include "platform/win/gdi/gdi_objects.h"
#include "platform/win/gdi/paint_record.h"
#include "platform/win/message_sources.h"
#include "platform/win/window_registry.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace ovr::win
{

namespace
{

// WS_CLIPCHILDREN: what a window paints does not reach its children. The
// pixels under its visible children are kept at BeginPaint and put back at
// EndPaint, as a clip without the children's rectangles would leave them.
struct KeptArea
{
    // Surface coordinates of the saved block.
    RECT rect;
    // Row-major, one word per pixel, exactly width times height of rect; restoreKept reads it in
    // the same order.
    std::vector<std::uint32_t> pixels;
};

struct KeptChildren
{
    // Held so EndPaint writes back into the very image BeginPaint drew on.
    std::shared_ptr<Image> surface;
    std::vector<KeptArea> areas;
};

std::mutex g_keptMutex;
// Keyed by the DC BeginPaint returned. In this file its mutex is never held together with the
// registry mutex.
std::unordered_map<HDC, KeptChildren> g_kept;

// Under the registry's mutex.
std::vector<KeptArea> keepChildrenLocked(const Window& w, POINT origin, const RECT& painted,
                                         const Image& surface)
{
    std::vector<KeptArea> kept;
    // Clamping to the image keeps every surface.at call inside it.
    const RECT frame{0, 0, surface.width, surface.height};
    for (HWND h : w.children)
    {
        const Window* child = windowLocked(h);
        if (child == nullptr || (child->style & WS_VISIBLE) == 0)
        {
            continue;
        }
        // The child's rect is moved by the painting window's origin into surface coordinates; with
        // origin (10,20), {5,5,55,25} becomes {15,25,65,45} before it is cut to the painted area
        // and the frame.
        const RECT area =
            intersection(intersection(offsetBy(child->rect, origin.x, origin.y), painted), frame);
        if (isEmpty(area))
        {
            continue;
        }
        KeptArea k{area, {}};
        for (LONG y = area.top; y < area.bottom; ++y)
        {
            for (LONG x = area.left; x < area.right; ++x)
            {
                k.pixels.push_back(surface.at(static_cast<int>(x), static_cast<int>(y)));
            }
        }
        kept.push_back(std::move(k));
    }
    return kept;
}

void restoreKept(HDC hdc)
{
    KeptChildren kept;
    {
        const std::lock_guard lock(g_keptMutex);
        const auto it = g_kept.find(hdc);
        if (it == g_kept.end())
        {
            return;
        }
        // The entry is moved out and erased under the lock, so a second EndPaint with the same DC
        // finds nothing.
        kept = std::move(it->second);
        g_kept.erase(it);
    }
    // Pixels are written back under the registry mutex, the lock held when keepChildrenLocked read
    // them.
    const std::lock_guard lock(registry().mutex);
    for (const KeptArea& area : kept.areas)
    {
        std::size_t i = 0;
        for (LONG y = area.rect.top; y < area.rect.bottom; ++y)
        {
            for (LONG x = area.rect.left; x < area.rect.right; ++x)
            {
                kept.surface->at(static_cast<int>(x), static_cast<int>(y)) = area.pixels[i++];
            }
        }
    }
}

} // namespace

// Returns the first window, in each visible top-level's paint order, that has a non-empty update
// region, is visible and belongs to q. It must be filter itself or have filter as an ancestor; a
// null filter matches any window.
HWND windowNeedingPaint(const ThreadQueue& q, HWND filter)
{
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    for (HWND top : reg.topLevels)
    {
        Window* w = windowLocked(top);
        if (w == nullptr || w->owner.get() != &q || !isVisibleLocked(*w))
        {
            continue;
        }
        for (Window* candidate : paintOrderLocked(*w))
        {
            if (candidate->update.empty() || !isVisibleLocked(*candidate))
            {
                continue;
            }
            bool matches = filter == nullptr;
            // Walks up the parents until a match or the top.
            for (Window* up = candidate; !matches && up != nullptr; up = windowLocked(up->parent))
            {
                matches = up->handle == filter;
            }
            if (matches)
            {
                return candidate->handle;
            }
        }
    }
    return nullptr;
}

} // namespace ovr::win

using namespace ovr::win;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    // Queues are collected under the lock and woken only after it is released, so a woken owner
    // can take the registry mutex.
    std::vector<std::shared_ptr<ThreadQueue>> wake;
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        // A null hwnd invalidates every top-level with a null rect.
        if (hwnd == nullptr)
        {
            for (HWND top : reg.topLevels)
            {
                if (Window* w = windowLocked(top))
                {
                    invalidateLocked(*w, nullptr, erase != FALSE, wake);
                }
            }
        }
        else
        {
            Window* w = windowLocked(hwnd);
            if (w == nullptr)
            {
                return FALSE;
            }
            invalidateLocked(*w, rect, erase != FALSE, wake);
        }
    }
    wakeAll(wake);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    if (w == nullptr)
    {
        return FALSE;
    }
    // A null rect drops the whole region and the pending erase; a partial validate leaves erase as
    // it was.
    if (rect == nullptr)
    {
        w->update.clear();
        w->erase = false;
    }
    else
    {
        // Only a fully covered piece can be dropped from a rectangle list.
        RectRegion keep;
        // With update {0,0,100,100}, validating {0,0,50,100} keeps the piece whole, because it is
        // not fully inside the rect.
        for (const RECT& r : w->update.rects())
        {
            if (!sameRect(intersection(r, *rect), r))
            {
                keep.add(r);
            }
        }
        w->update = keep;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL /*erase*/)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    if (w == nullptr)
    {
        return FALSE;
    }
    // The bounding box of all pieces; the erase argument is ignored.
    if (rect != nullptr)
    {
        *rect = w->update.bounds();
    }
    // FALSE when nothing is pending, even if the handle is valid.
    return w->update.empty() ? FALSE : TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    if (ps == nullptr)
    {
        return nullptr;
    }
    *ps = PAINTSTRUCT{};
    // ps is already zeroed, so every early return leaves hdc null.
    RectRegion region;
    bool erase = false;
    POINT origin{0, 0};
    RectRegion clip;
    std::shared_ptr<Image> surface;
    std::vector<KeptArea> keptChildren;
    {
        std::lock_guard lock(registry().mutex);
        Window* w = windowLocked(hwnd);
        if (w == nullptr)
        {
            return nullptr;
        }
        // Region and erase flag are taken and reset in one locked step, so later invalidations
        // build a fresh region for the next WM_PAINT. clear() leaves the window empty whatever the
        // move left behind.
        region = std::move(w->update);
        w->update.clear();
        erase = w->erase;
        w->erase = false;
        ++w->paintCount;
        Window* top = windowLocked(topLevelLocked(*w));
        origin = originInTopLevelLocked(*w);
        if (top != nullptr && top->framebuffer && isVisibleLocked(*w))
        {
            surface = top->framebuffer;
            // The update region moves into top-level coordinates, then is cut to the visible area;
            // with origin (10,20), {0,0,30,40} becomes {10,20,40,60}. Its bounds mark the
            // framebuffer dirty, and frameVersion is bumped.
            clip = region.offset(origin.x, origin.y).clippedTo(visibleAreaLocked(*w));
            top->dirty = unionOf(top->dirty, clip.bounds());
            ++top->frameVersion;
            if ((w->style & WS_CLIPCHILDREN) != 0)
            {
                // The kept pixels cover children inside the clip's bounding box, even where no
                // clip piece reaches.
                keptChildren = keepChildrenLocked(*w, origin, clip.bounds(), *surface);
            }
        }
        else
        {
            // A hidden window or a missing framebuffer gets a throwaway 1x1 image and an empty
            // clip.
            surface = std::make_shared<Image>(1, 1); // nothing to show: draw nowhere
        }
    }
    HDC hdc = createWindowDc(hwnd, surface, origin, clip);
    // Recorded after the DC exists because the map is keyed by it, and only when something was
    // kept.
    if (!keptChildren.empty())
    {
        const std::lock_guard lock(g_keptMutex);
        g_kept[hdc] = KeptChildren{surface, std::move(keptChildren)};
    }
    paint_record::beginPaint(hwnd);
    ps->hdc = hdc;
    // rcPaint stays in window coordinates, taken from the region before the offset.
    ps->rcPaint = region.bounds();
    if (erase)
    {
        // fErase is TRUE when WM_ERASEBKGND returns 0, that is, when the handler did not erase.
        ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
    }
    return hdc;
}

BOOL EndPaint(HWND /*hwnd*/, const PAINTSTRUCT* ps)
{
    // Kept pixels go back before the DC is removed, while its handle still finds the entry.
    paint_record::endPaint();
    if (ps != nullptr)
    {
        restoreKept(ps->hdc);
        removeDc(ps->hdc);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    // Handles are gathered under the lock and dispatched after it is released. Window procedures
    // call functions here that take the same non-recursive mutex.
    std::vector<HWND> pending;
    {
        std::lock_guard lock(registry().mutex);
        Window* w = windowLocked(hwnd);
        if (w == nullptr)
        {
            return FALSE;
        }
        for (Window* at : paintOrderLocked(*w))
        {
            if (!at->update.empty() && isVisibleLocked(*at))
            {
                pending.push_back(at->handle);
            }
        }
    }
    for (HWND h : pending)
    {
        // The window procedure may have painted a child already.
        RECT r;
        if (GetUpdateRect(h, &r, FALSE))
        {
            MSG m{h, WM_PAINT, 0, 0, messageTime(), {0, 0}, 0};
            // Each WM_PAINT is dispatched on the window's owner thread.
            runOnOwner(h, [&] { return DispatchMessageW(&m); });
        }
    }
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    if (hwnd == nullptr)
    {
        // A null hwnd gets CreateCompatibleDC(nullptr), not a window DC.
        return CreateCompatibleDC(nullptr);
    }
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    if (w == nullptr)
    {
        return nullptr;
    }
    Window* top = windowLocked(topLevelLocked(*w));
    if (top == nullptr || !top->framebuffer)
    {
        return nullptr;
    }
    // GetDC draws outside the paint cycle with no update region, so the whole visible area is
    // marked dirty and used as the clip.
    ++top->frameVersion;
    top->dirty = unionOf(top->dirty, visibleAreaLocked(*w));
    return createWindowDc(hwnd, top->framebuffer, originInTopLevelLocked(*w),
                          RectRegion(visibleAreaLocked(*w)));
}

int ReleaseDC(HWND /*hwnd*/, HDC hdc)
{
    // 1 only when the DC was known and removed; hwnd is ignored.
    return removeDc(hdc) ? 1 : 0;
}
