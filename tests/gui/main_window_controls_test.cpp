// The controls that WM_CREATE makes: kind, style, id, place and first state
// of each, in the order of creation.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/parameters.h"
#include "core/text_convert.h"
#include "gui/main_window.h"
#include "gui/option_labels.h"
#include "main_window_fixture.h"
#include "scanners/airport_file_counts.h"

namespace ovr::test
{
namespace
{

// Each kind has its own expected style and its own enabled state at creation.
enum class ControlKind
{
    combo,
    edit,
    check,
    button
};

// name is the parameter name or, for buttons, the caption; x and y are client coordinates; and for
// combos height is the drop-down's height, which is not compared.
struct ControlRow
{
    const char* name;
    ControlKind kind;
    int id;
    int x;
    int y;
    int width;
    int height;
};

// The styles are compared with WS_DISABLED masked out, so one value serves whether or not the
// control starts disabled.
constexpr DWORD kComboStyle = 0x50210003;
constexpr DWORD kCheckStyle = 0x50010002;
constexpr DWORD kButtonStyle = 0x50010001;
constexpr DWORD kEditStyle = 0x50810000;

// The rows follow the order of creation, and their number is checked before the loop so that a row
// added or lost is noticed.
constexpr ControlRow kControls[] = {
    {"SIM_CHOICE", ControlKind::combo, 32789, 5, 114, 105, 80},
    {"ALL_INSTALL_PATH", ControlKind::edit, 32788, 111, 119, 1200, 16},
    {"SCAN_LIVERIES", ControlKind::check, 32798, 5, 149, 12, 12},
    {"LIG_AUTOMATIC", ControlKind::check, 32799, 217, 149, 12, 12},
    {"AI_PACKAGE_SELECTOR", ControlKind::combo, 32790, 323, 142, 175, 300},
    {"LIG_PRIORITIZE", ControlKind::check, 32800, 536, 149, 12, 12},
    {"ALWAYS_ON_TOP", ControlKind::check, 32771, 748, 149, 12, 12},
    {"SCAN_AIRPORTS", ControlKind::check, 32802, 5, 177, 12, 12},
    {"tblo.zip", ControlKind::button, 32804, 217, 175, 80, 20},
    {"OBJECTID_LIST", ControlKind::check, 32775, 652, 177, 12, 12},
    {"NAV_LIGHTS_WHILE_PARKED", ControlKind::check, 32774, 748, 177, 12, 12},
    {"MATCHING_DEPTH", ControlKind::combo, 32808, 217, 198, 40, 120},
    {"LIGHT_AIRCRAFT", ControlKind::check, 32809, 323, 205, 12, 12},
    {"HELICOPTERS", ControlKind::check, 32810, 430, 205, 12, 12},
    {"HIGH_PERF_AIRCRAFT", ControlKind::check, 32811, 536, 205, 12, 12},
    {"GUID_CHANGES", ControlKind::check, 32773, 748, 205, 12, 12},
    {"RANGE", ControlKind::combo, 32818, 217, 226, 50, 200},
    {"AUTO_RANGE", ControlKind::check, 32819, 323, 233, 12, 12},
    {"AR_ABOVE_HEIGHT", ControlKind::combo, 32820, 455, 226, 70, 230},
    {"AIRBORNE_ONLY", ControlKind::check, 32821, 572, 233, 12, 12},
    {"TIME_SHIFT_DAYS", ControlKind::combo, 32858, 748, 226, 45, 200},
    {"COLLISION_USER_GND", ControlKind::check, 32834, 217, 289, 12, 12},
    {"COLLISION_USER_AIR", ControlKind::check, 32833, 323, 289, 12, 12},
    {"COLLISION_LIVE_PARKED_GND", ControlKind::check, 32835, 430, 289, 12, 12},
    {"SIM_TIME", ControlKind::check, 32861, 652, 261, 12, 12},
    {"TIME_SHIFT_HOURS", ControlKind::combo, 32859, 748, 254, 45, 200},
    {"BLOCK_CALLSIGN", ControlKind::edit, 32828, 107, 259, 100, 16},
    {"Unblock", ControlKind::button, 32829, 223, 257, 60, 20},
    {"cs->oid:", ControlKind::button, 32830, 305, 257, 60, 20},
    {"CALLSIGN_2_OBJECTID", ControlKind::combo, 32831, 375, 254, 100, 300},
    {"Block", ControlKind::button, 32832, 576, 257, 60, 20},
    {"KEEP_SIM_TIME_PAR", ControlKind::check, 32862, 652, 289, 12, 12},
    {"TIME_SHIFT_MINS", ControlKind::combo, 32860, 748, 282, 45, 300},
    {"Now", ControlKind::button, 32847, 111, 313, 45, 20},
    {"MAX_PARK_SEL", ControlKind::combo, 32848, 323, 310, 55, 144},
    {"MAX_LIVE_SEL", ControlKind::combo, 32849, 536, 310, 55, 144},
    {"DESTINATION", ControlKind::edit, 32839, 217, 343, 50, 16},
    {"AIRP_RANGE", ControlKind::combo, 32840, 353, 338, 45, 144},
    {"AIRP_HEIGHT", ControlKind::combo, 32841, 566, 338, 70, 230},
    {"STRAIGHT_PBS_ONLY", ControlKind::check, 32855, 652, 317, 12, 12},
    {"INITIAL_LOAD_ONLY", ControlKind::check, 32851, 5, 373, 12, 12},
    {"WEEK", ControlKind::check, 32853, 71, 373, 12, 12},
    {"PARK_SOFT", ControlKind::check, 32852, 151, 373, 12, 12},
    {"parking_percentage", ControlKind::combo, 32850, 323, 366, 50, 200},
    {"MAX_FIT_FL", ControlKind::combo, 32854, 566, 366, 60, 300},
    {"RT_PARKTRAFFIC_ONLY", ControlKind::check, 32856, 667, 373, 12, 12},
    {"Re-read", ControlKind::button, 32838, 758, 341, 90, 20},
    {"Flush static", ControlKind::button, 32857, 758, 369, 90, 20},
};

// The child's screen rectangle is moved into the parent's client coordinates one corner at a time,
// because ScreenToClient takes one point.
RECT clientRect(HWND parent, HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    POINT topLeft{r.left, r.top};
    POINT bottomRight{r.right, r.bottom};
    ScreenToClient(parent, &topLeft);
    ScreenToClient(parent, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

TEST_F(MainWindowTest, EveryControlStandsWhereTheLayoutPutsIt)
{
    ASSERT_EQ(std::size(kControls), 48u);
    // Creation order is the order of the children (and of the tab stops).
    std::vector<int> ids;
    for (const ControlRow& row : kControls)
    {
        SCOPED_TRACE(row.name);
        // Each row is found by its id, so a missing control stops that row with ASSERT_NE.
        HWND control = GetDlgItem(window(), row.id);
        ASSERT_NE(control, nullptr);
        const RECT r = clientRect(window(), control);
        EXPECT_EQ(r.left, row.x);
        EXPECT_EQ(r.top, row.y);
        EXPECT_EQ(r.right - r.left, row.width);
        // A closed combo box is as high as its text; its list height is the
        // drop-down's.
        if (row.kind != ControlKind::combo)
        {
            EXPECT_EQ(r.bottom - r.top, row.height);
        }
        // WS_DISABLED is removed so that the style check does not depend on the enabled state,
        // which is checked on its own below.
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)) & ~WS_DISABLED;
        switch (row.kind)
        {
        case ControlKind::combo:
            EXPECT_EQ(style, kComboStyle);
            EXPECT_TRUE(IsWindowEnabled(control));
            break;
        case ControlKind::check:
            EXPECT_EQ(style, kCheckStyle);
            EXPECT_TRUE(IsWindowEnabled(control));
            break;
        case ControlKind::button:
        {
            EXPECT_EQ(style, kButtonStyle);
            EXPECT_FALSE(IsWindowEnabled(control));
            // The caption is read into 32 wide characters, cut to the length GetWindowTextW
            // returns, and compared with the row name as UTF-8.
            std::wstring caption(32, L'\0');
            caption.resize(static_cast<std::size_t>(GetWindowTextW(control, caption.data(), 32)));
            EXPECT_EQ(gf_wideToUtf8(caption), row.name);
            break;
        }
        case ControlKind::edit:
            EXPECT_EQ(style, kEditStyle);
            EXPECT_FALSE(IsWindowEnabled(control));
            break;
        }
    }
}

TEST_F(MainWindowTest, CheckBoxesShowTheirSettingAndEditsAreSubclassed)
{
    // Every bool parameter's box is checked exactly when its current value is true.
    for (const BoolParameter* box : g_boolParameters)
    {
        SCOPED_TRACE(box->name);
        EXPECT_EQ(IsDlgButtonChecked(window(), box->controlId) == BST_CHECKED, box->current.load());
    }
    for (const EditParameter* edit : {&ALL_INSTALL_PATH, &BLOCK_CALLSIGN, &DESTINATION})
    {
        SCOPED_TRACE(edit->name);
        // Each of the three edits keeps its previous procedure, and the window now runs a
        // different one, so Enter reaches the main window's handling.
        EXPECT_NE(edit->prevWndProc, nullptr);
        EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit->hwnd, GWLP_WNDPROC)), edit->prevWndProc);
    }
}

