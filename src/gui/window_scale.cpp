#include "gui/window_scale.h"

#include <atomic>

#include "platform/win/gdi32.h"
#include "platform/win/user32.h"

namespace ovr
{

namespace
{

// Set on the UI thread before the window exists; read by any thread that
// asks for a part of the window to be repainted.
std::atomic<int> g_windowDpi{kGridDpi};

} // namespace

void gf_takeSystemDpi()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr)
    {
        ReleaseDC(nullptr, screen);
    }
    g_windowDpi.store(dpi > 0 ? dpi : kGridDpi);
}

int gf_windowDpi()
{
    return g_windowDpi.load();
}

int gf_scaled(int gridPixels)
{
    const long long dpi = g_windowDpi.load();
    const long long scaled = static_cast<long long>(gridPixels) * dpi;
    // Rounded half away from zero, as MulDiv does.
    return static_cast<int>(scaled >= 0 ? (scaled + kGridDpi / 2) / kGridDpi
                                        : (scaled - kGridDpi / 2) / kGridDpi);
}

RECT gf_scaledRect(const RECT& grid)
{
    return RECT{gf_scaled(grid.left), gf_scaled(grid.top), gf_scaled(grid.right), gf_scaled(grid.bottom)};
}

} // namespace ovr
