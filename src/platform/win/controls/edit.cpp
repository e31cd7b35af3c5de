// "Edit": a single-line edit box without horizontal scrolling. Typed text
// that would not fit the box is refused with EN_MAXTEXT (so a narrow box
// takes only a few characters); a change by typing or by WM_SETTEXT sends
// EN_UPDATE and then EN_CHANGE, as Windows does. Enter is not the box's: it
// arrives as WM_CHAR 13, which a subclass procedure sees first.
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi_internal.h"
#include "platform/win/window_registry.h"

namespace ovr::win
{

namespace
{

// Keeps the text one pixel clear of the border on the left, and fits() keeps the same gap on the
// right, which is why it subtracts two margins.
constexpr int margin = 1; // between the border and the text

// Made by withControlState on WM_NCCREATE. The text itself lives in the window's stored text, so
// caret is only an index into it; insert and paint clamp it against the current length before use.
struct EditState : ControlState
{
    std::size_t caret = 0;
    bool focused = false;
};

// The text area inside the border.
RECT textArea(HWND hwnd)
{
    // With WS_BORDER, the one-pixel frame that paint draws is taken off each side; without it the
    // whole client area holds text.
    RECT r = clientRect(hwnd);
    if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_BORDER) != 0)
    {
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    return r;
}

bool fits(HWND hwnd, const std::wstring& text)
{
    // ES_AUTOHSCROLL lifts the width limit entirely, so any length is accepted; text wider than
    // the box is clipped when painted.
    if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_AUTOHSCROLL) != 0)
    {
        return true;
    }
    RECT area = textArea(hwnd);
    // Example: a 50-pixel box with a border leaves a 48-pixel area and 46 pixels for text, so a
    // string measuring 47 pixels is refused.
    return textWidth(text) <= area.right - area.left - 2 * margin;
}

void changed(HWND hwnd)
{
    // Repaints, then sends EN_UPDATE before EN_CHANGE; both go out after the text is stored, so a
    // parent reading the text sees the new value.
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyParent(hwnd, EN_UPDATE);
    notifyParent(hwnd, EN_CHANGE);
}

void insert(HWND hwnd, EditState& s, WCHAR c)
{
    std::wstring text = storedText(hwnd);
    s.caret = std::min(s.caret, text.size());
    std::wstring next = text;
    next.insert(s.caret, 1, c);
    // The whole candidate string is measured, not just the new character. A refused key leaves the
    // text and caret untouched and sends only EN_MAXTEXT.
    if (!fits(hwnd, next))
    {
        notifyParent(hwnd, EN_MAXTEXT);
        return;
    }
    setStoredText(hwnd, next);
    ++s.caret;
    changed(hwnd);
}

void erase(HWND hwnd, EditState& s, std::size_t at)
{
    std::wstring text = storedText(hwnd);
    // An index at or past the end, such as Delete with the caret at the end, changes nothing and
    // sends no notification.
    if (at >= text.size())
    {
        return;
    }
    text.erase(at, 1);
    setStoredText(hwnd, text);
    // Backspace (at = caret - 1) and Delete (at = caret) both leave the caret at the erased
    // position.
    s.caret = std::min(at, text.size());
    changed(hwnd);
}

