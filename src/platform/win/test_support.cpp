#include "platform/win/test_support.h"

#include "platform/win/controls/controls.h"
#include "platform/win/gdi/paint_record.h"
#include "platform/win/message_sources.h"
#include "platform/win/presenter.h"
#include "platform/win/screenshot.h"
#include "platform/win/utf16.h"
#include "platform/win/window_registry.h"

#include <fmt/format.h>

#include <fstream>
#include <thread>

namespace ovr::platform_test
{

namespace
{

using namespace ovr::win;

struct Placement
{
    HWND topLevel = nullptr;
    RECT area{0, 0, 0, 0}; // in the top-level client area
};

Placement placementOf(HWND hwnd)
{
    // The registry lock covers the lookup and both coordinate helpers, so the window cannot change
    // between them.
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(hwnd);
    if (w == nullptr)
    {
        // An unknown handle gives a null topLevel, which callers test before using the area.
        return {};
    }
    POINT o = originInTopLevelLocked(*w);
    // Shifting by the origin turns the client rectangle into top-level client coordinates; a
    // client rect (0,0)-(80,20) at origin (10,30) becomes (10,30)-(90,50).
    return Placement{topLevelLocked(*w), offsetBy(clientRectLocked(*w), o.x, o.y)};
}

POINT middle(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND topLevelOf(HWND hwnd)
{
    return placementOf(hwnd).topLevel;
}

// After input: the caller's own windows are pumped, another thread's awaited.
void settle(HWND window)
{
    auto owner = ownerOf(window);
    if (!owner)
    {
        return;
    }
    if (owner->isCurrent())
    {
        pumpUntilIdle();
    }
    else
    {
        waitUntilIdle(window);
    }
}

void inject(HWND window, InputEvent e)
{
    // Key events are routed by the top-level window; an unknown window leaves it null.
    e.topLevel = topLevelOf(window);
    injectInput(e);
}

void key(HWND window, WPARAM vk, WCHAR character)
{
    // Only the key-down carries the character, so each press yields a single character.
    inject(window, InputEvent{InputKind::KeyDown, nullptr, {0, 0}, 0, vk, character});
    inject(window, InputEvent{InputKind::KeyUp, nullptr, {0, 0}, 0, vk, 0});
}

WPARAM keyFor(WCHAR c)
{
    // Letter virtual-key codes are the uppercase ASCII codes, so 'q' maps to 'Q' (0x51); digits
    // and capitals map to themselves.
    if (c >= L'a' && c <= L'z')
    {
        return static_cast<WPARAM>(c - L'a' + L'A');
    }
    if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
    {
        return static_cast<WPARAM>(c);
    }
    switch (c)
    {
    case L' ':
        return VK_SPACE;
    case L'\r':
        return VK_RETURN;
    // Character 8 is backspace.
    case 8:
        return VK_BACK;
    case L'\t':
        return VK_TAB;
    default:
        return VK_PACKET;
    }
}

template <typename Fn> auto onOwner(HWND window, Fn fn) -> decltype(fn())
{
    // result starts value-initialised, and that value is what the caller gets if fn never runs; it
    // must be default-constructible and assignable.
    decltype(fn()) result{};
    runOnOwner(window,
               [&]() -> LRESULT
               {
                   result = fn();
                   return 0;
               });
    return result;
}

Presenter* presenterOf(HWND topLevel)
{
    std::lock_guard lock(registry().mutex);
    Window* w = windowLocked(topLevel);
    // The raw pointer is used only while on the owner thread, inside onOwner.
    return w == nullptr ? nullptr : w->presenter.get();
}

std::string hex(COLORREF c)
{
    // Zero-padded to six hex digits of a COLORREF (0x00BBGGRR), so pure red RGB(255,0,0) prints as
    // 0x0000FF.
    return fmt::format("0x{:06X}", c);
}

} // namespace

void reset()
{
    // Set first so that nothing shown during the reset can reach the display.
    setHeadlessForced(true);
    auto q = ensureCurrentQueue();
    std::vector<HWND> mine;
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        // Only windows whose owner is this thread's queue are collected; other threads' windows
        // remain.
        for (HWND top : reg.topLevels)
        {
            if (Window* w = windowLocked(top); w != nullptr && w->owner == q)
            {
                mine.push_back(top);
            }
        }
    }
    // Handles are gathered under the registry lock and destroyed after it is released, so
    // DestroyWindow is never called with that lock held.
    for (HWND h : mine)
    {
        DestroyWindow(h);
    }
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        // System classes (the built-in controls) stay registered; every class a test registered is
        // dropped.
        std::erase_if(reg.classes, [](const auto& c) { return !c->system; });
    }
    {
        std::lock_guard lock(q->mutex);
        q->posted.clear();
        q->input.clear();
        q->quitPosted = false;
        q->loopEnded = false;
    }
    // focus and capture are set outside q->mutex, unlike the queue fields above.
    q->focus = nullptr;
    q->capture = nullptr;
    paint_record::clear();
    clearMessageBoxes();
    setShellExecuteResult(std::nullopt);
    setMonitors({});
    setElevation(Elevation::System);
    setUnwritableFolders({});
    clearKnownFolders();
}

