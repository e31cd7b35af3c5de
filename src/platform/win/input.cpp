// Input routing: mouse input goes to the capturing window or the window under
// the pointer, keys to the focus window; disabled windows take none of it.
// Focus and capture belong to the thread, as in USER32.
#include "platform/win/message_sources.h"
#include "platform/win/window_registry.h"

#include <utility>

namespace ovr::win
{

std::optional<MSG> translateInput(const ThreadQueue& q, const InputEvent& e)
{
    // The registry lock is held throughout, so the Window pointers looked up below stay valid
    // while they are used.
    std::lock_guard lock(registry().mutex);
    Window* top = windowLocked(e.topLevel);
    if (top == nullptr)
    {
        return std::nullopt;
    }
    MSG m{};
    m.time = messageTime();
    if (e.kind == InputKind::KeyDown || e.kind == InputKind::KeyUp)
    {
        // A focus handle that no longer names a window falls back to the top-level window the
        // event arrived on; a disabled target swallows the key.
        Window* target = q.focus != nullptr ? windowLocked(q.focus) : nullptr;
        if (target == nullptr)
        {
            target = top;
        }
        if (!isEnabledLocked(*target))
        {
            return std::nullopt;
        }
        m.hwnd = target->handle;
        m.message = e.kind == InputKind::KeyDown ? WM_KEYDOWN : WM_KEYUP;
        m.wParam = e.key;
        // Repeat count 1; a key up also sets bits 30 and 31 (previously down, now released).
        m.lParam = e.kind == InputKind::KeyDown ? 1 : static_cast<LPARAM>(0xC0000001u);
        // lPrivate carries the character for TranslateMessage, which turns only a WM_KEYDOWN with
        // a nonzero lPrivate into WM_CHAR.
        m.lPrivate = e.kind == InputKind::KeyDown ? static_cast<DWORD>(e.character) : 0;
        return m;
    }
    // Capture wins over hit testing, so a drag keeps going to the capturing window even when the
    // pointer leaves it.
    Window* target = q.capture != nullptr ? windowLocked(q.capture) : nullptr;
    if (target == nullptr)
    {
        target = windowLocked(hitTestLocked(*top, e.point));
    }
    if (target == nullptr || !isEnabledLocked(*target) || !isVisibleLocked(*target))
    {
        return std::nullopt;
    }
    POINT o = originInTopLevelLocked(*target);
    // Target-relative coordinates cut to 16 signed bits: x 10 over a child whose origin is at 30
    // gives -20, packed as 0xFFEC.
    auto x = static_cast<WORD>(static_cast<short>(e.point.x - o.x));
    auto y = static_cast<WORD>(static_cast<short>(e.point.y - o.y));
    m.hwnd = target->handle;
    m.pt = POINT{top->rect.left + e.point.x, top->rect.top + e.point.y};
    switch (e.kind)
    {
    case InputKind::ButtonDown:
        m.message = WM_LBUTTONDOWN;
        m.wParam = 1; // MK_LBUTTON
        m.lParam = MAKELPARAM(x, y);
        break;
    case InputKind::ButtonUp:
        m.message = WM_LBUTTONUP;
        m.lParam = MAKELPARAM(x, y);
        break;
    default:
        // The wheel message puts screen coordinates in lParam, not client ones, and the delta in
        // the high word of wParam.
        m.message = WM_MOUSEWHEEL;
        m.wParam = MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(e.wheelDelta)));
        m.lParam = MAKELPARAM(static_cast<WORD>(static_cast<short>(m.pt.x)),
                              static_cast<WORD>(static_cast<short>(m.pt.y)));
        break;
    }
    return m;
}

bool injectInput(const InputEvent& e)
{
    // The event is queued raw on the thread that owns the top-level window; the target is chosen
    // only when that thread takes it, using focus and capture as they are then.
    auto q = ownerOf(e.topLevel);
    if (!q)
    {
        return false;
    }
    {
        std::lock_guard lock(q->mutex);
        q->input.push_back(e);
        q->markBusyLocked();
    }
    q->wake();
    return true;
}

} // namespace ovr::win

using namespace ovr::win;

HWND SetFocus(HWND hwnd)
{
    auto q = ensureCurrentQueue();
    if (hwnd != nullptr && ownerOf(hwnd) != q)
    {
        return nullptr; // focus is per thread; another thread's window cannot take it from here
    }
    HWND old = q->focus;
    if (old == hwnd)
    {
        return old;
    }
    // Focus is changed before the notifications, so a handler that calls GetFocus already sees the
    // new window.
    q->focus = hwnd;
    if (old != nullptr && IsWindow(old))
    {
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    if (hwnd != nullptr)
    {
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus()
{
    auto q = currentQueue();
    return q ? q->focus : nullptr;
}

HWND SetCapture(HWND hwnd)
{
    auto q = ensureCurrentQueue();
    return std::exchange(q->capture, hwnd);
}

BOOL ReleaseCapture()
{
    if (auto q = currentQueue())
    {
        q->capture = nullptr;
    }
    return TRUE;
}

HWND GetCapture()
{
    auto q = currentQueue();
    return q ? q->capture : nullptr;
}
