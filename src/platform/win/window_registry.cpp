/*
 * Keeps the process-wide table of window classes and windows, keyed by handle and guarded by one
 * mutex. Functions ending in Locked do not lock; their callers must hold registry().mutex. A
 * child's rect is relative to its parent's client area, so origin, visibility, enabled state and
 * clipping come from walking the parent chain. Invalidation gathers the owner queues into a list
 * that callers wake after unlocking. Window objects and control state are held in local
 * shared_ptrs or unique_ptrs, so they are destroyed outside the lock.
 */
#include "platform/win/window_registry.h"

#include "platform/win/controls/controls.h"
#include "platform/win/message_queue.h"
#include "platform/win/presenter.h"

#include <algorithm>
#include <utility>

namespace ovr::win
{

Window::~Window() = default;

// Handles come from a counter that only grows in steps of 4, so a removed window's handle is not
// handed out again.
HWND Registry::newHandle()
{
    std::uintptr_t value = nextHandle_;
    nextHandle_ += 4;
    return reinterpret_cast<HWND>(value);
}

// The system classes are added at construction, so they exist before the first lookup.
Registry::Registry()
{
    registerSystemClasses(*this);
}

// The function-local static is built on first use, and C++ makes that initialisation thread-safe.
Registry& registry()
{
    static Registry r;
    return r;
}

// The returned raw pointer is only valid while the caller keeps the lock.
Window* windowLocked(HWND hwnd)
{
    auto& reg = registry();
    auto it = reg.windows.find(hwnd);
    return it == reg.windows.end() ? nullptr : it->second.get();
}

// Returns a shared_ptr, so the Window outlives its removal from the map while the caller holds it.
std::shared_ptr<Window> findWindow(HWND hwnd)
{
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.windows.find(hwnd);
    return it == reg.windows.end() ? nullptr : it->second;
}

std::shared_ptr<ThreadQueue> ownerOf(HWND hwnd)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    return w == nullptr ? nullptr : w->owner;
}

// Origin (0, 0) with the rect's size; for example rect {10, 20, 110, 70} gives {0, 0, 100, 50}.
RECT clientRectLocked(const Window& w)
{
    return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

// Stops at a missing parent and returns the highest window reached.
HWND topLevelLocked(const Window& w)
{
    const Window* at = &w;
    while (at->parent != nullptr)
    {
        const Window* up = windowLocked(at->parent);
        if (up == nullptr)
        {
            break;
        }
        at = up;
    }
    return at->handle;
}

// Adds each level's offset up to, but not including, the top-level window. For example, a window
// at (10, 5) inside a child at (20, 30) of the top-level window gives (30, 35).
POINT originInTopLevelLocked(const Window& w)
{
    POINT o{0, 0};
    const Window* at = &w;
    while (at->parent != nullptr)
    {
        o.x += at->rect.left;
        o.y += at->rect.top;
        at = windowLocked(at->parent);
        if (at == nullptr)
        {
            break;
        }
    }
    return o;
}

// Starts from the window's client area in top-level coordinates and intersects it with each
// ancestor's client area, so parts scrolled or sized outside any ancestor drop out.
RECT visibleAreaLocked(const Window& w)
{
    POINT o = originInTopLevelLocked(w);
    RECT area = offsetBy(clientRectLocked(w), o.x, o.y);
    const Window* at = &w;
    while (at->parent != nullptr)
    {
        at = windowLocked(at->parent);
        if (at == nullptr)
        {
            break;
        }
        POINT po = originInTopLevelLocked(*at);
        area = intersection(area, offsetBy(clientRectLocked(*at), po.x, po.y));
    }
    return area;
}

// True only when this window and every ancestor still in the map have WS_VISIBLE.
bool isVisibleLocked(const Window& w)
{
    for (const Window* at = &w; at != nullptr; at = at->parent ? windowLocked(at->parent) : nullptr)
    {
        if ((at->style & WS_VISIBLE) == 0)
        {
            return false;
        }
    }
    return true;
}

bool isEnabledLocked(const Window& w)
{
    for (const Window* at = &w; at != nullptr; at = at->parent ? windowLocked(at->parent) : nullptr)
    {
        if ((at->style & WS_DISABLED) != 0)
        {
            return false;
        }
    }
    return true;
}

// Does nothing for a hidden window or an empty clipped rect. Otherwise it adds the rect to the
// update region and sets erase, which stays set once any call asks for it. The owner queue is
// added to wake at most once.
void invalidateLocked(Window& w, const RECT* rect, bool erase,
                      std::vector<std::shared_ptr<ThreadQueue>>& wake)
{
    if (!isVisibleLocked(w))
    {
        return;
    }
    RECT client = clientRectLocked(w);
    RECT r = rect != nullptr ? intersection(*rect, client) : client;
    if (isEmpty(r))
    {
        return;
    }
    w.update.add(r);
    w.erase = w.erase || erase;
    if (std::find(wake.begin(), wake.end(), w.owner) == wake.end())
    {
        wake.push_back(w.owner);
    }
    if ((w.style & WS_CLIPCHILDREN) != 0)
    {
        return;
    }
    // Without WS_CLIPCHILDREN the parent paints over its children, so they
    // must repaint after it.
    for (HWND h : w.children)
    {
        if (Window* child = windowLocked(h))
        {
            // Moves the rect into the child's coordinates: {0, 0, 100, 100} over a child at (30,
            // 40) becomes {-30, -40, 70, 60}, and the recursive call clips it to the child's
            // client area.
            RECT inChild = offsetBy(r, -child->rect.left, -child->rect.top);
            invalidateLocked(*child, &inChild, erase, wake);
        }
    }
}

namespace
{
// Pre-order, so a parent comes before its children and is painted under them. Overlay children are
// set aside for later instead of being descended into.
void collectPaintOrder(Window& w, std::vector<Window*>& order, std::vector<Window*>& overlays)
{
    order.push_back(&w);
    for (HWND h : w.children)
    {
        if (Window* child = windowLocked(h))
        {
            if (child->overlay)
            {
                overlays.push_back(child);
            }
            else
            {
                collectPaintOrder(*child, order, overlays);
            }
        }
    }
}

// Walks the children from last to first, so the most recently added sibling wins. The point is
// moved into the child's coordinates for the next level, where only non-overlay children are
// searched. Returns the deepest hit, or null.
HWND hitChildren(Window& parent, POINT pt, bool overlays)
{
    for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it)
    {
        Window* child = windowLocked(*it);
        if (child == nullptr || child->overlay != overlays || (child->style & WS_VISIBLE) == 0 ||
            !containsPoint(child->rect, pt.x, pt.y))
        {
            continue;
        }
        POINT inner{pt.x - child->rect.left, pt.y - child->rect.top};
        HWND deeper = hitChildren(*child, inner, false);
        return deeper != nullptr ? deeper : child->handle;
    }
    return nullptr;
}
} // namespace

