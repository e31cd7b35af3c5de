/*
 * Tests how settings controls are filled and created on a real Win32 parent window: list and
 * choice drop-downs for global parameters, the shared callsign list, a null control, and a button
 * created disabled and enabled later. SetUp creates the parent and attaches a fresh combo box to
 * each tested parameter's hwnd. TearDown detaches them and restores the parameters' values, so the
 * globals carry nothing into the next test. Each test fills a parameter's combo with the function
 * under test, then reads back the count, the entry text and the selection with combo messages.
 */
#include "../params/test_support.h"
#include "core/parameters.h"
#include "core/text_convert.h"
#include "gui/setting_controls.h"
#include "platform/win/test_support.h"
#include "platform/win/windows.h"

namespace ovr::test
{
namespace
{

// Pairs a caption with a control id and y position so lf_createDisabledButton and
// lf_enableSettingControl can be driven without a real setting.
struct TestButton : NamedItem, WindowControl
{
    TestButton(std::string caption, std::uint16_t id, std::int32_t y)
        : NamedItem(std::move(caption)), WindowControl(id, y)
    {
    }
};

// CB_GETLBTEXTLEN sizes a wide buffer for the entry, CB_GETLBTEXT fills it, and the text is
// converted to UTF-8 for comparison with plain strings.
std::string comboText(HWND combo, int index)
{
    std::wstring text(
        static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0)), L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return gf_wideToUtf8(text);
}

// A parent window on the test thread with one drop-down list per combo
// parameter under test.
class SettingControls : public TempFolderTest
{
  protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        platform_test::reset();
        // The class uses DefWindowProcW, so the parent has no behaviour of its own; if an earlier
        // test already registered the class, registration fails and CreateWindowExW uses the
        // existing class.
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = L"SettingControlsTest";
        RegisterClassExW(&wc);
        parent_ = CreateWindowExW(0, L"SettingControlsTest", L"test", WS_CAPTION | WS_SYSMENU, 0, 0, 880, 516,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Only hInstance is set; combo() uses it and lf_createDisabledButton receives the whole
        // struct.
        creation_.hInstance = GetModuleHandleW(nullptr);
        // Each parameter's hwnd points at a new combo created with the parameter's own control id,
        // and the fill functions work on that handle.
        RANGE.hwnd = combo(RANGE.controlId);
        SIM_CHOICE.hwnd = combo(SIM_CHOICE.controlId);
        CALLSIGN_2_OBJECTID.hwnd = combo(CALLSIGN_2_OBJECTID.controlId);
    }

    void TearDown() override
    {
        // Handles are cleared so that later tests, which share these global parameters, see no
        // window from this one.
        for (WindowControl* control :
             std::initializer_list<WindowControl*>{&RANGE, &SIM_CHOICE, &CALLSIGN_2_OBJECTID})
        {
            control->hwnd = nullptr;
        }
        // Values the cases changed go back to their defaults, and the callsign list goes back to a
        // single empty entry.
        RANGE.current = RANGE.defaultValue;
        SIM_CHOICE.setValue(SIM_CHOICE.defaultText());
        *g_callsignChoices = {""};
        platform_test::reset();
        TempFolderTest::TearDown();
    }

    // CBS_DROPDOWNLIST allows only listed entries to be selected, and the child's id travels in
    // the HMENU argument, as Win32 does for child windows.
    HWND combo(std::uint16_t id)
    {
        return CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0,
                               0, 100, 200, parent_, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                               creation_.hInstance, nullptr);
    }

    HWND parent_ = nullptr;
    CREATESTRUCTW creation_{};
};

TEST_F(SettingControls, ListComboSelectsTheCurrentValueWhenListed)
{
    const struct
    {
        std::int32_t current;
        LRESULT selected;
    } cases[] = {{40, 15}, {2, 0}, {100, 19}, {7, CB_ERR}};
    for (const auto& c : cases)
    {
        RANGE.current = c.current;
        lf_fillListCombo(RANGE);
        lf_fillListCombo(RANGE); // a refill replaces the entries
        // A count of 20 after two fills shows the refill clears the list before adding, rather
        // than appending 20 more.
        EXPECT_EQ(SendMessageW(RANGE.hwnd, CB_GETCOUNT, 0, 0), 20);
        EXPECT_EQ(comboText(RANGE.hwnd, 17), "65");
        EXPECT_EQ(SendMessageW(RANGE.hwnd, CB_GETCURSEL, 0, 0), c.selected) << c.current;
    }
}

