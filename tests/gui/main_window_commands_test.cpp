// The commands of the main window through its real procedure: buttons,
// check boxes and combo boxes as WM_COMMAND, Enter in the edits as WM_CHAR.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "core/loop_clock.h"
#include "core/parameters.h"
#include "core/stop_request.h"
#include "core/window_requests.h"
#include "gui/main_window.h"
#include "gui/main_window_detail.h"
#include "gui/setting_controls.h"
#include "gui/window_state.h"
#include "main_window_fixture.h"
#include "simlink/sim_client.h"

namespace ovr::test
{
namespace
{

namespace fs = std::filesystem;

// ---- the block-callsign edit -------------------------------------------------

TEST_F(MainWindowTest, BlockCallsignEnteredValidatesFoldsAndUnblocks)
{
    // The edits start disabled after creation (the controls test checks this), so this one is
    // enabled before text is entered into it.
    EnableWindow(BLOCK_CALLSIGN.hwnd, TRUE);
    // "KL1" is refused as not valid, and both the setting and the edit stay empty rather than
    // taking the refused text.
    enter(BLOCK_CALLSIGN, "KL1");
    EXPECT_EQ(status(), "callsign 'KL1' is not valid");
    EXPECT_EQ(BLOCK_CALLSIGN.value(), "");
    EXPECT_EQ(editText(BLOCK_CALLSIGN), "");

    // Lower case is folded to upper case before the setting is stored and written to the file, and
    // the edit then shows the folded text.
    enter(BLOCK_CALLSIGN, "klm123");
    EXPECT_EQ(BLOCK_CALLSIGN.value(), "KLM123");
    EXPECT_EQ(fileValue("BLOCK_CALLSIGN"), "KLM123");
    EXPECT_EQ(editText(BLOCK_CALLSIGN), "KLM123");
    EXPECT_TRUE(enabled(g_unblockButton));
    // exchange(0) reads and clears the flag in one step, so the later checks of 0 and 1 count only
    // what the next entries raise.
    EXPECT_EQ(g_blockListChanged.exchange(0), 1);

    // Entering the callsign that is already blocked only reports it and does not raise the
    // block-list flag again.
    enter(BLOCK_CALLSIGN, "KLM123");
    EXPECT_EQ(status(), "callsign 'KLM123' was already set ...");
    EXPECT_EQ(g_blockListChanged.load(), 0);

    // Empty text unblocks: it clears the setting in memory and in the file, disables Unblock,
    // raises the flag once and writes the status line to the log.
    enter(BLOCK_CALLSIGN, "");
    EXPECT_EQ(status(), "no more blocking of live aircraft 'KLM123'");
    EXPECT_EQ(BLOCK_CALLSIGN.value(), "");
    EXPECT_EQ(fileValue("BLOCK_CALLSIGN"), "");
    EXPECT_FALSE(enabled(g_unblockButton));
    EXPECT_EQ(g_blockListChanged.load(), 1);
    EXPECT_TRUE(logHas("no more blocking of live aircraft 'KLM123'"));
}

TEST_F(MainWindowTest, TooLongCallsignIsRefusedAndTheEditShowsTheSettingAgain)
{
    // The refused nine-character text must not replace the six-or-fewer-character setting "DLH4",
    // and the edit is rewritten with the setting.
    BLOCK_CALLSIGN.setValue("DLH4");
    enter(BLOCK_CALLSIGN, "ABCDEFGHI");
    EXPECT_EQ(status(), "callsign 'ABCDEFGHI' is not valid");
    EXPECT_EQ(editText(BLOCK_CALLSIGN), "DLH4");
}

TEST_F(MainWindowTest, UnblockClickedClearsTheBlockedCallsignInTheFile)
{
    // gf_setParameter writes the file as well as memory, as the unchanged file value in the
    // empty-destination test shows, so the file check below sees the click's own effect.
    gf_setParameter(BLOCK_CALLSIGN, "BAW12");
    EnableWindow(g_unblockButton.hwnd, TRUE);
    // A real click goes through the button's own procedure, so the queue is pumped until idle
    // before the results are read.
    pt::click(g_unblockButton.hwnd);
    pt::pumpUntilIdle();
    EXPECT_EQ(BLOCK_CALLSIGN.value(), "");
    EXPECT_EQ(fileValue("BLOCK_CALLSIGN"), "");
    EXPECT_FALSE(enabled(g_unblockButton));
    // Block stays disabled because CALLSIGN_2_OBJECTID is empty, so there is no followed callsign
    // to block.
    EXPECT_FALSE(enabled(g_blockButton)); // no followed callsign
}

TEST_F(MainWindowTest, UnblockWithNothingBlockedSaysSo)
{
    // BLOCK_CALLSIGN is empty here, so the click has nothing to clear and only reports that.
    command(g_unblockButton.controlId);
    EXPECT_EQ(status(), "Nothing to block or unblock...");
}

TEST_F(MainWindowTest, BlockTakesTheFollowedCallsign)
{
    // The followed callsign is copied into BLOCK_CALLSIGN and saved; then the two buttons swap
    // their enabled states and the block-list flag is raised once.
    CALLSIGN_2_OBJECTID.setValue("EZY77");
    EnableWindow(g_blockButton.hwnd, TRUE);
    command(g_blockButton.controlId);
    EXPECT_EQ(BLOCK_CALLSIGN.value(), "EZY77");
    EXPECT_EQ(fileValue("BLOCK_CALLSIGN"), "EZY77");
    EXPECT_FALSE(enabled(g_blockButton));
    EXPECT_TRUE(enabled(g_unblockButton));
    EXPECT_EQ(g_blockListChanged.load(), 1);
}

TEST_F(MainWindowTest, BlockWithoutAFollowedCallsignKeepsTheBlockedOne)
{
    // With no followed callsign, Block leaves the blocked "BAW12" as it was.
    gf_setParameter(BLOCK_CALLSIGN, "BAW12");
    command(g_blockButton.controlId);
    EXPECT_EQ(BLOCK_CALLSIGN.value(), "BAW12");
}

// ---- the destination edit --------------------------------------------------------

class DestinationTest : public MainWindowTest
{
  protected:
    // Two airports are enough for these tests: EDDF carries a position for the request to copy,
    // and EGLL serves as the destination already set.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Airport eddf;
        eddf.icao = IcaoCode{"EDDF"};
        eddf.latitude = 50.03;
        eddf.longitude = 8.57;
        Airport egll;
        egll.icao = IcaoCode{"EGLL"};
        g_airports = {eddf, egll};
        // Re-read is enabled first so that the tests can see a new destination disable it.
        EnableWindow(g_rereadButton.hwnd, TRUE);
    }
};

TEST_F(DestinationTest, AKnownCodeInLowerCaseBecomesTheRequestedDestination)
{
    // The lower-case code is found in g_airports and stored upper case, and a destination request
    // is published carrying that airport's code and latitude.
    enter(DESTINATION, "eddf");
    EXPECT_EQ(status(), "New destination: EDDF");
    EXPECT_EQ(DESTINATION.value(), "EDDF");
    EXPECT_EQ(fileValue("DESTINATION"), "EDDF");
    EXPECT_EQ(editText(DESTINATION), "EDDF");
    EXPECT_FALSE(enabled(g_rereadButton));
    const auto request = g_destinationRequest.load();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->icao, IcaoCode{"EDDF"});
    EXPECT_DOUBLE_EQ(request->latitude, 50.03);
}

