// Creation, selection and state of GDI objects and DCs.
#include "platform/win/gdi/gdi_objects.h"

#include <utility>

namespace
{
using namespace ovr::win;

// Reads one DcState field through a pointer to member. An unknown HDC gives the fallback, so
// GetBkColor on a stale handle returns CLR_INVALID.
template <typename T> T dcState(HDC hdc, T fallback, T DcState::*field)
{
    auto dc = lookupDc(hdc);
    return dc ? dc->state.*field : fallback;
}

// Stores the value and returns the field's previous one, as the Set* calls need. An unknown HDC
// changes nothing and returns the fallback.
template <typename T> T swapDcState(HDC hdc, T value, T fallback, T DcState::*field)
{
    auto dc = lookupDc(hdc);
    if (!dc)
    {
        return fallback;
    }
    T previous = dc->state.*field;
    dc->state.*field = value;
    return previous;
}

bool isSysColourBrush(HGDIOBJ h)
{
    auto v = reinterpret_cast<std::uintptr_t>(h);
    // The same range that brushColour treats as system colour brushes. These values have no table
    // entry, so SelectObject must test them before the lookup.
    return v >= 1 && v <= 31;
}
} // namespace

HGDIOBJ GetStockObject(int index)
{
    // Only the Windows stock indices; the table keeps a private default bitmap too.
    return index >= 0 && index <= DC_PEN ? stockObject(index) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    // Clears the top byte so the stored colour is plain RGB; the colour setters below mask the
    // same way.
    return static_cast<HBRUSH>(addGdiObject(BrushObject{BrushObject::Kind::Solid, colour & 0xFFFFFF}));
}

HPEN CreatePen(int style, int /*width*/, COLORREF colour)
{
    // Every pen is drawn one pixel wide: the program asks for nothing else.
    return static_cast<HPEN>(addGdiObject(PenObject{style == PS_NULL, false, colour & 0xFFFFFF}));
}

HDC CreateCompatibleDC(HDC /*hdc*/)
{
    // The new memory DC starts with the shared 1x1 default bitmap, so drawing before another
    // bitmap is selected reaches at most that one pixel.
    return addDc(std::make_shared<DeviceContext>());
}

HBITMAP CreateCompatibleBitmap(HDC /*hdc*/, int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        // A zero or negative size still yields a 1x1 bitmap instead of failing.
        width = height = 1;
    }
    return static_cast<HBITMAP>(addGdiObject(BitmapObject{std::make_shared<Image>(width, height)}));
}

int GetDeviceCaps(HDC /*hdc*/, int index)
{
    constexpr int kStandInDpi = 96;
    // Both axes report 96 dots per inch, and every other index reports 0.
    return index == LOGPIXELSX || index == LOGPIXELSY ? kStandInDpi : 0;
}

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    // The LOGFONTW contents are ignored, since every font object draws the one face.
    return font == nullptr ? nullptr : static_cast<HFONT>(addGdiObject(FontObject{}));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    auto dc = lookupDc(hdc);
    if (!dc)
    {
        return nullptr;
    }
    if (isSysColourBrush(object))
    {
        // A system colour brush value is selected as the brush even though it has no table entry.
        return std::exchange(dc->state.brush, object);
    }
    auto found = lookupGdiObject(object);
    if (!found)
    {
        return nullptr;
    }
    if (std::holds_alternative<BrushObject>(*found))
    {
        return std::exchange(dc->state.brush, object);
    }
    if (std::holds_alternative<PenObject>(*found))
    {
        return std::exchange(dc->state.pen, object);
    }
    if (std::holds_alternative<FontObject>(*found))
    {
        return std::exchange(dc->state.font, object);
    }
    // Only bitmaps reach this point; a window DC refuses one and keeps its current selection.
    if (dc->isWindowDc())
    {
        return nullptr; // a bitmap goes only into a memory DC
    }
    return std::exchange(dc->state.bitmap, object);
}

BOOL DeleteObject(HGDIOBJ object)
{
    return removeGdiObject(object) ? TRUE : FALSE;
}

