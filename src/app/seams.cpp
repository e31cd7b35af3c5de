/*
 * Connects the program's modules at run time: gf_connectSeams passes each module, through its
 * setter, the functions or the structs of callbacks it must call in the window, start-up and
 * traffic code. The entry point calls it once, after the window class is registered and before the
 * window is made, so every hook is in place before the first message can arrive.
 */
#include "app/seams.h"

#include "airports/airport_settings_window.h"
#include "app/start_up.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/window_repaint.h"
#include "gui/app_window.h"
#include "gui/main_window_state.h"
#include "gui/option_helpers.h"
#include "gui/park_setting_controls.h"
#include "gui/setting_controls.h"
#include "gui/window_procedure.h"
#include "gui/window_state.h"
#include "scanners/scan_window.h"
#include "service/traffic_handover.h"
#include "simlink/user_aircraft.h"
#include "traffic/callsign_choices.h"
#include "traffic/live_lists.h"
#include "traffic/park_airport_file.h"
#include "traffic/parking_window.h"
#include "traffic/received_traffic.h"

namespace ovr
{

void gf_connectSeams()
{
    // The window's start message runs gf_startStartUpThread, which joins the ended session thread
    // and starts the next one.
    gf_setStartMessageHandler(&gf_startStartUpThread);
    gf_setReceivedTaker(&gf_takeReceivedAc);
    gf_setUserStandHandler(&gf_recordUserStand);
    gf_setAirportSettingsWindow({
        .applyAutoRange = &gf_applyAutoRange,
        .enableParkPctControls = &gf_enableParkPctControls,
        .showFitHours = &gf_showFitHours,
        .enableInitialLoadDependent = &gf_enableInitialLoadDependent,
    });
    gf_setParkingWindow({
        .parkingBusy = &gf_parkingBusy,
        .parkingDone = &gf_parkingDone,
        .scheduleParkingUpdate = &gf_scheduleParkingUpdate,
        .parkAirportLeft = &gf_parkAirportLeft,
    });
    // These hooks reach controls through globals: the callsign combo by its parameter id, and the
    // block and unblock buttons by their handles.
    gf_setCallsignChoicesHook({
        .refreshCombo = &lf_fillGlobalChoiceCombo,
        .enableCombo = [](bool enable) { gf_enableParameterControl(CALLSIGN_2_OBJECTID, enable); },
        .enableBlock = [](bool enable) { gf_enableButton(g_blockButton, enable); },
        .unblockEnabled = [] { return gf_buttonEnabled(g_unblockButton); },
        .setFollowText =
            [](const std::string& text)
        {
            // The text is stored first and only the options area is repainted, so the next paint
            // of that area shows it.
            g_followText = text;
            gf_repaintRect(kOptionsAreaRect);
        },
    });
    gf_setScanWindow({
        .openParametersFolder = &lf_openParametersFolder,
        .openManual = &lf_openManual,
    });
}

} // namespace ovr