void allowDisplay(bool allowed)
{
    setHeadlessForced(!allowed);
}

PumpResult pumpUntilIdle()
{
    PumpResult result;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        // WM_QUIT ends the pump without being dispatched or counted; its exit code is what
        // quitCode reports.
        if (msg.message == WM_QUIT)
        {
            result.quitCode = static_cast<int>(msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++result.dispatched;
    }
    return result;
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    auto q = ensureCurrentQueue();
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        pumpUntilIdle();
        if (done())
        {
            return true;
        }
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            return false;
        }
        std::vector<int> fds = displayFds(*q);
        // Each wait is capped at 20 ms, so done() is checked again at least that often; a 50 ms
        // timeout waits 20, 20, then 10 ms. The display descriptors let display events wake the
        // wait early.
        q->wait(static_cast<int>(std::min<long long>(left.count(), 20)), fds);
    }
}

bool waitUntilIdle(HWND window, std::chrono::milliseconds timeout)
{
    auto q = ownerOf(window);
    if (!q)
    {
        return false;
    }
    if (q->isCurrent())
    {
        pumpUntilIdle();
        return true;
    }
    std::unique_lock lock(q->mutex);
    // loopEnded also ends the wait, so a thread whose loop has stopped does not hold the caller
    // for the whole timeout; false means the timeout passed.
    return q->idleChanged.wait_for(lock, timeout, [&] { return q->idle || q->loopEnded; });
}

std::size_t waitingCalls(HWND window)
{
    auto q = ownerOf(window);
    if (!q)
    {
        return 0;
    }
    std::lock_guard lock(q->mutex);
    return q->sent.size();
}

void click(HWND window)
{
    Placement p = placementOf(window);
    if (p.topLevel != nullptr)
    {
        // The middle of the client area in top-level coordinates; an area (10,20)-(110,60) is
        // clicked at (60,40).
        clickAt(p.topLevel, middle(p.area));
    }
}

void queueClick(HWND topLevel, POINT clientPoint)
{
    // Down and up are queued with no pumping or waiting, so the test controls when they are
    // handled.
    injectInput(InputEvent{InputKind::ButtonDown, topLevel, clientPoint, 0, 0, 0});
    injectInput(InputEvent{InputKind::ButtonUp, topLevel, clientPoint, 0, 0, 0});
}

void clickAt(HWND topLevel, POINT clientPoint)
{
    queueClick(topLevel, clientPoint);
    settle(topLevel);
}

void wheel(HWND window, int notches)
{
    Placement p = placementOf(window);
    if (p.topLevel != nullptr)
    {
        // One notch is WHEEL_DELTA, so -2 notches send -240.
        injectInput(InputEvent{InputKind::Wheel, p.topLevel, middle(p.area), notches * WHEEL_DELTA, 0, 0});
        settle(window);
    }
}

void pressKey(HWND window, WPARAM virtualKey)
{
    // Only Return, Backspace and Escape carry a character (13, 8, 27); other keys, such as
    // VK_LEFT, send 0.
    WCHAR c = virtualKey == VK_RETURN ? 13 : virtualKey == VK_BACK ? 8 : virtualKey == VK_ESCAPE ? 27 : 0;
    key(window, virtualKey, c);
    settle(window);
}

void typeText(HWND window, std::string_view utf8)
{
    for (WCHAR c : unitsFromUtf8(utf8))
    {
        // A '\n' is typed as the character '\r', the character Enter produces.
        key(window, keyFor(c), c == L'\n' ? L'\r' : c);
    }
    settle(window);
}

void typeInto(HWND edit, std::string_view utf8)
{
    click(edit);
    typeText(edit, utf8);
}