// name gives the test its name through caseName, typed is what is entered, and status is the
// expected status text, which must also appear in the log.
struct DestinationCase
{
    std::string name;
    std::string typed;
    std::string status;
};

class DestinationCases : public DestinationTest, public ::testing::WithParamInterface<DestinationCase>
{
};

TEST_P(DestinationCases, RefusedTextsLeaveTheDestination)
{
    // EGLL is set beforehand so that each refusal can be seen to keep it in both the setting and
    // the edit.
    DESTINATION.setValue("EGLL");
    enter(DESTINATION, GetParam().typed);
    EXPECT_EQ(status(), GetParam().status);
    EXPECT_EQ(DESTINATION.value(), "EGLL");
    EXPECT_EQ(editText(DESTINATION), "EGLL");
    // A refused text publishes no destination request.
    EXPECT_FALSE(g_destinationRequest.load().has_value());
    EXPECT_TRUE(logHas(GetParam().status));
}

// ZZZZ is well formed but not among g_airports, ED-F holds a hyphen, EDD has three letters, and
// "egll" is folded to the current value before it is compared, which is why the status quotes
// 'EGLL'.
INSTANTIATE_TEST_SUITE_P(
    Texts, DestinationCases,
    ::testing::Values(DestinationCase{"Unknown", "ZZZZ", "destination 'ZZZZ' is unknown ..."},
                      DestinationCase{"NotAlphanumeric", "ED-F", "destination 'ED-F' is not valid"},
                      DestinationCase{"TooShort", "EDD", "destination 'EDD' is not valid"},
                      DestinationCase{"AlreadySet", "egll", "destination 'EGLL' was already set ..."}),
    caseName);