TEST_F(MainWindowTest, AButtonThatIsNotThereIgnoresEnabling)
{
    forgetControls();
    // With the controls forgotten, the enable call has no window to act on, and the button reads
    // as not enabled.
    gf_enableButton(g_rereadButton, true);
    EXPECT_FALSE(gf_buttonEnabled(g_rereadButton));
}

// The window procedure passes on what the command handler does not take;
// both answer 0, so the handler's own answer is what tells them apart.
TEST_F(MainWindowTest, AnUnknownCommandGoesToTheDefaultProcedure)
{
    // 40000 is not taken by the handler, the flush button's id is taken, and the window procedure
    // answers 0 for the unknown id as well.
    EXPECT_FALSE(lf_HandleWMCOMMAND(window(), MAKEWPARAM(40000, 0)));
    EXPECT_TRUE(lf_HandleWMCOMMAND(window(), MAKEWPARAM(g_flushStaticButton.controlId, 0)));
    EXPECT_EQ(command(40000), 0);
}

// This is the EnumChildWindows callback: the LPARAM carries the vector to fill, and TRUE keeps the
// enumeration going over every child.
BOOL CALLBACK collectControl(HWND control, LPARAM out)
{
    reinterpret_cast<std::vector<HWND>*>(out)->push_back(control);
    return TRUE;
}