void moveCaret(HWND hwnd, EditState& s, WPARAM key)
{
    std::size_t length = storedText(hwnd).size();
    std::size_t before = s.caret;
    if (key == VK_LEFT && s.caret > 0)
    {
        --s.caret;
    }
    else if (key == VK_RIGHT && s.caret < length)
    {
        ++s.caret;
    }
    else if (key == VK_HOME)
    {
        s.caret = 0;
    }
    else if (key == VK_END)
    {
        s.caret = length;
    }
    // Only an actual move repaints, so Left at the start or an unhandled key does nothing.
    if (before != s.caret)
    {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

std::size_t caretAt(HWND hwnd, int x)
{
    std::wstring text = storedText(hwnd);
    int left = textArea(hwnd).left + margin;
    // Returns the first character whose midpoint lies right of x. Example: two 7-pixel characters
    // from left 2: x = 5 is not below 2 + 3, so left becomes 9; 5 is below 9 + 3, which gives
    // caret 1. A click at or past a midpoint therefore goes after that character.
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        int w = textWidth(std::wstring_view(text).substr(i, 1));
        if (x < left + w / 2)
        {
            return i;
        }
        left += w;
    }
    return text.size();
}

void paint(HWND hwnd, const EditState& s)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    const bool enabled = isEnabled(hwnd);
    // A disabled box asks the parent for static-control colours instead of edit colours; either
    // way the reply brush fills the area.
    HBRUSH background = parentColours(hwnd, hdc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    RECT client = clientRect(hwnd);
    RECT area = textArea(hwnd);
    if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_BORDER) != 0)
    {
        frameColour(hdc, client, enabled ? look::border : look::disabledBorder);
    }
    FillRect(hdc, &area, background);
    if (!enabled)
    {
        // Overrides any text colour the parent set, so disabled text is grey.
        SetTextColor(hdc, look::greyText);
    }
    std::wstring text = storedText(hwnd);
    const int x = area.left + margin;
    // Centres the text vertically. For example, an 18-pixel area with a 15-pixel font puts it 1
    // pixel down (3 / 2 rounds down), and a font taller than the area starts at the top.
    const int y = area.top + std::max(0, static_cast<int>(area.bottom - area.top) - fontHeight()) / 2;
    textOutClipped(hdc, x, y, text, area);
    if (s.focused && enabled)
    {
        // The caret is a one-pixel black bar placed after the width of the text before it, inset
        // one pixel from the area's top and bottom.
        int cx = x + textWidth(std::wstring_view(text).substr(0, std::min(s.caret, text.size())));
        fillColour(hdc, RECT{cx, area.top + 1, cx + 1, area.bottom - 1}, look::black);
    }
    EndPaint(hwnd, &ps);
}

} // namespace

static LRESULT handleEdit(HWND hwnd, EditState& state, UINT msg, WPARAM wParam, LPARAM lParam)
{
    EditState* s = &state;
    switch (msg)
    {
    case WM_PAINT:
        paint(hwnd, *s);
        return 0;
    case WM_SETTEXT:
        DefWindowProcW(hwnd, msg, wParam, lParam);
        // DefWindowProcW stores the new text first; then the caret goes to the start and EN_UPDATE
        // and EN_CHANGE follow, as for a typed change.
        s->caret = 0;
        changed(hwnd);
        return TRUE;
    case WM_CHAR:
    {
        auto c = static_cast<WCHAR>(wParam);
        // Backspace erases left of the caret. Other control characters below 0x20, Enter (13)
        // included, and 0x7F are ignored.
        if (c == 8)
        {
            if (s->caret > 0)
            {
                erase(hwnd, *s, s->caret - 1);
            }
        }
        else if (c >= 0x20 && c != 0x7F)
        {
            insert(hwnd, *s, c);
        }
        return 0;
    }
    case WM_KEYDOWN:
        // Delete erases at the caret. Every other key goes to moveCaret, which ignores anything
        // but Left, Right, Home and End.
        if (wParam == VK_DELETE)
        {
            erase(hwnd, *s, s->caret);
        }
        else
        {
            moveCaret(hwnd, *s, wParam);
        }
        return 0;
    case WM_LBUTTONDOWN:
        // SetFocus comes first, so WM_SETFOCUS marks the box focused and sends EN_SETFOCUS before
        // the caret moves.
        SetFocus(hwnd);
        s->caret = caretAt(hwnd, GET_X_LPARAM(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // One case serves both messages: it sets the focus flag, repaints to show or hide the
        // caret, then sends EN_SETFOCUS or EN_KILLFOCUS.
        s->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, s->focused ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // WM_SETFONT and WM_GETFONT never reach handleEdit, because withControlState answers them
    // itself.
    return withControlState<EditState>(hwnd, msg, wParam, lParam, handleEdit);
}

} // namespace ovr::win