// An empty destination clears the setting in memory only: the file keeps EGLL and Re-read is
// enabled again.
TEST_F(DestinationTest, AnEmptyDestinationIsKeptInMemoryOnly)
{
    gf_setParameter(DESTINATION, "EGLL");
    EnableWindow(g_rereadButton.hwnd, FALSE);
    enter(DESTINATION, "");
    EXPECT_EQ(status(), "destination set to empty");
    EXPECT_EQ(DESTINATION.value(), "");
    EXPECT_EQ(fileValue("DESTINATION"), "EGLL");
    EXPECT_TRUE(enabled(g_rereadButton));
}

// ---- the packages-path edit ---------------------------------------------------------

class InstallPathTest : public MainWindowTest
{
  protected:
    // The test directory gets sim/Community, a folder that holds Community, and other, which does
    // not.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        fs::create_directories(dir() / "sim" / "Community");
        fs::create_directories(dir() / "other");
    }
};

TEST_F(InstallPathTest, ACommunityFolderIsStoredWithoutItsLastComponentAndRestarts)
{
    // Entering the Community folder itself stores its parent folder, then requests a restart with
    // kExitNewSettings after a delay of 3.
    enter(ALL_INSTALL_PATH, (dir() / "sim" / "Community").string());
    EXPECT_EQ(MSFS_INSTALL_PATH.value(), (dir() / "sim").string());
    EXPECT_EQ(fileValue("MSFS_INSTALL_PATH"), (dir() / "sim").string());
    EXPECT_EQ(status(), "Community path found, Vora will restart ...");
    EXPECT_EQ(g_exitReason.load(), kExitNewSettings);
    EXPECT_EQ(g_restartDelay.load(), 3);
}

TEST_F(InstallPathTest, AFolderHoldingCommunityIsStoredAsTypedForTheChosenSimulator)
{
    // With "MSFS 2024" chosen, the path typed as it stands goes to MSFS_2024_INSTALL_PATH, and
    // MSFS_INSTALL_PATH stays empty.
    SIM_CHOICE.setValue("MSFS 2024");
    enter(ALL_INSTALL_PATH, (dir() / "sim").string());
    EXPECT_EQ(MSFS_2024_INSTALL_PATH.value(), (dir() / "sim").string());
    EXPECT_EQ(MSFS_INSTALL_PATH.value(), "");
    EXPECT_EQ(g_exitReason.load(), kExitNewSettings);
}