BOOL DeleteDC(HDC hdc)
{
    return removeDc(hdc) ? TRUE : FALSE;
}

int SaveDC(HDC hdc)
{
    auto dc = lookupDc(hdc);
    if (!dc)
    {
        return 0;
    }
    dc->saved.push_back(dc->state);
    // Returns the new depth, counting from 1, which RestoreDC accepts as an absolute level.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDc)
{
    auto dc = lookupDc(hdc);
    if (!dc)
    {
        return FALSE;
    }
    int count = static_cast<int>(dc->saved.size());
    // Negative values count back from the newest save. Example: with 3 saved, -1 gives level 3 and
    // 1 gives level 1. Restoring level L also discards that save and all newer ones, leaving L - 1
    // saves.
    int level = savedDc < 0 ? count + savedDc + 1 : savedDc;
    if (level < 1 || level > count)
    {
        return FALSE;
    }
    dc->state = dc->saved[static_cast<std::size_t>(level - 1)];
    dc->saved.resize(static_cast<std::size_t>(level - 1));
    return TRUE;
}

int SetMapMode(HDC hdc, int mode)
{
    // Any other mode returns 0 and leaves the DC unchanged.
    if (mode != MM_TEXT && mode != MM_ANISOTROPIC)
    {
        return 0;
    }
    return swapDcState(hdc, mode, 0, &DcState::mapMode);
}

namespace
{

// The extents of an MM_ANISOTROPIC DC, window first: the stand-in takes a
// viewport extent only when it equals the window's, so that a logical unit
// stays one pixel. In MM_TEXT they are ignored, as on Windows.
BOOL lf_setExtent(HDC hdc, int x, int y, LPSIZE previous, bool viewport)
{
    auto dc = lookupDc(hdc);
    if (!dc || x == 0 || y == 0)
    {
        return FALSE;
    }
    SIZE& extent = viewport ? dc->state.viewportExt : dc->state.windowExt;
    // The previous extent is reported even when the viewport check below then fails.
    if (previous != nullptr)
    {
        *previous = extent;
    }
    if (dc->state.mapMode != MM_ANISOTROPIC)
    {
        // In MM_TEXT the call succeeds without storing anything.
        return TRUE;
    }
    // Example: with a window extent of (100, 50), a viewport of (100, 50) is stored, while (200,
    // 100) returns FALSE.
    if (viewport && (x != dc->state.windowExt.cx || y != dc->state.windowExt.cy))
    {
        return FALSE;
    }
    extent = SIZE{x, y};
    return TRUE;
}

} // namespace

BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE previous)
{
    return lf_setExtent(hdc, x, y, previous, false);
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE previous)
{
    return lf_setExtent(hdc, x, y, previous, true);
}

int SetBkMode(HDC hdc, int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
    {
        // Only TRANSPARENT and OPAQUE are taken; anything else returns 0 and changes nothing.
        return 0;
    }
    return swapDcState(hdc, mode, 0, &DcState::bkMode);
}
int GetBkMode(HDC hdc)
{
    return dcState(hdc, 0, &DcState::bkMode);
}
COLORREF SetBkColor(HDC hdc, COLORREF c)
{
    return swapDcState(hdc, c & 0xFFFFFF, CLR_INVALID, &DcState::bkColour);
}
COLORREF GetBkColor(HDC hdc)
{
    return dcState(hdc, CLR_INVALID, &DcState::bkColour);
}
COLORREF SetTextColor(HDC hdc, COLORREF c)
{
    return swapDcState(hdc, c & 0xFFFFFF, CLR_INVALID, &DcState::textColour);
}
COLORREF GetTextColor(HDC hdc)
{
    return dcState(hdc, CLR_INVALID, &DcState::textColour);
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF c)
{
    return swapDcState(hdc, c & 0xFFFFFF, CLR_INVALID, &DcState::dcBrushColour);
}
COLORREF GetDCBrushColor(HDC hdc)
{
    return dcState(hdc, CLR_INVALID, &DcState::dcBrushColour);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c)
{
    return swapDcState(hdc, c & 0xFFFFFF, CLR_INVALID, &DcState::dcPenColour);
}
