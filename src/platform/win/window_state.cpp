// Window state: visibility, enabling, text, geometry and placement. Calls that
// change a window run on its owner thread (marshalled and waited for when made
// elsewhere), the way Windows forwards them as messages.
#include "platform/kernel/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/monitors.h"
#include "platform/win/presenter.h"
#include "platform/win/window_registry.h"

#include <unistd.h>

#include <vector>

namespace ovr::win
{

namespace
{
// Where Windows parks a minimised top-level window.
constexpr RECT minimisedRect{-32000, -32000, -32000 + 160, -32000 + 28};

// Opens the display window the first time a top-level window is shown.
void attachPresenter(HWND hwnd)
{
    // presenterTried is set inside the first locked block, so each top-level window gets at most
    // one attempt, even when openPresenter yields nothing. Child windows never get a presenter.
    PresenterSetup setup;
    {
        std::lock_guard lock(registry().mutex);
        Window* w = windowLocked(hwnd);
        if (w == nullptr || w->parent != nullptr || w->presenterTried)
        {
            return;
        }
        w->presenterTried = true;
        setup.window = hwnd;
        setup.framebuffer = w->framebuffer;
        setup.rect = w->rect;
        setup.title = w->text;
        setup.topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    }
    // openPresenter runs with the registry mutex released. The second lookup stores nothing when
    // the window was removed in the meantime.
    auto presenter = openPresenter(setup);
    std::lock_guard lock(registry().mutex);
    if (Window* w = windowLocked(hwnd))
    {
        w->presenter = std::move(presenter);
    }
}

Presenter* presenterOf(HWND hwnd)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    // The pointer is owned by the Window's unique_ptr and is used after the lock is released. The
    // header marks presenter as owner-thread state.
    return w == nullptr ? nullptr : w->presenter.get();
}

// A child's screen rectangle is the top-level window's screen position plus the child's origin in
// that window, sized by the client rect's right and bottom. Top (100,50), origin (10,20) and
// client 80x30 give {110,70,190,100}.
RECT screenRectLocked(const Window& w)
{
    if (w.parent == nullptr)
    {
        return w.rect;
    }
    const Window* top = windowLocked(topLevelLocked(w));
    POINT o = originInTopLevelLocked(w);
    RECT client = clientRectLocked(w);
    LONG left = (top != nullptr ? top->rect.left : 0) + o.x;
    LONG topY = (top != nullptr ? top->rect.top : 0) + o.y;
    return RECT{left, topY, left + client.right, topY + client.bottom};
}

BOOL readRect(HWND hwnd, LPRECT rect, RECT (*read)(const Window&))
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    // FALSE for an unknown window or a null output pointer. `read` runs under the lock, as the
    // *Locked helpers require.
    if (w == nullptr || rect == nullptr)
    {
        return FALSE;
    }
    *rect = read(*w);
    return TRUE;
}

