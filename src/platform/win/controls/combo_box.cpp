// "ComboBox" with CBS_DROPDOWNLIST: a closed face showing the selected item
// (or, with no selection, the window text) and a drop-down list opened by a
// click, drawn over everything else ("ComboLBox", combo_list.cpp).
// Programmatic selection (CB_SETCURSEL, CB_SELECTSTRING) never notifies; a
// user's choice sends CBN_SELCHANGE with MAKEWPARAM(id, 1).
#include "platform/win/controls/controls.h"
#include "platform/win/gdi/gdi_internal.h"
#include "platform/win/utf16.h"
#include "platform/win/window_registry.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ovr::win
{

namespace
{

// Width of the strip on the right of the face that holds the arrow. The face text is clipped
// before it.
constexpr int arrowWidth = 15;
// Number of rows the open list scrolls per wheel notch.
constexpr int wheelLines = 3;

// selected is -1 when nothing is chosen, and then the face shows the window text. list is non-null
// only while the drop-down is open. top, hot and visible describe the open list's scrolling, and
// the list window reads them through comboListView.
struct ComboState : ControlState
{
    std::vector<std::wstring> items;
    int selected = -1;
    // Recorded in WM_NCCREATE before the window is shrunk to the height of the face.
    int dropExtent = 0; // the height given at creation: face plus list
    HWND list = nullptr;
    bool focused = false;
    int top = 0;
    int hot = -1;
    int visible = 0;
};

ComboState* stateOf(HWND hwnd)
{
    return controlState<ComboState>(hwnd);
}

int count(const ComboState& s)
{
    return static_cast<int>(s.items.size());
}

// Scrolls so the hot row is within the visible rows, then clamps top so the last page stays full.
// For example, 20 items, 8 visible, hot 15 and top 0 give top = 8, which stays inside [0, 12]. A
// hot of -1 gives top = 0.
void keepHotVisible(ComboState& s)
{
    if (s.hot < s.top)
    {
        s.top = std::max(s.hot, 0);
    }
    else if (s.visible > 0 && s.hot >= s.top + s.visible)
    {
        s.top = s.hot - s.visible + 1;
    }
    s.top = std::clamp(s.top, 0, std::max(0, count(s) - s.visible));
}

void openList(HWND hwnd)
{
    // CBN_DROPDOWN goes out before the checks below, so it is sent even when the list is already
    // open.
    notifyParent(hwnd, CBN_DROPDOWN);
    ComboState* s = stateOf(hwnd);
    if (s == nullptr || s->list != nullptr)
    {
        return;
    }
    HWND top = nullptr;
    POINT at{0, 0};
    int width = 0;
    int faceHeight = 0;
    int room = 0;
    {
        // The registry lock is held only while the geometry is read, and it is released before
        // CreateWindowExW.
        std::lock_guard lock(registry().mutex);
        Window* w = windowLocked(hwnd);
        Window* t = w != nullptr ? windowLocked(topLevelLocked(*w)) : nullptr;
        if (t == nullptr)
        {
            return;
        }
        top = t->handle;
        // The list is a child of the top-level window. It is placed by the face's origin in that
        // window, and room is the space from the bottom of the face to the bottom of the window.
        at = originInTopLevelLocked(*w);
        RECT face = clientRectLocked(*w);
        width = face.right;
        faceHeight = face.bottom;
        room = clientRectLocked(*t).bottom - (at.y + faceHeight);
    }
    // The list gets the created height below the face, shortened to stay
    // inside the window so every item can be reached by scrolling.
    const int itemHeight = comboItemHeight();
    // The 2 is for the list's top and bottom border. For example, with a font height of 16, the
    // face is 24 and an item is 18. With dropExtent 200 and room 120, wanted is 118, so 6 rows
    // fit. Ten items then show 6 rows in a list 110 pixels high. At least one row is always shown.
    const int wanted = std::min(s->dropExtent - faceHeight, room) - 2;
    s->visible = std::clamp(count(*s), 1, std::max(1, wanted / itemHeight));
    // The highlight starts on the current selection, or on the first item when there is none.
    s->hot = s->selected >= 0 ? s->selected : (s->items.empty() ? -1 : 0);
    s->top = 0;
    keepHotVisible(*s);
    // hwnd is passed as the creation parameter, and the list window stores it as its combo.
    HWND list = CreateWindowExW(0, L"ComboLBox", L"", WS_CHILD | WS_VISIBLE, at.x, at.y + faceHeight, width,
                                s->visible * itemHeight + 2, top, nullptr, nullptr, hwnd);
    // The state is looked up again after creation, and nothing more is done if the combo no longer
    // has any.
    s = stateOf(hwnd);
    if (s == nullptr)
    {
        return;
    }
    s->list = list;
    // The list takes the capture so that presses outside it reach the list, which then cancels.
    SetCapture(list);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void closeList(HWND hwnd, bool commit)
{
    ComboState* s = stateOf(hwnd);
    if (s == nullptr || s->list == nullptr)
    {
        return;
    }
    // The handle is cleared before DestroyWindow, so a nested closeList during destruction finds
    // the list closed and returns at once.
    HWND list = std::exchange(s->list, nullptr);
    // A commit changes the selection only when a row is hot and it differs from the current
    // selection.
    bool changed = commit && s->hot >= 0 && s->hot != s->selected;
    if (changed)
    {
        s->selected = s->hot;
    }
    if (GetCapture() == list)
    {
        ReleaseCapture();
    }
    DestroyWindow(list);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (changed)
    {
        // Notifications go in a fixed order: CBN_SELCHANGE (only on a change), then CBN_SELENDOK
        // or CBN_SELENDCANCEL, then CBN_CLOSEUP.
        notifyParent(hwnd, CBN_SELCHANGE);
    }
    notifyParent(hwnd, commit ? CBN_SELENDOK : CBN_SELENDCANCEL);
    notifyParent(hwnd, CBN_CLOSEUP);
}

// Changes the selection on a closed face, for keys and the wheel. The index is clamped, so moving
// past either end stays at that end, and with no selection an up move picks item 0. CBN_SELCHANGE
// is sent only on a change.
void userSelect(HWND hwnd, ComboState& s, int index)
{
    if (s.items.empty())
    {
        return;
    }
    index = std::clamp(index, 0, count(s) - 1);
    if (index != s.selected)
    {
        s.selected = index;
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, CBN_SELCHANGE);
    }
}

void moveHot(ComboState& s, int index)
{
    if (s.items.empty())
    {
        return;
    }
    s.hot = std::clamp(index, 0, count(s) - 1);
    keepHotVisible(s);
    InvalidateRect(s.list, nullptr, TRUE);
}

std::wstring faceText(HWND hwnd, const ComboState& s)
{
    return s.selected >= 0 ? s.items[static_cast<std::size_t>(s.selected)] : storedText(hwnd);
}

LRESULT copyText(const std::wstring& text, WPARAM capacity, LPARAM lParam)
{
    auto buffer = reinterpret_cast<LPWSTR>(lParam);
    if (buffer == nullptr || capacity == 0)
    {
        return 0;
    }
    // At most capacity - 1 units are copied, followed by a terminator. The count excludes the
    // terminator. For example, "Apple" with capacity 4 copies "App" and returns 3.
    std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

// CB_SELECTSTRING: the first item after `after` (wrapping round) that begins
// with prefix, ignoring case; the selection stays when none does.
LRESULT selectString(HWND hwnd, ComboState& s, WPARAM after, LPARAM lParam)
{
    auto text = reinterpret_cast<LPCWSTR>(lParam);
    // A null string counts as empty, which matches every item.
    std::wstring_view prefix(text != nullptr ? text : L"", unitLength(text));
    const int n = count(s);
    const auto start = static_cast<int>(static_cast<LONG_PTR>(after));
    // An after of -1, or any value out of range, starts at item 0. Otherwise the search starts
    // just after it. For example, with 5 items and after 3, the order is 4, 0, 1, 2, 3. A match
    // selects without notifying.
    const int first = start < 0 || start >= n ? 0 : start + 1;
    for (int k = 0; k < n; ++k)
    {
        int i = (first + k) % n;
        if (startsWithNoCase(s.items[static_cast<std::size_t>(i)], prefix))
        {
            s.selected = i;
            InvalidateRect(hwnd, nullptr, TRUE);
            return i;
        }
    }
    return CB_ERR;
}

void paint(HWND hwnd, const ComboState& s)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    const bool enabled = isEnabled(hwnd);
    RECT r = clientRect(hwnd);
    fillColour(hdc, r, enabled ? look::white : look::disabledFace);
    frameColour(hdc, r, enabled ? look::border : look::disabledBorder);
    RECT textRect{1, 1, r.right - arrowWidth, r.bottom - 1};
    // The face is highlighted only when it is focused, enabled and closed.
    const bool highlighted = s.focused && enabled && s.list == nullptr;
    if (highlighted)
    {
        fillColour(hdc, RECT{2, 2, textRect.right - 1, textRect.bottom - 1}, look::highlight);
    }
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, !enabled ? look::greyText : highlighted ? look::white : look::black);
    textOutClipped(hdc, 4, (r.bottom - fontHeight()) / 2, faceText(hwnd, s), textRect);
    // the drop-down arrow
    const int cx = r.right - arrowWidth / 2 - 1;
    const int cy = r.bottom / 2 - 1;
    for (int k = 0; k < 4; ++k)
    {
        fillColour(hdc, RECT{cx - 3 + k, cy + k, cx + 4 - k, cy + k + 1},
                   enabled ? look::checkBorder : look::disabledBorder);
    }
    EndPaint(hwnd, &ps);
}

LRESULT keyDown(HWND hwnd, ComboState& s, WPARAM key)
{
    // While the list is open, the arrow keys move only the hot row. The selection changes only on
    // commit with Enter or F4, and Escape cancels.
    if (s.list != nullptr)
    {
        switch (key)
        {
        case VK_UP:
            moveHot(s, s.hot - 1);
            break;
        case VK_DOWN:
            moveHot(s, s.hot + 1);
            break;
        case VK_RETURN:
        case VK_F4:
            closeList(hwnd, true);
            break;
        case VK_ESCAPE:
            closeList(hwnd, false);
            break;
        default:
            break;
        }
        return 0;
    }
    // On a closed face, the arrow, Home and End keys change the selection at once and notify. With
    // no items, userSelect does nothing.
    switch (key)
    {
    case VK_UP:
    case VK_LEFT:
        userSelect(hwnd, s, s.selected - 1);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        userSelect(hwnd, s, s.selected + 1);
        break;
    case VK_HOME:
        userSelect(hwnd, s, 0);
        break;
    case VK_END:
        userSelect(hwnd, s, count(s) - 1);
        break;
    case VK_F4:
        openList(hwnd);
        break;
    default:
        break;
    }
    return 0;
}

LRESULT listMessage(HWND hwnd, ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const int n = count(s);
    // wParam is read as a signed value, so -1 stays negative and fails the range checks.
    auto index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    switch (msg)
    {
    case CB_ADDSTRING:
    {
        auto text = reinterpret_cast<LPCWSTR>(lParam);
        s.items.emplace_back(text != nullptr ? text : L"", unitLength(text));
        if (s.list != nullptr)
        {
            InvalidateRect(s.list, nullptr, TRUE);
        }
        // The new item is appended without sorting, and its index, the old count, is returned.
        return n;
    }
    case CB_RESETCONTENT:
        closeList(hwnd, false);
        // closeList sends notifications, so the state is looked up again before it is cleared.
        if (ComboState* now = stateOf(hwnd))
        {
            now->items.clear();
            now->selected = -1;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return n;
    case CB_GETCURSEL:
        return s.selected >= 0 ? s.selected : CB_ERR;
    case CB_SETCURSEL:
        // Any index out of range, including -1, clears the selection and returns CB_ERR.
        s.selected = index >= 0 && index < n ? index : -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return s.selected >= 0 ? s.selected : CB_ERR;
    case CB_GETLBTEXT:
        // Like Windows, the whole item is copied: the caller sizes the buffer.
        return index >= 0 && index < n ? copyText(s.items[static_cast<std::size_t>(index)],
                                                  s.items[static_cast<std::size_t>(index)].size() + 1, lParam)
                                       : CB_ERR;
    case CB_GETLBTEXTLEN:
        return index >= 0 && index < n ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].size())
                                       : CB_ERR;
    case CB_SELECTSTRING:
        // An empty list returns CB_ERR before selectString, whose wrap-around takes the remainder
        // by the item count.
        return n == 0 ? CB_ERR : selectString(hwnd, s, wParam, lParam);
    case CB_SHOWDROPDOWN:
        if (wParam != 0)
        {
            openList(hwnd);
        }
        else
        {
            closeList(hwnd, false);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s.list != nullptr ? TRUE : FALSE;
    default:
        return 0;
    }
}

} // namespace

