// The window's grid at the display's scaling. The window is laid out in the
// pixels of a display at 96 dots per inch (its size, every control's place,
// the painted bands and texts); the program is DPI aware, and at any other
// system DPI every coordinate and size is scaled by dpi / 96, and the texts
// are drawn in the system's message font at that DPI. So at 125 % or 150 %
// the window is drawn sharp and every text keeps the room it has at 100 %.
#pragma once

#include "platform/win/win_types.h"

namespace ovr
{

// The grid's own dots per inch.
inline constexpr int kGridDpi = 96;

// Reads the system's DPI once, before the window is made (UI thread).
void gf_takeSystemDpi();
// The DPI the window is laid out at; kGridDpi until gf_takeSystemDpi.
int gf_windowDpi();

// A length or coordinate of the grid at the window's DPI, rounded to the
// nearest pixel.
int gf_scaled(int gridPixels);
RECT gf_scaledRect(const RECT& grid);

} // namespace ovr