// Returns TRUE when the window was visible before. Hiding repaints the part of the parent the
// window covered. Showing a hidden window invalidates all of it with erase. Placement changes only
// for top-level windows.
LRESULT showOnOwner(HWND hwnd, int cmd)
{
    bool wasVisible = false;
    bool visible = false;
    bool topLevel = false;
    RECT rect{};
    std::vector<std::shared_ptr<ThreadQueue>> wake;
    {
        std::lock_guard lock(registry().mutex);
        Window* w = windowLocked(hwnd);
        if (w == nullptr)
        {
            return 0;
        }
        wasVisible = (w->style & WS_VISIBLE) != 0;
        topLevel = w->parent == nullptr;
        if (cmd == SW_HIDE)
        {
            // Only a visible child leaves an area to repaint. Its rect is already in the parent's
            // client coordinates, as invalidateLocked expects.
            if (Window* p = windowLocked(w->parent); p != nullptr && wasVisible)
            {
                invalidateLocked(*p, &w->rect, true, wake);
            }
            w->style &= ~WS_VISIBLE;
        }
        else
        {
            bool restore = cmd == SW_SHOWNORMAL || cmd == SW_RESTORE;
            bool minimise = cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE;
            bool maximise = cmd == SW_SHOWMAXIMIZED;
            // normalRect is saved only when leaving the normal state. Minimise followed by
            // maximise therefore keeps the pre-minimise rectangle, not the parked one.
            if (topLevel && (minimise || maximise) && w->showCmd == SW_SHOWNORMAL)
            {
                w->normalRect = w->rect;
            }
            if (topLevel && minimise)
            {
                w->showCmd = SW_SHOWMINIMIZED;
                w->rect = minimisedRect;
            }
            else if (topLevel && maximise)
            {
                w->showCmd = SW_SHOWMAXIMIZED;
                // Maximising fills the work area nearest the normal rectangle, not the current
                // one, which may be parked at -32000.
                w->rect = nearestWorkArea(w->normalRect);
            }
            else if (topLevel && restore && w->showCmd != SW_SHOWNORMAL)
            {
                w->showCmd = SW_SHOWNORMAL;
                w->rect = w->normalRect;
            }
            w->style |= WS_VISIBLE;
            if (!wasVisible)
            {
                invalidateLocked(*w, nullptr, true, wake);
            }
        }
        visible = (w->style & WS_VISIBLE) != 0;
        rect = w->rect;
    }
    // Queues are woken only after the registry mutex is released.
    wakeAll(wake);
    if (topLevel)
    {
        if (visible)
        {
            // Showing the window again reuses the presenter from the first attempt. The presenter
            // is also moved and told to hide when the window is hidden.
            attachPresenter(hwnd);
        }
        if (Presenter* p = presenterOf(hwnd))
        {
            p->move(rect.left, rect.top);
            p->setVisible(visible);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

// Moves the window to (x,y) keeping its size, resizes only child windows, and changes z-order only
// for HWND_TOPMOST or HWND_NOTOPMOST; any other insertAfter is ignored.
LRESULT setPosOnOwner(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    std::vector<std::shared_ptr<ThreadQueue>> wake;
    bool topLevel = false;
    bool topmostChanged = false;
    bool topmost = false;
    RECT rect{};
    {
        std::lock_guard lock(registry().mutex);
        Window* w = windowLocked(hwnd);
        if (w == nullptr)
        {
            return FALSE;
        }
        topLevel = w->parent == nullptr;
        RECT old = w->rect;
        if ((flags & SWP_NOMOVE) == 0)
        {
            // This is an offset, so the size is kept: {10,10,60,40} with x=20, y=5 becomes
            // {20,5,70,35}.
            w->rect = offsetBy(w->rect, x - w->rect.left, y - w->rect.top);
        }
        if ((flags & SWP_NOSIZE) == 0 && !topLevel)
        {
            // A top-level window keeps its framebuffer size: it is fixed.
            w->rect.right = w->rect.left + std::max(cx, 0);
            // A negative cx or cy leaves an empty rectangle rather than an inverted one.
            w->rect.bottom = w->rect.top + std::max(cy, 0);
        }
        if ((flags & SWP_NOZORDER) == 0 && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
        {
            DWORD before = w->exStyle;
            if (insertAfter == HWND_TOPMOST)
            {
                w->exStyle |= WS_EX_TOPMOST;
            }
            else
            {
                w->exStyle &= ~WS_EX_TOPMOST;
            }
            // The presenter is told only when the topmost bit actually flipped.
            topmostChanged = before != w->exStyle;
        }
        topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
        // In the normal state, normalRect follows every move, so a later restore returns here.
        // While minimised or maximised, moves leave it unchanged.
        if (topLevel && w->showCmd == SW_SHOWNORMAL)
        {
            w->normalRect = w->rect;
        }
        if (!topLevel && !sameRect(old, w->rect))
        {
            if (Window* p = windowLocked(w->parent))
            {
                // Both the old and the new area are repainted in the parent, covering what the
                // move uncovered and where the window now sits. An unchanged rect repaints
                // nothing.
                invalidateLocked(*p, &old, true, wake);
                invalidateLocked(*p, &w->rect, true, wake);
            }
        }
        rect = w->rect;
    }
    wakeAll(wake);
    if (Presenter* p = topLevel ? presenterOf(hwnd) : nullptr)
    {
        p->move(rect.left, rect.top);
        if (topmostChanged)
        {
            p->setTopmost(topmost);
        }
    }
    if ((flags & SWP_SHOWWINDOW) != 0)
    {
        // The call is already on the owner thread, so showOnOwner is called directly. Its result
        // does not change the TRUE returned.
        showOnOwner(hwnd, SW_SHOW);
    }
    return TRUE;
}
} // namespace

} // namespace ovr::win

using namespace ovr::win;

BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    // runOnOwner makes the call on the owner thread. An unknown window yields 0, which is FALSE.
    return static_cast<BOOL>(runOnOwner(hwnd, [=] { return showOnOwner(hwnd, cmdShow); }));
}

BOOL IsWindow(HWND hwnd)
{
    return hwnd != nullptr && findWindow(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    // Visibility is decided by isVisibleLocked, whereas IsWindowEnabled reads only this window's
    // own WS_DISABLED bit.
    return w != nullptr && isVisibleLocked(*w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    return static_cast<BOOL>(runOnOwner(hwnd,
                                        [=]() -> LRESULT
                                        {
                                            bool wasDisabled = false;
                                            {
                                                std::lock_guard lock(registry().mutex);
                                                Window* w = windowLocked(hwnd);
                                                if (w == nullptr)
                                                {
                                                    return FALSE;
                                                }
                                                wasDisabled = (w->style & WS_DISABLED) != 0;
                                                if (enable != FALSE)
                                                {
                                                    w->style &= ~WS_DISABLED;
                                                }
                                                else
                                                {
                                                    w->style |= WS_DISABLED;
                                                }
                                            }
                                            // The flags are equal exactly when the state flipped:
                                            // a disabled window with enable TRUE gives true ==
                                            // true. The message and repaint are sent with the lock
                                            // released, because the window procedure runs inside
                                            // SendMessageW.
                                            if (wasDisabled == (enable != FALSE))
                                            {
                                                SendMessageW(hwnd, WM_ENABLE, enable != FALSE ? TRUE : FALSE,
                                                             0);
                                                InvalidateRect(hwnd, nullptr, TRUE);
                                            }
                                            // Returns the previous state: TRUE when the window was
                                            // disabled.
                                            return wasDisabled ? TRUE : FALSE;
                                        }));
}

HWND GetDlgItem(HWND parent, int id)
{
    std::lock_guard lock(registry().mutex);
    Window* p = windowLocked(parent);
    if (p == nullptr)
    {
        ovr::kernel::setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Only direct children are searched, in creation order, and the first matching id wins.
    for (HWND h : p->children)
    {
        Window* c = windowLocked(h);
        if (c != nullptr && c->id == id)
        {
            return h;
        }
    }
    ovr::kernel::setLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    // 0 serves both for an unknown window and for a child whose id is 0.
    return w == nullptr ? 0 : w->id;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    if (proc == nullptr)
    {
        return FALSE;
    }
    std::vector<HWND> descendants;
    {
        std::lock_guard lock(registry().mutex);
        // The lambda takes itself as a parameter so it can recurse. Descendants are listed
        // depth-first, each parent before its children.
        const auto collect = [&descendants](const auto& self, const Window& w) -> void
        {
            for (HWND h : w.children)
            {
                if (const Window* child = windowLocked(h))
                {
                    descendants.push_back(h);
                    self(self, *child);
                }
            }
        };
        if (const Window* p = windowLocked(parent))
        {
            collect(collect, *p);
        }
    }
    // The callback runs without the registry mutex, so it may call functions that take the lock.
    // It works on the snapshot taken above.
    for (HWND h : descendants)
    {
        if (proc(h, lParam) == FALSE)
        {
            break;
        }
    }
    // TRUE even when the callback stopped early or the parent is unknown.
    return TRUE;
}

HWND GetParent(HWND hwnd)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    return w == nullptr ? nullptr : w->parent;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    if (w == nullptr || w->owner == nullptr)
    {
        return 0;
    }
    // The process id is only written when a thread id is returned. For an unknown window,
    // *processId is left untouched.
    if (processId != nullptr)
    {
        *processId = static_cast<DWORD>(getpid());
    }
    return w->owner->threadId;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    // The text goes through WM_SETTEXT, so the window procedure decides what is stored.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (buffer == nullptr || maxCount <= 0)
    {
        return 0;
    }
    // The caller sees an empty string if the window procedure writes nothing.
    buffer[0] = 0;
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd)
{
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL CheckDlgButton(HWND parent, int id, UINT check)
{
    HWND button = GetDlgItem(parent, id);
    if (button == nullptr)
    {
        return FALSE;
    }
    // The BM_SETCHECK result is ignored: TRUE whenever the control exists.
    SendMessageW(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND parent, int id)
{
    HWND button = GetDlgItem(parent, id);
    // A missing control reads as 0, the same value as unchecked.
    return button == nullptr ? 0 : static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0));
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    return readRect(hwnd, rect, screenRectLocked);
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    return readRect(hwnd, rect, clientRectLocked);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    if (w == nullptr || placement == nullptr)
    {
        return FALSE;
    }
    placement->flags = 0;
    // A hidden window reports SW_HIDE whatever its showCmd. The minimised and maximised positions
    // are not tracked and read as (-1,-1).
    placement->showCmd = static_cast<UINT>((w->style & WS_VISIBLE) == 0 ? SW_HIDE : w->showCmd);
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // Top-level windows report their saved normal rectangle. Children report their current screen
    // rectangle.
    placement->rcNormalPosition = w->parent == nullptr ? w->normalRect : screenRectLocked(*w);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return static_cast<BOOL>(
        runOnOwner(hwnd, [=] { return setPosOnOwner(hwnd, insertAfter, x, y, cx, cy, flags); }));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    RECT r;
    if (point == nullptr || !GetWindowRect(hwnd, &r))
    {
        return FALSE;
    }
    // The point is offset by the top-left of GetWindowRect: with left 110 and top 70, (5,5)
    // becomes (115,75).
    point->x += r.left;
    point->y += r.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    RECT r;
    if (point == nullptr || !GetWindowRect(hwnd, &r))
    {
        return FALSE;
    }
    // The inverse of ClientToScreen: the same top-left is subtracted.
    point->x -= r.left;
    point->y -= r.top;
    return TRUE;
}

// Icons and cursors are never drawn by the stand-in; any id yields a handle.
HICON LoadIconW(HINSTANCE /*instance*/, LPCWSTR name)
{
    // Only the low 16 bits of `name` are combined with fixed high bits, so the same id always
    // yields the same handle.
    return reinterpret_cast<HICON>(0x7F000000u | (reinterpret_cast<std::uintptr_t>(name) & 0xFFFF));
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    // Cursors share the icon scheme, so a cursor and an icon with the same id get equal handles.
    return LoadIconW(instance, name);
}

HMODULE GetModuleHandleW(LPCWSTR /*moduleName*/)
{
    // The module name is ignored: every name yields this same handle.
    return reinterpret_cast<HMODULE>(std::uintptr_t{0x400000});
}
