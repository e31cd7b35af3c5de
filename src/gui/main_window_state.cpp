/*
 * Builds the one MainWindow global, whose constructor binds the window-position parameters,
 * creates the GDI brushes and pens and fixes the seven separator lines, then sets g_windowReady as
 * its last step. Also defines the seven buttons and two helpers: enabling runs as window work that
 * touches a button only once WM_CREATE has given it a handle, and the enabled test reads the
 * window's live state.
 */
#include "gui/main_window_state.h"

#include "core/parameters.h"
#include "gui/window_work.h"

namespace ovr
{

constinit std::atomic<bool> g_windowReady{false};

// Three separators (y 140, 224 and 308) run across the full 880 width; the others stop at 642, the
// line before the meta settings.
MainWindow::MainWindow()
    : windowX(MAIN_WINDOW_X), windowY(MAIN_WINDOW_Y), redBrush(CreateSolidBrush(RGB(255, 0, 0))),
      lightBlueBrush(CreateSolidBrush(RGB(153, 204, 255))), blackBrush(CreateSolidBrush(RGB(0, 0, 0))),
      limeBrush(CreateSolidBrush(RGB(50, 205, 50))), yellowBrush(CreateSolidBrush(RGB(255, 255, 0))),
      blackPen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0))),
      whitePen(CreatePen(PS_SOLID, 1, RGB(255, 255, 255))), separators{{{{0, 140}, {880, 140}},
                                                                        {{0, 168}, {642, 168}},
                                                                        {{0, 196}, {642, 196}},
                                                                        {{0, 224}, {880, 224}},
                                                                        {{0, 252}, {642, 252}},
                                                                        {{0, 280}, {642, 280}},
                                                                        {{0, 308}, {880, 308}}}}
{
    g_windowReady.store(true);
}

// The arguments are caption, id, y, x and width, so this button sits at x 758, y 369 and is 90
// wide.
Button g_flushStaticButton{"Flush static", 32857, 369, 758, 90};
Button g_tbloButton{"tblo.zip", 32804, 175, 217, 80};
Button g_unblockButton{"Unblock", 32829, 257, 223, 60};
Button g_csOidButton{"cs->oid:", 32830, 257, 305, 60};
Button g_blockButton{"Block", 32832, 257, 576, 60};
Button g_nowButton{"Now", 32847, 313, 111, 45};
Button g_rereadButton{"Re-read", 32838, 341, 758, 90};

void gf_enableButton(const Button& button, bool enable)
{
    // The buttons are global objects: the queued work may name them.
    gf_windowWork(
        [&button, enable]
        {
            if (button.hwnd != nullptr)
            {
                EnableWindow(button.hwnd, enable ? TRUE : FALSE);
            }
        });
}

bool gf_buttonEnabled(const Button& button)
{
    return button.hwnd != nullptr && IsWindowEnabled(button.hwnd) != FALSE;
}

MainWindow g_mainWindow;

} // namespace ovr