// Overlays are appended after every ordinary window, so they are painted last and end up on top.
std::vector<Window*> paintOrderLocked(Window& topLevel)
{
    std::vector<Window*> order;
    std::vector<Window*> overlays;
    collectPaintOrder(topLevel, order, overlays);
    for (Window* o : overlays)
    {
        collectPaintOrder(*o, order, overlays);
    }
    return order;
}

HWND hitTestLocked(Window& topLevel, POINT point)
{
    // Overlays are tested first, then ordinary children, then the top-level client area itself; a
    // point outside all of them gives null.
    if (HWND over = hitChildren(topLevel, point, true))
    {
        return over;
    }
    if (HWND child = hitChildren(topLevel, point, false))
    {
        return child;
    }
    return containsPoint(clientRectLocked(topLevel), point.x, point.y) ? topLevel.handle : nullptr;
}

// The procedure is read under the lock but called without it, so the procedure can use registry
// functions. A window that is gone yields 0.
LRESULT callWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        std::lock_guard lock(registry().mutex);
        if (Window* w = windowLocked(hwnd))
        {
            proc = w->proc;
        }
    }
    return proc != nullptr ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Runs fn on the thread that owns the window, or returns 0 if the window no longer exists.
LRESULT runOnOwner(HWND hwnd, const std::function<LRESULT()>& fn)
{
    auto owner = ownerOf(hwnd);
    return owner ? runOnThread(owner, fn) : 0;
}

// Each queue is marked busy under its own mutex, and that mutex is released before the queue is
// woken.
void wakeAll(const std::vector<std::shared_ptr<ThreadQueue>>& queues)
{
    for (const auto& q : queues)
    {
        {
            std::lock_guard lock(q->mutex);
            q->markBusyLocked();
        }
        q->wake();
    }
}

std::wstring storedText(HWND hwnd)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    return w == nullptr ? std::wstring() : w->text;
}

void setStoredText(HWND hwnd, std::wstring text)
{
    std::lock_guard lock(registry().mutex);
    if (Window* w = windowLocked(hwnd))
    {
        w->text = std::move(text);
    }
}

// Keeps the top-left corner and sets the size; values are stored as given.
void setWindowSize(HWND hwnd, int width, int height)
{
    std::lock_guard lock(registry().mutex);
    if (Window* w = windowLocked(hwnd))
    {
        w->rect.right = w->rect.left + width;
        w->rect.bottom = w->rect.top + height;
    }
}

void markOverlay(HWND hwnd)
{
    std::lock_guard lock(registry().mutex);
    if (Window* w = windowLocked(hwnd))
    {
        w->overlay = true;
    }
}

// old is declared before the lock_guard, so the replaced control state is destroyed after the lock
// is released.
void attachControl(HWND hwnd, std::unique_ptr<ControlState> state)
{
    std::unique_ptr<ControlState> old;
    std::lock_guard lock(registry().mutex);
    if (Window* w = windowLocked(hwnd))
    {
        old = std::exchange(w->control, std::move(state));
    }
}

const WindowClass* classOfLocked(const Window& w)
{
    return w.windowClass.get();
}

// Removes every window owned by queue, then drops handles in topLevels and in any child list that
// no longer exist in the map. The removed Windows are kept in dropped until the lock is gone.
void forgetWindowsOf(const ThreadQueue* queue)
{
    std::vector<std::shared_ptr<Window>> dropped;
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        for (auto it = reg.windows.begin(); it != reg.windows.end();)
        {
            if (it->second->owner.get() == queue)
            {
                dropped.push_back(it->second);
                it = reg.windows.erase(it);
            }
            else
            {
                ++it;
            }
        }
        std::erase_if(reg.topLevels, [&](HWND h) { return reg.windows.count(h) == 0; });
        for (auto& [h, w] : reg.windows)
        {
            std::erase_if(w->children, [&](HWND c) { return reg.windows.count(c) == 0; });
        }
    }
    // Control state and presenters go away here, outside the lock.
    dropped.clear();
}

} // namespace ovr::win
