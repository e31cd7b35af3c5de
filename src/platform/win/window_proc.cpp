// Default message handling, subclassing and the window longs.
#include "platform/kernel/last_error.h"
#include "platform/win/gdi32.h"
#include "platform/win/presenter.h"
#include "platform/win/utf16.h"
#include "platform/win/window_registry.h"

#include <algorithm>
#include <utility>

namespace ovr::win
{

namespace
{

// Copies the text before taking the lock. A null lParam stores an empty string. The presenter's
// title is set outside the lock, from the pointer taken while the lock was held. Returns FALSE if
// the window no longer exists.
LRESULT setText(HWND hwnd, LPARAM lParam)
{
    auto text = reinterpret_cast<LPCWSTR>(lParam);
    std::wstring value = text != nullptr ? std::wstring(text, unitLength(text)) : std::wstring();
    Presenter* presenter = nullptr;
    {
        std::lock_guard lock(registry().mutex);
        Window* w = windowLocked(hwnd);
        if (w == nullptr)
        {
            return FALSE;
        }
        w->text = value;
        presenter = w->presenter.get();
    }
    if (presenter != nullptr)
    {
        presenter->setTitle(value);
    }
    return TRUE;
}

// capacity counts WCHARs including the terminator. At most capacity - 1 units are copied and the
// result is always terminated; for example "Hello" with capacity 4 gives "Hel" and returns 3. A
// null buffer or zero capacity writes nothing and returns 0.
LRESULT getText(HWND hwnd, WPARAM capacity, LPARAM lParam)
{
    auto buffer = reinterpret_cast<LPWSTR>(lParam);
    if (buffer == nullptr || capacity == 0)
    {
        return 0;
    }
    std::wstring text = storedText(hwnd);
    std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

// Sets the DC's text and background colours and returns the system brush for the background index
// as the message result.
LRESULT colourDefaults(WPARAM hdcParam, int background)
{
    auto hdc = reinterpret_cast<HDC>(hdcParam);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(background));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

// Fills the whole client area, in client coordinates, with the class brush and returns 1. It
// returns 0 when the window is gone or the class has no brush, meaning nothing was erased.
LRESULT eraseBackground(HWND hwnd, WPARAM hdcParam)
{
    HBRUSH background = nullptr;
    RECT client{};
    {
        std::lock_guard lock(registry().mutex);
        Window* w = windowLocked(hwnd);
        if (w == nullptr)
        {
            return 0;
        }
        background = w->windowClass->background;
        client = clientRectLocked(*w);
    }
    if (background == nullptr)
    {
        return 0;
    }
    FillRect(reinterpret_cast<HDC>(hdcParam), &client, background);
    return 1;
}
} // namespace

} // namespace ovr::win

using namespace ovr::win;

// Any message not listed returns 0. WM_NCCREATE returns TRUE so creation goes on, and WM_CLOSE
// destroys the window. WM_PAINT pairs BeginPaint and EndPaint without drawing anything.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return eraseBackground(hwnd, wParam);
    case WM_SETTEXT:
        return setText(hwnd, lParam);
    case WM_GETTEXT:
        return getText(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH:
        // The count excludes the terminator, so a caller should allocate one more unit for
        // WM_GETTEXT.
        return static_cast<LRESULT>(storedText(hwnd).size());
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        return colourDefaults(wParam, COLOR_WINDOW);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return colourDefaults(wParam, COLOR_BTNFACE);
    case WM_MOUSEWHEEL:
        // An unhandled wheel goes up to the parent, as on Windows.
        if (HWND parent = GetParent(hwnd))
        {
            return SendMessageW(parent, msg, wParam, lParam);
        }
        return 0;
    default:
        return 0;
    }
}

// A null procedure yields 0 instead of a call.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return proc != nullptr ? proc(hwnd, msg, wParam, lParam) : 0;
}

// Returns the previous value. The last error is cleared first, so a caller can tell a previous
// value of 0 from failure. A new GWLP_WNDPROC takes effect from the next message, because
// callWindowProc reads w->proc on each call.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    if (w == nullptr)
    {
        ovr::kernel::setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    ovr::kernel::setLastError(0);
    switch (index)
    {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(std::exchange(w->proc, reinterpret_cast<WNDPROC>(value)));
    case GWLP_USERDATA:
        return std::exchange(w->userData, value);
    case GWLP_ID:
        // The id is an int, so only the low bits of value are stored.
        return std::exchange(w->id, static_cast<int>(value));
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(std::exchange(w->instance, reinterpret_cast<HINSTANCE>(value)));
    case GWL_STYLE:
        return static_cast<LONG_PTR>(std::exchange(w->style, static_cast<DWORD>(value)));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(std::exchange(w->exStyle, static_cast<DWORD>(value)));
    default:
        ovr::kernel::setLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Unlike the setter, success does not clear the last error, so a 0 result can only be told apart
// by checking the index and handle.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    if (w == nullptr)
    {
        ovr::kernel::setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index)
    {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_ID:
        return w->id;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    default:
        ovr::kernel::setLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}
