/*
 * Supports the built-in controls. It registers their window classes with their procedures. It also
 * gives the controls helpers to notify the parent through WM_COMMAND, ask the parent for colours,
 * keep a font handle, and read geometry or points from messages.
 */
#include "platform/win/controls/controls.h"

#include "platform/win/window_registry.h"

namespace ovr::win
{

void registerSystemClasses(Registry& registry)
{
    struct Spec
    {
        const wchar_t* name;
        WNDPROC proc;
    };
    static constexpr Spec specs[] = {
        {L"Button", buttonProc},
        {L"Edit", editProc},
        {L"ComboBox", comboBoxProc},
        {L"ComboLBox", comboListProc},
    };
    for (const Spec& s : specs)
    {
        auto c = std::make_shared<WindowClass>();
        c->name = s.name;
        // Each class gets a new atom and is marked as a system class.
        c->atom = registry.newAtom();
        c->proc = s.proc;
        c->system = true;
        registry.classes.push_back(std::move(c));
    }
}

// WM_SETFONT stores the handle, and any other message returns the stored one. An unknown window
// gives 0.
LRESULT controlFont(HWND hwnd, UINT msg, WPARAM wParam)
{
    const std::shared_ptr<Window> w = findWindow(hwnd);
    if (w == nullptr)
    {
        return 0;
    }
    if (msg == WM_SETFONT)
    {
        w->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    }
    return reinterpret_cast<LRESULT>(w->font);
}

void notifyParent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (parent != nullptr)
    {
        // The control's ID goes in the low word and the notification code in the high word. A
        // control without a parent sends nothing.
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                     reinterpret_cast<LPARAM>(control));
    }
}

HBRUSH parentColours(HWND control, HDC hdc, UINT ctlColorMessage)
{
    HWND parent = GetParent(control);
    auto w = reinterpret_cast<WPARAM>(hdc);
    auto l = reinterpret_cast<LPARAM>(control);
    LRESULT brush = parent != nullptr ? SendMessageW(parent, ctlColorMessage, w, l) : 0;
    // When the parent returns no brush, or there is no parent, the default window procedure
    // supplies the brush.
    if (brush == 0)
    {
        brush = DefWindowProcW(parent, ctlColorMessage, w, l);
    }
    return reinterpret_cast<HBRUSH>(brush);
}

bool isEnabled(HWND hwnd)
{
    return IsWindowEnabled(hwnd) != FALSE;
}

RECT clientRect(HWND hwnd)
{
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd, &r);
    return r;
}

POINT pointFrom(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

} // namespace ovr::win