// The face is one line of text plus 8 pixels, and a list row is one line plus 2.
int comboFaceHeight()
{
    return fontHeight() + 8;
}
int comboItemHeight()
{
    return fontHeight() + 2;
}

// Returns a snapshot of the list's scrolling. A window with no combo state gives an empty view.
ComboListView comboListView(HWND combo)
{
    ComboState* s = stateOf(combo);
    return s == nullptr ? ComboListView{} : ComboListView{count(*s), s->top, s->hot, s->visible, s->list};
}

std::wstring comboItem(HWND combo, int index)
{
    ComboState* s = stateOf(combo);
    return s != nullptr && index >= 0 && index < count(*s) ? s->items[static_cast<std::size_t>(index)]
                                                           : std::wstring();
}

// Called by the list when a row is released on. It makes that row hot and commits it.
void comboListChoose(HWND combo, int index)
{
    if (ComboState* s = stateOf(combo))
    {
        s->hot = index;
        closeList(combo, true);
    }
}

void comboListCancel(HWND combo)
{
    closeList(combo, false);
}

void comboListScroll(HWND combo, int lines)
{
    ComboState* s = stateOf(combo);
    if (s != nullptr && s->list != nullptr)
    {
        // For example, 20 items with 6 visible and top 12, scrolled by 3, stop at 14.
        s->top = std::clamp(s->top + lines, 0, std::max(0, count(*s) - s->visible));
        InvalidateRect(s->list, nullptr, TRUE);
    }
}