TEST_F(InstallPathTest, PathsWithoutCommunityAreRefused)
{
    // other/Community is never created, so it is refused as missing, with its full path, rather
    // than as a folder that is not Community.
    const struct
    {
        fs::path path;
        std::string status;
    } cases[] = {
        {dir() / "none", "This install path does not exist: " + (dir() / "none").string()},
        {dir() / "other", "This path exists but is not a path to Community ..."},
        {dir() / "other" / "Community", "This install path does not exist: " +
                                            (dir() / "other" / "Community").string()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        enter(ALL_INSTALL_PATH, c.path.string());
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(MSFS_INSTALL_PATH.value(), "");
        // No refused path stores a setting or requests a stop.
        EXPECT_EQ(g_stop.load(), 0);
    }
}

// ---- check boxes -----------------------------------------------------------------------

struct CheckCase
{
    // name gives the test its name, box is the parameter whose check box is clicked, and status is
    // the expected status text, where empty means the click leaves no status.
    std::string name;
    BoolParameter* box;
    std::string status;
};

class CheckBoxes : public MainWindowTest, public ::testing::WithParamInterface<CheckCase>
{
};

// The expected status holds for the one direction that the fixture's starting value gives, while
// the toggle, the check mark and the "true"/"false" file text are checked against whatever that
// start was.
TEST_P(CheckBoxes, ToggleSaveAndTellTheUser)
{
    BoolParameter& box = *GetParam().box;
    const bool before = box.current.load();
    command(box.controlId, BN_CLICKED);
    EXPECT_EQ(box.current.load(), !before);
    EXPECT_EQ(IsDlgButtonChecked(window(), box.controlId) == BST_CHECKED, !before);
    EXPECT_EQ(fileValue(box.name), !before ? "true" : "false");
    EXPECT_EQ(status(), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CheckBoxes,
    ::testing::Values(
        CheckCase{"LigAutomaticOff", &LIG_AUTOMATIC, "The liveries defined by your lfolder parameters will be scanned"},
        CheckCase{"LigPrioritizeOff", &LIG_PRIORITIZE, ""},
        CheckCase{"LiveParkedOn", &COLLISION_LIVE_PARKED_GND, ""},
        CheckCase{"UserGroundOff", &COLLISION_USER_GND,
                  "Be aware, user aircraft may collide with (run through) live aircraft and static parked on the "
                  "ground"},
        CheckCase{"UserAirOff", &COLLISION_USER_AIR,
                  "Be aware, user aircraft may collide with (run through) live aircraft in the air"},
        CheckCase{"InitialLoadOnlyOn", &INITIAL_LOAD_ONLY,
                  "Initial Load Only: static parked aircraft are generated once, no renewal every 20 minutes"},
        CheckCase{"AlwaysOnTopOn", &ALWAYS_ON_TOP, "Vora's window will remain visible"},
        CheckCase{"GuidChangesOff", &GUID_CHANGES,
                  "Be aware, no more livery updates: you miss correct data for Learn, LittleNavMap, etc!"},
        CheckCase{"ObjectIdListOn", &OBJECTID_LIST,
                  "Every minute info about all active live aircraft is written to the file "
                  "output/info/ObjectIdList.txt"},
        CheckCase{"AirborneOnlyOn", &AIRBORNE_ONLY,
                  "Be aware, airborne live traffic only!  (greater than 150 ft above ground ...)"},
        CheckCase{"ParkSoftOn", &PARK_SOFT, ""}, CheckCase{"KeepSimTimeOn", &KEEP_SIM_TIME_PAR, ""}),
    caseName);

TEST_F(MainWindowTest, ParkingOptionsAskForAParkingAdjustment)
{
    // Each of these three boxes raises g_parkingOptionChanged, and the flag is cleared before each
    // click so that every box must raise it on its own.
    for (BoolParameter* box : {&PARK_SOFT, &WEEK, &RT_PARKTRAFFIC_ONLY})
    {
        SCOPED_TRACE(box->name);
        g_parkingOptionChanged.store(0);
        command(box->controlId);
        EXPECT_EQ(g_parkingOptionChanged.load(), 1);
    }
    g_parkingOptionChanged.store(0);
    // STRAIGHT_PBS_ONLY is a parking box that does not ask for the adjustment.
    command(STRAIGHT_PBS_ONLY.controlId);
    EXPECT_EQ(g_parkingOptionChanged.load(), 0);
}

TEST_F(MainWindowTest, ScanForLiveriesRestartsOnlyWhileTheSimulatorIsAwaited)
{
    // Memory and check mark are both set to off, so the first click turns scanning on.
    SCAN_LIVERIES.current.store(false);
    CheckDlgButton(window(), SCAN_LIVERIES.controlId, BST_UNCHECKED);
    // With g_notYetConnected at 0, turning scanning on only defers it to the next start: no stop
    // is requested, and the package selector is disabled while scanning is on.
    g_notYetConnected.store(0);
    command(SCAN_LIVERIES.controlId);
    EXPECT_EQ(status(), "Your liveries will be scanned at the next start of Vora");
    EXPECT_EQ(g_stop.load(), 0);
    EXPECT_FALSE(enabled(AI_PACKAGE_SELECTOR));

    command(SCAN_LIVERIES.controlId); // off again
    EXPECT_TRUE(enabled(AI_PACKAGE_SELECTOR));
    // With g_notYetConnected at 1, turning it on requests a restart with kExitNewSettings after a
    // delay of 2 and logs the status.
    g_notYetConnected.store(1);
    command(SCAN_LIVERIES.controlId);
    EXPECT_EQ(status(), "Your liveries will be scanned");
    EXPECT_EQ(g_exitReason.load(), kExitNewSettings);
    EXPECT_EQ(g_restartDelay.load(), 2);
    EXPECT_TRUE(logHas("Your liveries will be scanned"));
}

TEST_F(MainWindowTest, ScanForAirportsDuringAStopKeepsTheFirstReason)
{
    SCAN_AIRPORTS.current.store(false);
    CheckDlgButton(window(), SCAN_AIRPORTS.controlId, BST_UNCHECKED);
    // A stop already requested with kExitSimWasClosed keeps that reason when the airport scan then
    // asks for a restart, and the status is still shown.
    gf_requestStop(kExitSimWasClosed, 0);
    command(SCAN_AIRPORTS.controlId);
    EXPECT_EQ(status(), "Your airports will be scanned");
    EXPECT_EQ(g_exitReason.load(), kExitSimWasClosed);
}

TEST_F(MainWindowTest, AutoRangeEnablesItsHeightAndHandsTheRangeBack)
{
    RANGE.current.store(25);
    AUTO_RANGE.current.store(false);
    CheckDlgButton(window(), AUTO_RANGE.controlId, BST_UNCHECKED);
    // Turning auto range on remembers RANGE's 25, disables RANGE and enables AR_ABOVE_HEIGHT.
    command(AUTO_RANGE.controlId); // on: remembers 25
    EXPECT_TRUE(enabled(AR_ABOVE_HEIGHT));
    EXPECT_FALSE(enabled(RANGE));
    // RANGE is changed while auto range is on, so turning it off must restore the remembered 25
    // and not keep this 100.
    RANGE.current.store(100);
    command(AUTO_RANGE.controlId); // off: 25 again
    EXPECT_FALSE(enabled(AR_ABOVE_HEIGHT));
    EXPECT_TRUE(enabled(RANGE));
    EXPECT_EQ(RANGE.current.load(), 25);
}

TEST_F(MainWindowTest, InitialLoadOnlyDecidesTheNowButton)
{
    // Now is enabled only while g_nowPermitted is 1 and INITIAL_LOAD_ONLY is off, and every pair
    // of clicks here ends with the box off.
    g_nowPermitted.store(1);
    command(INITIAL_LOAD_ONLY.controlId); // on
    EXPECT_FALSE(enabled(g_nowButton));
    command(INITIAL_LOAD_ONLY.controlId); // off
    EXPECT_TRUE(enabled(g_nowButton));
    g_nowPermitted.store(0);
    command(INITIAL_LOAD_ONLY.controlId);
    command(INITIAL_LOAD_ONLY.controlId);
    EXPECT_FALSE(enabled(g_nowButton));
}

TEST_F(MainWindowTest, NavLightsAreHandedToTheMainLoop)
{
    // The click changes nothing here itself; it only raises g_navLightsChanged for the main loop
    // to act on.
    command(NAV_LIGHTS_WHILE_PARKED.controlId);
    EXPECT_EQ(g_navLightsChanged.load(), 1);
}

// ---- buttons ------------------------------------------------------------------------------

TEST_F(MainWindowTest, RequestButtonsRaiseTheirFlagAndDisableThemselves)
{
    // The request buttons start disabled, so they and the destination edit are enabled first to
    // see the commands disable them.
    for (Button* button : {&g_rereadButton, &g_flushStaticButton, &g_csOidButton, &g_blockButton})
    {
        EnableWindow(button->hwnd, TRUE);
    }
    EnableWindow(DESTINATION.hwnd, TRUE);
    // Re-read raises its request and disables both itself and the destination edit.
    command(g_rereadButton.controlId);
    EXPECT_EQ(g_rereadRequested.load(), 1);
    EXPECT_FALSE(enabled(g_rereadButton));
    EXPECT_FALSE(enabled(DESTINATION));

    command(g_flushStaticButton.controlId);
    EXPECT_EQ(g_flushStaticRequested.load(), 1);
    EXPECT_FALSE(enabled(g_flushStaticButton));
    EXPECT_EQ(status(), "All static parked aircraft will be removed ...");

    // cs->oid raises its request and disables Block.
    command(g_csOidButton.controlId);
    EXPECT_EQ(g_csOidRequested.load(), 1);
    EXPECT_FALSE(enabled(g_blockButton));
}

TEST_F(MainWindowTest, NowWithoutAParkAirportDoesNothing)
{
    // With no park airport set, Now arms nothing and leaves the status empty.
    command(g_nowButton.controlId);
    EXPECT_EQ(g_staticParkingArmed.load(), 0);
    EXPECT_TRUE(status().empty());
}

TEST_F(MainWindowTest, NowArmsTheParkingUpdate)
{
    {
        // g_parkAirport is written under g_parkAirportsMutex, the same lock that is taken
        // elsewhere to read it.
        const std::scoped_lock lock(g_parkAirportsMutex);
        g_parkAirport.icao = IcaoCode{"EDDF"};
    }
    // Now resets the renewal from 7 to 20 minutes, and the seconds it reports follow from g_tick,
    // which is set to 31 here to give 14.
    g_staticRenewMinutes.store(7);
    g_tick.store(31);
    command(g_nowButton.controlId);
    EXPECT_EQ(g_staticParkingArmed.load(), 1);
    EXPECT_EQ(g_staticRenewMinutes.load(), 20);
    EXPECT_EQ(status(), "Vora will update static parking in 14 seconds ...");
}

TEST_F(MainWindowTest, TbloButtonThatCannotOpenShowsAMessageBox)
{
    // Earlier boxes are cleared so that exactly one box from this click is counted.
    pt::clearMessageBoxes();
    // Passed on as not handled.
    EXPECT_FALSE(lf_HandleWMCOMMAND(window(), MAKEWPARAM(g_tbloButton.controlId, 0)));
    // The box has the text, the caption "Vora" and no owner window.
    const auto boxes = pt::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not open File Explorer at tblo.zip.");
    EXPECT_EQ(boxes[0].caption, "Vora");
    EXPECT_EQ(boxes[0].owner, nullptr);
}

// ---- combo boxes ------------------------------------------------------------------------------

TEST_F(MainWindowTest, FitHoursBecomeHalfHoursMinusOne)
{
    // The combo is filled first so that the chosen indexes hold items.
    gf_fillFloatCombo(MAX_FIT_FL);
    const struct
    {
        std::size_t index;
        float hours;
        std::int32_t maxFit;
    } cases[] = {{19, 24.0f, 47}, {0, 0.5f, 0}, {3, 2.0f, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hours);
        choose(MAX_FIT_FL, c.index);
        EXPECT_EQ(MAX_FIT_FL.current.load(), c.hours);
        EXPECT_EQ(MAX_FIT.current.load(), c.maxFit);
        EXPECT_EQ(fileValue("MAX_FIT"), std::to_string(c.maxFit));
    }
}

TEST_F(MainWindowTest, ListChoicesStoreTheValueAndRaiseTheirRequests)
{
    // Every list combo is filled so that each index chosen below maps to a value.
    for (IntListParameter* p : g_intListParameters)
    {
        lf_fillListCombo(*p);
    }
    // Going from 2 down to 1 asks for nothing, while going from 1 up to 4 writes "4" and raises
    // the no-match list request.
    MATCHING_DEPTH.current.store(2);
    choose(MATCHING_DEPTH, 0); // 1: lower
    EXPECT_EQ(MATCHING_DEPTH.current.load(), 1);
    EXPECT_EQ(g_noMatchListRequested.load(), 0);
    choose(MATCHING_DEPTH, 3); // 4: higher
    EXPECT_EQ(fileValue("MATCHING_DEPTH"), "4");
    EXPECT_EQ(g_noMatchListRequested.load(), 1);

    // Index 7 of RANGE holds 12, which is stored both as the setting and as the double g_rangeNm.
    choose(RANGE, 7); // 12 nm
    EXPECT_EQ(RANGE.current.load(), 12);
    EXPECT_DOUBLE_EQ(g_rangeNm.load(), 12.0);

    // Index 0 picks the first entry of MAX_LIVE_SEL.values and raises g_maxLiveChanged.
    choose(MAX_LIVE_SEL, 0);
    EXPECT_EQ(MAX_LIVE_SEL.current.load(), MAX_LIVE_SEL.values.front());
    EXPECT_EQ(g_maxLiveChanged.load(), 1);
}

TEST_F(MainWindowTest, TimeShiftBoxesShiftBothReaders)
{
    for (IntListParameter* p : {&TIME_SHIFT_DAYS, &TIME_SHIFT_HOURS, &TIME_SHIFT_MINS})
    {
        lf_fillListCombo(*p);
    }
    // Hours 2 and minutes 5 shift the time by 2 × 60 + 5 = 125 minutes, and each box saves its own
    // value.
    choose(TIME_SHIFT_HOURS, 2);
    choose(TIME_SHIFT_MINS, 5);
    EXPECT_EQ(status(), "Time shifted 125 minutes");
    EXPECT_EQ(fileValue("TIME_SHIFT_HOURS"), "2");
    EXPECT_EQ(fileValue("TIME_SHIFT_MINS"), "5");
}

TEST_F(MainWindowTest, AFollowedCallsignOfAnyLengthIsTakenWhole)
{
    // A 300-character callsign checks that the chosen item is read whole rather than cut to a
    // fixed length.
    const std::string longCallsign(300, 'Q');
    *CALLSIGN_2_OBJECTID.choices = {"", "DLH1", longCallsign};
    // The combo is refilled from the new choices so that index 2 is the long callsign.
    lf_fillGlobalChoiceCombo();
    // Unblock is disabled, yet choosing a followed callsign still enables Block, and the follow
    // flag is raised.
    EnableWindow(g_unblockButton.hwnd, FALSE);
    choose(CALLSIGN_2_OBJECTID, 2);
    EXPECT_EQ(CALLSIGN_2_OBJECTID.value(), longCallsign);
    EXPECT_EQ(g_followChanged.load(), 1);
    EXPECT_TRUE(enabled(g_blockButton));
    *CALLSIGN_2_OBJECTID.choices = {""};
}

TEST_F(MainWindowTest, ComboSelectionNeedsItsOwnSelectionChange)
{
    // lf_comboSelection refuses a notification other than CBN_SELCHANGE, a wParam naming another
    // combo, an id the handler does not know, and a combo with no items and therefore no
    // selection.
    EXPECT_FALSE(lf_comboSelection(window(), RANGE.controlId, MAKEWPARAM(RANGE.controlId, CBN_DROPDOWN)));
    EXPECT_FALSE(lf_comboSelection(window(), RANGE.controlId, MAKEWPARAM(AIRP_RANGE.controlId, CBN_SELCHANGE)));
    EXPECT_FALSE(lf_comboSelection(window(), 40000, MAKEWPARAM(40000, CBN_SELCHANGE)));
    SendMessageW(RANGE.hwnd, CB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(lf_comboSelection(window(), RANGE.controlId, MAKEWPARAM(RANGE.controlId, CBN_SELCHANGE)));
}

} // namespace
} // namespace ovr::test