TEST_F(SettingControls, ChoiceComboSelectsByTheStartOfTheText)
{
    const struct
    {
        const char* current;
        LRESULT selected;
    } cases[] = {{"MSFS 2024", 1}, {"MSFS 2020", 0}, {"msfs", 0}, {"X-Plane", CB_ERR}};
    for (const auto& c : cases)
    {
        SIM_CHOICE.setValue(c.current);
        lf_fillChoiceCombo(SIM_CHOICE);
        EXPECT_EQ(SendMessageW(SIM_CHOICE.hwnd, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(SendMessageW(SIM_CHOICE.hwnd, CB_GETCURSEL, 0, 0), c.selected) << c.current;
    }
}

// The entry a choice names is the one shown, not the first that begins
// with its text: the package order "AIG" is not "AIG, FSLTL, JF, MTL".
TEST_F(SettingControls, ChoiceComboShowsTheChoiceItNames)
{
    // This parameter gets its combo here rather than in SetUp, so the test detaches it and
    // restores its value itself at the end.
    AI_PACKAGE_SELECTOR.hwnd = combo(AI_PACKAGE_SELECTOR.controlId);
    const struct
    {
        const char* current;
        const char* shown;
    } cases[] = {{"AIG", "AIG"}, {"AIG, FSLTL", "AIG, FSLTL"}, {"MTL, JF", "MTL, JF"}};
    for (const auto& c : cases)
    {
        AI_PACKAGE_SELECTOR.setValue(c.current);
        lf_fillChoiceCombo(AI_PACKAGE_SELECTOR);
        const LRESULT selected = SendMessageW(AI_PACKAGE_SELECTOR.hwnd, CB_GETCURSEL, 0, 0);
        // ASSERT stops the case before comboText would be called with CB_ERR as an index.
        ASSERT_NE(selected, CB_ERR) << c.current;
        EXPECT_EQ(comboText(AI_PACKAGE_SELECTOR.hwnd, static_cast<int>(selected)), c.shown);
    }
    AI_PACKAGE_SELECTOR.hwnd = nullptr;
    AI_PACKAGE_SELECTOR.setValue(AI_PACKAGE_SELECTOR.defaultText());
}

TEST_F(SettingControls, CallsignComboShowsTheSharedList)
{
    *g_callsignChoices = {"", "KLM1234", "DLH5A", "bad \xff text"};
    CALLSIGN_2_OBJECTID.setValue("DLH5A");
    lf_fillGlobalChoiceCombo();
    EXPECT_EQ(SendMessageW(CALLSIGN_2_OBJECTID.hwnd, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(CALLSIGN_2_OBJECTID.hwnd, CB_GETCURSEL, 0, 0), 2);
    EXPECT_NE(logText().find("utf8_to_wide failed for 'bad \xff text': utf8_to_wide: invalid UTF-8"),
              std::string::npos);
}

TEST_F(SettingControls, FillingAMissingControlDoesNothing)
{
    RANGE.hwnd = nullptr;
    // With null handles the fill functions return without logging any failure.
    lf_fillListCombo(RANGE);
    SIM_CHOICE.hwnd = nullptr;
    lf_fillChoiceCombo(SIM_CHOICE);
    EXPECT_EQ(logText().find("failed"), std::string::npos);
}

TEST_F(SettingControls, ButtonIsCreatedDisabledThenEnabled)
{
    TestButton button("Rescan liveries", 32801, 147);
    // The button comes out 90 wide and 20 high, and the parent finds it by its id through
    // GetDlgItem.
    lf_createDisabledButton(button, parent_, creation_, 120, 90);
    ASSERT_TRUE(IsWindow(button.hwnd));
    EXPECT_EQ(GetDlgItem(parent_, 32801), button.hwnd);
    // The style with WS_DISABLED masked off must equal this exact value, so any change of style
    // flags in the creator shows here; the disabled bit itself is checked by IsWindowEnabled.
    EXPECT_EQ(GetWindowLongPtrW(button.hwnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_DISABLED), 0x50010001);
    EXPECT_FALSE(IsWindowEnabled(button.hwnd));
    std::wstring caption(64, L'\0');
    // GetWindowTextW returns the number of characters copied, which trims the 64-character buffer
    // to the caption.
    caption.resize(static_cast<std::size_t>(GetWindowTextW(button.hwnd, caption.data(), 64)));
    EXPECT_EQ(gf_wideToUtf8(caption), "Rescan liveries");
    RECT r{};
    GetWindowRect(button.hwnd, &r);
    EXPECT_EQ(r.bottom - r.top, 20);
    EXPECT_EQ(r.right - r.left, 90);

    lf_enableSettingControl(button);
    EXPECT_TRUE(IsWindowEnabled(button.hwnd));
}

} // namespace
} // namespace ovr::test