void comboListHot(HWND combo, int index)
{
    ComboState* s = stateOf(combo);
    if (s != nullptr && s->list != nullptr && index != s->hot)
    {
        moveHot(*s, index);
    }
}

static LRESULT handleCombo(HWND hwnd, ComboState& state, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ComboState* s = &state;
    // Every message numbered from CB_ADDSTRING to CB_GETDROPPEDSTATE goes to listMessage, which
    // returns 0 for those it does not handle.
    if (msg >= CB_ADDSTRING && msg <= CB_GETDROPPEDSTATE)
    {
        return listMessage(hwnd, *s, msg, wParam, lParam);
    }
    switch (msg)
    {
    case WM_NCCREATE:
    {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        s->dropExtent = cs->cy;
        // The created height is the drop-down's reach; the face is one line.
        setWindowSize(hwnd, cs->cx, comboFaceHeight());
        return TRUE;
    }
    case WM_PAINT:
        paint(hwnd, *s);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        // The state is read again after SetFocus, and the list is opened only if it is closed.
        if (ComboState* now = stateOf(hwnd); now != nullptr && now->list == nullptr)
        {
            openList(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        return keyDown(hwnd, *s, wParam);
    case WM_MOUSEWHEEL:
        if (s->list != nullptr)
        {
            // A wheel turned away from the user (positive delta) scrolls toward the first item.
            comboListScroll(hwnd, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -wheelLines : wheelLines);
        }
        else
        {
            // On a closed face the wheel moves the selection one item and notifies.
            userSelect(hwnd, *s, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? s->selected - 1 : s->selected + 1);
        }
        return 0;
    case WM_SETFOCUS:
        s->focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Losing focus cancels an open list without a choice.
        closeList(hwnd, false);
        if (ComboState* now = stateOf(hwnd))
        {
            now->focused = false;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyParent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        if (wParam == 0)
        {
            closeList(hwnd, false);
        }
        return 0;
    case WM_SETTEXT:
    {
        // A text that is one of the items selects it; any other text clears
        // the selection so that the face shows the text.
        DefWindowProcW(hwnd, msg, wParam, lParam);
        std::wstring text = storedText(hwnd);
        // The first item that matches, ignoring case, is selected. No CBN_SELCHANGE is sent.
        auto it = std::find_if(s->items.begin(), s->items.end(),
                               [&](const std::wstring& item) { return equalsNoCase(item, text); });
        s->selected = it == s->items.end() ? -1 : static_cast<int>(it - s->items.begin());
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETTEXT:
        // The reported text is the face text, the selected item or the stored text, not only the
        // stored window text.
        return copyText(faceText(hwnd, *s), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(faceText(hwnd, *s).size());
    case WM_DESTROY:
        // The list is a child of the top-level window rather than of the combo, so it is destroyed
        // here.
        if (s->list != nullptr)
        {
            DestroyWindow(std::exchange(s->list, nullptr));
        }
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT comboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return withControlState<ComboState>(hwnd, msg, wParam, lParam, handleCombo);
}

} // namespace ovr::win
