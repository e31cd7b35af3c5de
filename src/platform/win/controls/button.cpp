// "Button": push buttons and check boxes. A click is a press and a release
// inside the enabled button and sends BN_CLICKED. BS_CHECKBOX does not change
// its own state on a click (its owner does); BS_AUTOCHECKBOX does.
// BM_SETCHECK never notifies.
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi_internal.h"
#include "platform/win/window_registry.h"

namespace ovr::win
{

namespace
{

// The state handleButton reads and changes for one button window. paint draws only from these
// flags, so each change that alters the look is followed by InvalidateRect.
struct ButtonState : ControlState
{
    // Only two things toggle or set it: a click on a BS_AUTOCHECKBOX, and BM_SETCHECK. It is drawn
    // as a tick only for the two check-box types.
    bool checked = false;
    bool pressed = false; // the mouse or space bar holds it down
    bool focused = false;
};

// The type is read from the style on every call, so a style change shows at the next paint or
// click.
DWORD buttonType(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

bool isCheckBox(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

// Runs after a completed press and release, by mouse or space bar. The toggle happens before
// BN_CLICKED, so a parent that sends BM_GETCHECK from its WM_COMMAND handler sees the new state. A
// BS_CHECKBOX is left for its owner to change.
void click(HWND hwnd, ButtonState& s)
{
    if (buttonType(hwnd) == BS_AUTOCHECKBOX)
    {
        s.checked = !s.checked;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    notifyParent(hwnd, BN_CLICKED);
}

void paintPushButton(HWND hwnd, HDC hdc, const ButtonState& s, const RECT& r)
{
    const bool enabled = isEnabled(hwnd);
    const bool isDefault = buttonType(hwnd) == BS_DEFPUSHBUTTON;
    parentColours(hwnd, hdc, WM_CTLCOLORBTN);
    // Disabled outranks pressed, and pressed outranks default or focused. For example, a focused
    // default button held down gets the pressed face and the pressed border.
    COLORREF face = !enabled ? look::disabledButtonFace : s.pressed ? look::buttonPressed : look::buttonFace;
    COLORREF edge = !enabled                 ? look::disabledButtonBorder
                    : s.pressed              ? look::buttonPressedBorder
                    : isDefault || s.focused ? look::defaultBorder
                                             : look::buttonBorder;
    fillColour(hdc, r, face);
    frameColour(hdc, r, edge);
    // An enabled default button gets a second frame one pixel inside the first, which gives it a
    // two-pixel border.
    if (enabled && isDefault)
    {
        frameColour(hdc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, edge);
    }
    std::wstring caption = storedText(hwnd);
    // The caption is centred. For example, a client width of 75 and a text width of 35 give x =
    // 20. The clip rectangle keeps the text inside the border.
    int x = (r.right - r.left - textWidth(caption)) / 2;
    int y = (r.bottom - r.top - fontHeight()) / 2;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, enabled ? look::black : look::greyText);
    textOutClipped(hdc, x, y, caption, RECT{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1});
}

void paintCheckBox(HWND hwnd, HDC hdc, const ButtonState& s, const RECT& r)
{
    const bool enabled = isEnabled(hwnd);
    // The brush the parent returns for WM_CTLCOLORSTATIC, or the default one, fills the whole
    // client area. The box then sits on the parent's background.
    HBRUSH background = parentColours(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &r, background);
    // The box is 13 pixels square, or smaller when the client area is narrower or shorter. For
    // example, a height of 10 gives a 10-pixel box.
    const int size = std::min({13, static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)});
    const int top = (r.bottom - r.top - size) / 2;
    RECT box{0, top, size, top + size};
    fillColour(hdc, box, enabled ? look::white : look::disabledFace);
    frameColour(hdc, box, enabled ? look::checkBorder : look::disabledBorder);
    if (s.checked)
    {
        // A tick two pixels thick, scaled to the box.
        HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(DC_PEN));
        SetDCPenColor(hdc, enabled ? look::black : look::greyText);
        // For size 13 these give a = 2, m = 5 and b = 11. The tick runs from (2, top+5) down to
        // (4, top+7), then up to (11, top+2). It is drawn again one pixel lower to make it two
        // pixels thick.
        const int a = size / 5, m = size * 2 / 5, b = size - 2;
        for (int d = 0; d < 2; ++d)
        {
            MoveToEx(hdc, 2, top + m + d, nullptr);
            LineTo(hdc, 2 + a, top + m + a + d);
            LineTo(hdc, b, top + 2 + d);
        }
        SelectObject(hdc, oldPen);
    }
    std::wstring caption = storedText(hwnd);
    if (!caption.empty())
    {
        if (!enabled)
        {
            SetTextColor(hdc, look::greyText);
        }
        // The caption starts four pixels right of the box. When enabled, its colour is whatever
        // parentColours left in the DC.
        textOutClipped(hdc, size + 4, (r.bottom - r.top - fontHeight()) / 2, caption, r);
    }
}

void paint(HWND hwnd, ButtonState& s)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT r = clientRect(hwnd);
    if (isCheckBox(buttonType(hwnd)))
    {
        paintCheckBox(hwnd, hdc, s, r);
    }
    else
    {
        paintPushButton(hwnd, hdc, s, r);
    }
    EndPaint(hwnd, &ps);
}

// A repaint is queued only on a real change, so repeated key-down messages while space is held
// don't repaint.
void setPressed(HWND hwnd, ButtonState& s, bool pressed)
{
    if (s.pressed != pressed)
    {
        s.pressed = pressed;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

} // namespace

static LRESULT handleButton(HWND hwnd, ButtonState& state, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ButtonState* s = &state;
    switch (msg)
    {
    case WM_PAINT:
        paint(hwnd, *s);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        setPressed(hwnd, *s, true);
        // With the capture held, the release reaches this button even when the pointer has left
        // it.
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP:
    {
        // pressed is read before it is cleared. A release counts as a click only if the button was
        // still pressed and the release lies inside the client area, so dragging off before
        // release cancels the click.
        bool wasPressed = s->pressed;
        setPressed(hwnd, *s, false);
        if (GetCapture() == hwnd)
        {
            ReleaseCapture();
        }
        POINT p = pointFrom(lParam);
        if (wasPressed && containsPoint(clientRect(hwnd), p.x, p.y))
        {
            click(hwnd, *s);
        }
        return 0;
    }
    case WM_KEYDOWN:
        // Each repeated key-down only sets pressed again. The click comes on key-up.
        if (wParam == VK_SPACE)
        {
            setPressed(hwnd, *s, true);
        }
        return 0;
    case WM_KEYUP:
        // If something cleared pressed in between, such as WM_ENABLE with zero, releasing space
        // does nothing.
        if (wParam == VK_SPACE && s->pressed)
        {
            setPressed(hwnd, *s, false);
            click(hwnd, *s);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_GETCHECK:
        return s->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Any value other than BST_CHECKED unchecks the button. A repaint happens only on a
        // change, and no notification is sent.
        if (s->checked != (wParam == BST_CHECKED))
        {
            s->checked = wParam == BST_CHECKED;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE:
        return (s->checked ? BST_CHECKED : 0) | (s->pressed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // Any nonzero wParam shows the button pushed. This sends nothing itself, but a later space
        // key-up or mouse release can then click.
        setPressed(hwnd, *s, wParam != 0);
        return 0;
    case WM_SETTEXT:
    {
        // The default procedure stores the text first, so the repaint draws the new caption from
        // storedText.
        LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        // Disabling drops a held press, so its later release can't click. Enabling changes nothing
        // here.
        if (wParam == 0)
        {
            setPressed(hwnd, *s, false);
        }
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return withControlState<ButtonState>(hwnd, msg, wParam, lParam, handleButton);
}

} // namespace ovr::win