bool chooseComboEntry(HWND combo, int index)
{
    // The list view is read on the combo's owner thread, and read again after every action because
    // scrolling and opening change it.
    auto view = [&] { return onOwner(combo, [&] { return comboListView(combo); }); };
    if (!IsWindow(combo) || index < 0 || index >= view().count)
    {
        return false;
    }
    // The drop-down is opened only when it is not already open.
    if (view().list == nullptr)
    {
        click(combo);
    }
    // The guard caps the number of scroll steps, so a list whose top never moves cannot loop
    // forever.
    for (int guard = 0; guard < 1000; ++guard)
    {
        ComboListView v = view();
        if (v.list == nullptr)
        {
            return false;
        }
        if (index < v.top)
        {
            // A wheel step away from the user scrolls toward earlier entries; a step toward the
            // user scrolls toward later ones.
            wheel(v.list, 1);
        }
        else if (index >= v.top + v.visible)
        {
            wheel(v.list, -1);
        }
        else
        {
            Placement list = placementOf(v.list);
            const int itemHeight = comboItemHeight();
            // The entry's vertical middle, one pixel below the list's top: with top 100, index 5,
            // first visible 3 and item height 16, y is 100+1+32+8 = 141.
            POINT at{(list.area.left + list.area.right) / 2,
                     list.area.top + 1 + (index - v.top) * itemHeight + itemHeight / 2};
            clickAt(list.topLevel, at);
            // Success is judged by the combo's current selection after the click, not by the click
            // itself.
            return SendMessageW(combo, CB_GETCURSEL, 0, 0) == index;
        }
    }
    return false;
}

Image framebuffer(HWND topLevel)
{
    return onOwner(topLevel,
                   [&]
                   {
                       std::lock_guard lock(registry().mutex);
                       Window* w = windowLocked(topLevel);
                       // The image is copied under the registry lock; a missing window or
                       // framebuffer gives an empty Image.
                       return w != nullptr && w->framebuffer ? *w->framebuffer : Image();
                   });
}

std::vector<PaintCall> paintCalls()
{
    return paint_record::calls();
}

void clearPaintCalls()
{
    paint_record::clear();
}

std::vector<PaintCall> textsDrawn(std::string_view utf8)
{
    std::vector<PaintCall> out;
    for (auto& c : paint_record::calls())
    {
        // Only text calls whose text equals utf8 exactly are kept.
        if (c.kind == PaintCall::Kind::Text && c.text == utf8)
        {
            // The elements belong to the temporary vector from calls(), so moving them out does
            // not touch the record.
            out.push_back(std::move(c));
        }
    }
    return out;
}

std::string describe(const PaintCall& c)
{
    const char* where = c.onWindow ? "window" : "bitmap";
    switch (c.kind)
    {
    case PaintCall::Kind::Fill:
        return fmt::format("{} fill ({},{})-({},{}) {}", where, c.rect.left, c.rect.top, c.rect.right,
                           c.rect.bottom, hex(c.colour));
    case PaintCall::Kind::Text:
        return fmt::format("{} text ({},{}) {} on {} \"{}\"", where, c.rect.left, c.rect.top, hex(c.colour),
                           c.bkMode == 2 ? hex(c.bkColour) : std::string("transparent"), c.text);
    case PaintCall::Kind::Line:
        return fmt::format("{} line ({},{})-({},{}) {}", where, c.from.x, c.from.y, c.to.x, c.to.y,
                           hex(c.colour));
    // Any kind not named above is described as a blit.
    default:
        return fmt::format("{} blit ({},{})-({},{})", where, c.rect.left, c.rect.top, c.rect.right,
                           c.rect.bottom);
    }
}

bool writeSnapshot(HWND topLevel, const std::filesystem::path& png)
{
    // No record file is written when the PNG cannot be produced.
    if (!writeWindowPng(topLevel, png))
    {
        return false;
    }
    std::filesystem::path recordFile = png;
    // The suffix is appended to the whole name, so shot.png gives shot.png.record.txt.
    recordFile += ".record.txt";
    std::ofstream out(recordFile, std::ios::binary | std::ios::trunc);
    // The whole paint record is written, not only this window's calls.
    for (const auto& c : paint_record::calls())
    {
        out << describe(c) << '\n';
    }
    // The result is the stream's state after every line is written.
    return static_cast<bool>(out);
}

void setMonitors(std::vector<Monitor> monitors)
{
    win::setMonitors(std::move(monitors));
}

bool shownOnDisplay(HWND topLevel)
{
    return onOwner(topLevel,
                   [&]
                   {
                       Presenter* p = presenterOf(topLevel);
                       return p != nullptr && p->exposed();
                   });
}

std::optional<Image> captureDisplay(HWND topLevel)
{
    return onOwner(topLevel,
                   [&]() -> std::optional<Image>
                   {
                       Presenter* p = presenterOf(topLevel);
                       return p != nullptr ? p->capture() : std::nullopt;
                   });
}

bool clickOnDisplay(HWND topLevel, POINT clientPoint)
{
    return onOwner(topLevel,
                   [&]
                   {
                       Presenter* p = presenterOf(topLevel);
                       return p != nullptr && p->sendClick(clientPoint);
                   });
}

} // namespace ovr::platform_test