// The System font, which a control has without a font of its own, is larger
// than the message font: the grid's controls and painted texts take the
// message font, so that at any scaling they keep to their room.
TEST_F(MainWindowTest, ControlsAndLabelsTakeTheMessageFont)
{
    ASSERT_NE(g_mainWindow.font, nullptr);
    std::vector<HWND> controls;
    EnumChildWindows(window(), collectControl, reinterpret_cast<LPARAM>(&controls));
    // The child count equals the 48 rows, so the window has no children that the table does not
    // list.
    EXPECT_EQ(controls.size(), std::size(kControls));
    for (HWND control : controls)
    {
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), g_mainWindow.font)
            << GetDlgCtrlID(control);
    }
    const std::vector<pt::PaintCall> calls = paint();
    // Painted texts on the main window that match an option label are counted, with each call
    // counted at most once through any_of.
    int labels = 0;
    for (const pt::PaintCall& call : calls)
    {
        // The controls paint their own texts (the stand-in's in the one face).
        if (call.kind == pt::PaintCall::Kind::Text && call.window == window())
        {
            EXPECT_EQ(call.font, g_mainWindow.font) << call.text;
            labels += std::any_of(kOptionLabels.begin(), kOptionLabels.end(),
                                  [&](const OptionLabel& l) { return call.text == l.text; })
                          ? 1
                          : 0;
        }
    }
    EXPECT_GE(labels, 40);
}

// A painted label ends at the end of its room and never runs under the
// control next to it, whatever the font makes of its width.
TEST_F(MainWindowTest, EveryLabelEndsWithinItsRoom)
{
    // Every label painted: the ones that show only in some states too.
    g_tbloCount.store(3);
    // g_tbloCount is 3 only for this paint, so the labels that depend on it are drawn too, and it
    // is then set back to 0.
    const std::vector<pt::PaintCall> calls = paint();
    g_tbloCount.store(0);
    for (const OptionLabel& label : kOptionLabels)
    {
        for (const pt::PaintCall& call : calls)
        {
            if (call.kind == pt::PaintCall::Kind::Text && call.window == window() &&
                call.rect.left == label.x && call.rect.top == label.y)
            {
                // A call belongs to a label when its left and top match, and its right edge must
                // not pass the label's right.
                EXPECT_LE(call.rect.right, label.right) << label.text << " drawn as '" << call.text << "'";
            }
        }
    }
}

} // namespace
} // namespace ovr::test
