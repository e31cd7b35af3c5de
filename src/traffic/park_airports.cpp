/*
 * Decides which airport is the park airport, loads its stand file, and starts and ends the
 * parked-traffic calculation for it; gf_handleParking is the per-pass entry point. While no
 * calculation is pending, that function updates list distances and then does one of two things. It
 * looks for a park airport: the closest airport with a file when the user is on the ground,
 * otherwise the first list entry once it is within range and height. Or it checks whether the
 * current park airport has gone out of sight. Finding one sets g_recalcPending, and later passes
 * wait for the parked traffic before the file is read and static parked aircraft are calculated.
 * Leaving removes ground traffic and resets all park-airport state.
 */
#include "traffic/park_airports.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/airport_panel_figures.h"
#include "airports/airport_settings.h"
#include "airports/apf_locate.h"
#include "airports/apf_reader.h"
#include "airports/apf_updates.h"
#include "airports/apf_writer.h"
#include "airports/learned_stands.h"
#include "airports/nearest_stand.h"
#include "airports/park_airport_panel.h"
#include "airports/parking_state.h"
#include "airports/quality_factors.h"
#include "airports/stand_list.h"
#include "airports/static_count.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/loop_clock.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/status_line.h"
#include "core/text_convert.h"
#include "core/time.h"
#include "core/user_on_ground.h"
#include "core/window_requests.h"
#include "service/traffic_reader.h"
#include "simlink/sim_panel_fields.h"
#include "simlink/user_aircraft.h"
#include "traffic/live_aircraft.h"
#include "traffic/live_parking.h"
#include "traffic/park_airport_file.h"
#include "traffic/parking_adjust.h"
#include "traffic/parking_window.h"
#include "traffic/static_parking.h"

namespace ovr
{

// Set while a parking calculation is pending; gf_handleParking then stops searching and polls for
// the parked traffic instead.
std::uint8_t g_recalcPending = 0;

namespace
{

// Stored into g_staticRenewMinutes each time a park airport's file has been read successfully.
constexpr std::int32_t kRenewalMinutes = 20;

// The texts of the park airport's file that its learned file repeats.
std::string g_keptApfName;
std::string g_keptApfKind;

// The stands were read when the calculation became pending (it waits only
// for the parked traffic).
bool g_standsReadForCalc = false;

// The position of the last distance computation.
LatLon g_lastDistancePos{};

// The airport without a file that the log was last told of: the search runs
// every few seconds while the user stands there, and once is enough.
IcaoCode g_toldNoFileAt;

// The index of the stand of that name in the stand list, or none.
std::optional<std::size_t> lf_standIndex(std::string_view name)
{
    // An empty name never matches, so an unset reservation finds no stand; otherwise the first
    // stand with that name wins.
    if (name.empty())
    {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < g_stands.size(); ++i)
    {
        if (g_stands[i].name == name)
        {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

bool gf_readParkAirports()
{
    return lf_readMyParkAirports();
}

// Rereads the file and returns false, with message left empty, when that read reports a problem.
// With checkStand, and only while the user is known to be on the ground and no parking work runs,
// the first entry's reserved stand is applied. It must belong to the current park airport and
// differ from the active reservation.
bool gf_recheckParkAirports(bool checkStand, std::string& message)
{
    message.clear();
    if (!lf_readMyParkAirports())
    {
        return false;
    }
    if (checkStand && g_userOnGroundValid.load() != 0 && g_parkingBusy.load() == 0)
    {
        std::string newStand;
        std::string oldStand;
        bool changed = false;
        {
            const std::scoped_lock lock(g_parkAirportsMutex);
            if (!g_parkAirports.empty() && g_parkAirports.front().icao == g_parkAirport.icao &&
                !g_parkAirport.icao.empty() && !g_parkAirports.front().reservedStand.empty() &&
                g_parkAirports.front().reservedStand != g_reservedStand)
            {
                oldStand = g_reservedStand;
                newStand = g_parkAirports.front().reservedStand;
                changed = true;
            }
        }
        // The user's current stand is the one the window shows: a user who
        // stands on a stand keeps the reservation they stand on.
        if (changed && gf_simPanelTexts().userStand.empty())
        {
            message = fmt::format("reserved stand changed from '{}' to '{}'", oldStand, newStand);
            gf_log(message);
            // The old stand loses its mark, whatever occupies the new one is removed, and the new
            // one is marked. For example, moving from A1 to B2 clears A1, removes a static or
            // parked live aircraft on B2, and marks B2.
            if (const auto old = lf_standIndex(oldStand))
            {
                g_stands[*old].reserved = 0;
            }
            {
                const std::scoped_lock lock(g_parkAirportsMutex);
                g_reservedStand = newStand;
            }
            gf_removeLiveAtStand(newStand);
            const auto now = lf_standIndex(newStand);
            if (now)
            {
                g_stands[*now].reserved = 1;
            }
            // A reservation the airport has no stand of shows red, whatever
            // the one before showed.
            g_reservedStandFound.store(now ? 1 : 0);
        }
    }
    if (message.empty())
    {
        message = "park airports and stands are okay";
    }
    return true;
}

// std::rotate moves the found entry to the front and keeps the others in order: [A, B, C] with C
// gives [C, A, B]. Only a code not yet listed is inserted and written to the file.
void gf_setFirstParkAirport(const IcaoCode& code, double latitude, double longitude)
{
    bool added = false;
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        const auto it =
            std::ranges::find_if(g_parkAirports, [&](const ParkAirportEntry& e) { return e.icao == code; });
        if (it != g_parkAirports.end())
        {
            std::rotate(g_parkAirports.begin(), it, std::next(it));
        }
        else
        {
            g_parkAirports.insert(g_parkAirports.begin(),
                                  ParkAirportEntry{code, {}, latitude, longitude, 0.0});
            added = true;
        }
    }
    if (added)
    {
        gf_addParkAirport();
    }
}

void lf_updateParkAirportDistances(double latitude, double longitude)
{
    const bool destinationSet = !DESTINATION.value().empty();
    const std::scoped_lock lock(g_parkAirportsMutex);
    if (g_parkAirports.empty())
    {
        return;
    }
    const LatLon pos{latitude, longitude};
    const auto distanceOf = [&](const ParkAirportEntry& e) {
        return gf_distanceNm(pos, LatLon{e.latitude, e.longitude});
    };
    // An unmoved position (within 1e-8 degrees on both axes) only refreshes the first entry's
    // distance. A moved position is remembered even when a destination is set, but then nothing is
    // recomputed or resorted, so the list order stays as it is.
    if (std::abs(latitude - g_lastDistancePos.lat) <= 1e-8 &&
        std::abs(longitude - g_lastDistancePos.lon) <= 1e-8)
    {
        g_parkAirports.front().distance = distanceOf(g_parkAirports.front());
        return;
    }
    g_lastDistancePos = pos;
    if (destinationSet)
    {
        return;
    }
    for (ParkAirportEntry& e : g_parkAirports)
    {
        e.distance = distanceOf(e);
    }
    // A stable sort puts the nearest airport first, and entries at equal distance keep their file
    // order.
    std::ranges::stable_sort(g_parkAirports, {}, &ParkAirportEntry::distance);
}

// g_parkAirport is always overwritten, with an empty Airport when the code is unknown, so a failed
// lookup also clears a previous park airport.
bool lf_setParkAirport(const IcaoCode& code)
{
    const Airport* airport = gf_findAirport(code);
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        g_parkAirport = airport != nullptr ? *airport : Airport{};
    }
    if (airport == nullptr)
    {
        return false;
    }
    gf_log(fmt::format("\nThe park airport is {}", code.text()));
    return true;
}

// Arms the parked-traffic calculation whose readiness gf_handleParking polls while g_recalcPending
// is set.
void lf_startParkingCalc(bool showStatus)
{
    gf_markParkingBusy();
    g_trafficReader.collecting.store(true);
    gf_armCalcParkedTraffic();
    if (showStatus)
    {
        gf_setStatus("Calculating static parked aircraft ...", false);
    }
}

// With now false, everything waits for the parked traffic, and the file is read on a later pass.
// With now true, the file is read at once. The calculation then runs directly, or, when parked
// traffic is to be asked for (MAX_PARK_SEL above 0 and not refused), it is deferred with
// g_standsReadForCalc set so the later pass skips the second read.
void lf_beginParking(bool now)
{
    if (!now)
    {
        g_recalcPending = 1;
        lf_startParkingCalc(false);
        return;
    }
    g_recalcPending = 0;
    const std::string error = lf_readParkedFile();
    // Whatever the read gave, a destination may be typed again.
    gf_enableParameterControl(DESTINATION, true);
    if (!error.empty())
    {
        gf_markParkingDone();
        gf_setStatus(error, true);
        lf_resetParkAirport();
        return;
    }
    g_staticRenewMinutes.store(kRenewalMinutes);
    // The parked traffic is never waited for on the main loop: when it is to
    // be asked, the calculation follows at the next parking pass.
    if (MAX_PARK_SEL.current.load() > 0 && !g_trafficReader.parkedRefused.load())
    {
        g_recalcPending = 1;
        g_standsReadForCalc = true;
        lf_startParkingCalc(false);
        return;
    }
    gf_calcStaticParked();
}

// On the ground, the closest airport becomes the park airport only when it has an airport file; a
// lookup that throws counts as no file. In the air, only the first list entry is considered, and
// only within AIRP_RANGE and at most AIRP_HEIGHT above ground; that path always waits for the
// parked traffic.
void lf_findParkAirport(double latitude, double longitude, double aboveGroundFt, bool onGround, bool now)
{
    if (onGround)
    {
        const Airport* airport = gf_findClosestAirport(latitude, longitude);
        if (airport == nullptr)
        {
            gf_setStatus("User aircraft on the ground, no RT supported airport in sight", true);
            return;
        }
        bool hasFile = false;
        try
        {
            hasFile = gf_hasAirportFile(airport->icao);
        }
        catch (const std::exception& e)
        {
            gf_logWarning(fmt::format("{}: {}", "lf_findParkAirport", e.what()));
        }
        if (!hasFile)
        {
            // The second argument is true only for an airport other than the one last reported, so
            // passes at the same airport do not repeat it.
            const bool tell = airport->icao != g_toldNoFileAt;
            g_toldNoFileAt = airport->icao;
            gf_setStatus(
                fmt::format("User aircraft on the ground at {}, no airport file found", airport->icao.text()),
                tell);
            return;
        }
        gf_log(fmt::format("User aircraft on the ground at {}", airport->icao.text()));
        if (lf_setParkAirport(airport->icao))
        {
            lf_beginParking(now);
        }
        return;
    }
    gf_enableParameterControl(DESTINATION, true);
    ParkAirportEntry first;
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        if (g_parkAirports.empty())
        {
            return;
        }
        first = g_parkAirports.front();
    }
    const double distance =
        gf_distanceNm(LatLon{latitude, longitude}, LatLon{first.latitude, first.longitude});
    if (distance > AIRP_RANGE.current.load() || aboveGroundFt > AIRP_HEIGHT.current.load())
    {
        return;
    }
    if (!lf_setParkAirport(first.icao))
    {
        return;
    }
    gf_setStatus(fmt::format("{} in sight at {:.1F} nm", first.icao.text(), distance), true);
    g_recalcPending = 1;
    lf_startParkingCalc(false);
}

// Returns an empty string on success, otherwise the error text. Stands are cleared first, so a
// failed read leaves none.
std::string lf_readParkedFile()
{
    gf_clearStands();
    const IcaoCode code = g_parkAirport.icao;
    std::string name;
    try
    {
        name = code.empty() ? std::string() : gf_findAirportFile(code);
    }
    catch (const std::exception& e)
    {
        return fmt::format("{}: {}", "lf_readParkedFile", e.what());
    }
    if (name.empty())
    {
        return fmt::format("{} {} not found", "lf_readParkedFile", code.text());
    }
    ApfHeader header;
    g_keptApfName.clear();
    g_keptApfKind.clear();
    std::string error = gf_readApf(name, header, g_coverage, g_stands);
    // The header texts are kept even when the read returned an error.
    g_keptApfName = header.airportName;
    g_keptApfKind = header.publisher;
    // An elevation is passed on only when the header has one; otherwise an earlier value stays
    // until the reset.
    if (header.parkElevation)
    {
        g_trafficReader.parkElevation = header.parkElevation;
    }
    if (!error.empty())
    {
        return error;
    }
    // When the user is on the ground here, the nearest stand becomes the reserved stand of the
    // airport's entry. If the airport is not first in the list, a new first entry is inserted with
    // that stand, which may be empty. Either change is written to the file.
    if (g_userOnGroundValid.load() != 0 && g_userOnGround.load() != 0)
    {
        const std::string userStand = gf_nearestStandName(g_userPos.latitude, g_userPos.longitude);
        bool write = false;
        {
            const std::scoped_lock lock(g_parkAirportsMutex);
            if (!g_parkAirports.empty() && g_parkAirports.front().icao == code)
            {
                if (!userStand.empty() && userStand != g_parkAirports.front().reservedStand)
                {
                    g_parkAirports.front().reservedStand = userStand;
                    write = true;
                }
            }
            else
            {
                g_parkAirports.insert(
                    g_parkAirports.begin(),
                    ParkAirportEntry{code, userStand, g_parkAirport.latitude, g_parkAirport.longitude, 0.0});
                write = true;
            }
        }
        if (write)
        {
            gf_addParkAirport();
        }
    }
    g_stands.shrink_to_fit();
    std::string reserved;
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        if (!g_parkAirports.empty() && g_parkAirports.front().icao == code)
        {
            reserved = g_parkAirports.front().reservedStand;
        }
    }
    // The reservation is active only when the airport file has a stand of that name; otherwise
    // g_reservedStand is emptied and the found flag is 0.
    const std::optional<std::size_t> stand = lf_standIndex(reserved);
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        g_reservedStand = stand ? reserved : std::string();
    }
    if (stand)
    {
        g_stands[*stand].reserved = 1;
    }
    g_reservedStandFound.store(stand ? 1 : 0);
    g_parkDataRead.store(1);
    gf_showParkDescription(header.airportName);
    g_apfUpdates = 0;
    g_apfUpdatesShown.store(0);
    return {};
}

// Acts only when airborne. Inside range and height, the park airport is kept unless the first list
// entry is another airport that is within range and no farther away. With a 10 nm range, the park
// airport at 8 nm and the first entry at 5 nm, the park airport is left, and a later pass finds
// the first entry. Outside range or height, it is left at once.
void lf_checkParkAirportInSight(double latitude, double longitude, double aboveGroundFt, bool onGround)
{
    if (onGround)
    {
        return;
    }
    const LatLon pos{latitude, longitude};
    const double d = gf_distanceNm(pos, LatLon{g_parkAirport.latitude, g_parkAirport.longitude});
    const double range = AIRP_RANGE.current.load();
    const double height = AIRP_HEIGHT.current.load();
    if (d <= range && aboveGroundFt <= height)
    {
        ParkAirportEntry first;
        {
            const std::scoped_lock lock(g_parkAirportsMutex);
            if (g_parkAirports.empty())
            {
                return;
            }
            first = g_parkAirports.front();
        }
        const double firstDistance = gf_distanceNm(pos, LatLon{first.latitude, first.longitude});
        if (first.icao == g_parkAirport.icao || firstDistance > range || firstDistance > d)
        {
            return;
        }
        gf_log(fmt::format("\n{} {} is in sight ({:.1F} nm), parked aircraft at {} will be removed first",
                           gf_shiftedTimeString(), first.icao.text(), firstDistance,
                           g_parkAirport.icao.text()));
        gf_leaveParkAirport();
        return;
    }
    gf_log(fmt::format("\n{} {} is out of sight ({:.1F} nm), parked aircraft will be removed",
                       gf_shiftedTimeString(), g_parkAirport.icao.text(), d));
    gf_leaveParkAirport();
}

void gf_leaveParkAirport()
{
    g_parkCandidates.clear();
    gf_removeAllStatics();
    for (LiveAc& ac : g_liveAircraft)
    {
        // Besides parked and parking, the enum order counts every situation up to takeOff as on
        // the ground.
        const bool onGround = ac.situation() == Situation::parked || ac.situation() == Situation::parking ||
                              ac.situation() <= Situation::takeOff;
        if (!onGround)
        {
            continue;
        }
        // Stand links are cleared for every ground aircraft, even one not in the simulator, so
        // none keeps a stand of the airport being left.
        ac.sim.standId = 0;
        ac.sim.standFlagCopy = 0;
        ac.lastParkLatitude = 0.0;
        ac.lastParkLongitude = 0.0;
        if (ac.sim.simState == SimState::active || ac.sim.simState == SimState::adding)
        {
            removeAircraftFromSim(ac);
        }
    }
    // Drops the aircraft flagged for erasing or whose creation was cancelled.
    g_liveAircraft.eraseIf([](const LiveAc& a) { return a.sim.erase != 0 || a.sim.createCancelled != 0; });
    lf_resetParkAirport();
}

// Needs both a learned-file path and a park airport. The stands are written with the name and
// publisher kept from the last airport file read, and with coverage figures computed from their
// quality factors.
void gf_saveAirportFile()
{
    if (g_learnedApfPath.empty() || g_parkAirport.icao.empty())
    {
        return;
    }
    AirportStands record;
    record.icao = g_parkAirport.icao;
    record.name = g_keptApfName;
    record.publisher = g_keptApfKind;
    record.elevation = static_cast<std::int32_t>(g_parkAirport.elevation);
    record.stands = gf_learnedStands(g_stands.span(), g_handmade);
    const CoveragePair figures = gf_coverageOf(gf_qualityFactors(record.stands));
    record.realFigure = figures.real;
    record.softFigure = figures.soft;
    const std::string path = gf_pathToUtf8(g_learnedApfPath);
    if (!gf_writeAirportFile(record, g_learnedApfPath, kApfLearnedMode, g_handmade, g_simNumber.load()))
    {
        gf_log(fmt::format("{} saving '{}' did not succeed", gf_timeOfDayString(), path));
        return;
    }
    const std::uint32_t updates = g_apfUpdates;
    gf_log(fmt::format("{}{} '{}' saved with {} update{}", gf_timeOfDayString(),
                       g_handmade ? " handmade" : "", path, updates, updates == 1 ? "" : "s"));
}

// The learned stands are saved before gf_clearStands below, because the save reads g_stands.
void lf_resetParkAirport()
{
    if (g_learnedOverride.load() != 0)
    {
        gf_saveAirportFile();
        gf_restoreAirportSettings();
    }
    g_handmade = false;
    g_learnedOverride.store(0);
    gf_showParkTrafficWeek(0);
    if (const auto left = gf_parkingWindow().parkAirportLeft)
    {
        left();
    }
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        g_parkAirport = Airport{};
        g_reservedStand.clear();
    }
    g_apfUpdates = 0;
    g_apfUpdatesShown.store(0);
    g_staticRemovals.clear();
    g_parkCandidates.clear();
    g_parkingCandidateCount.store(0);
    g_standsReadForCalc = false;
    gf_clearStands();
    g_parkDataRead.store(0);
    g_reservedStandFound.store(0);
    gf_showParkDescription({});
    gf_showParkFileText({}, false);
    g_coverage = CoveragePair{-1, -1};
    g_trafficReader.parkElevation = std::optional<double>{};
}

// Runs once per parking pass; initial is passed on as the now of lf_beginParking when a park
// airport is found on the ground.
void gf_handleParking(bool initial)
{
    // A busy parking with no candidates left and nothing pending is finished here: status cleared
    // and counts refreshed.
    if (g_parkingBusy.load() != 0 && g_parkCandidates.empty() && g_recalcPending == 0)
    {
        gf_markParkingDone();
        gf_clearStatus();
        gf_countStaticAc(true);
        gf_countParkedLiveAc(true);
    }
    if (g_recalcPending == 0)
    {
        const UserAcState user = g_userPos;
        // Without a known user position, nothing is searched or checked.
        if (!gf_positionKnown(user.latitude, user.longitude))
        {
            return;
        }
        lf_updateParkAirportDistances(user.latitude, user.longitude);
        const bool onGround = g_userOnGround.load() != 0;
        if (!g_parkAirport.icao.empty())
        {
            lf_checkParkAirportInSight(user.latitude, user.longitude, user.altitudeAboveGround, onGround);
        }
        else
        {
            lf_findParkAirport(user.latitude, user.longitude, user.altitudeAboveGround, onGround, initial);
        }
        return;
    }
    if (!gf_calcParkedTrafficReady())
    {
        return;
    }
    gf_clearStatus();
    g_recalcPending = 0;
    // std::exchange clears the flag as it reads it, so a file that lf_beginParking already read is
    // not read again.
    if (!std::exchange(g_standsReadForCalc, false))
    {
        const std::string error = lf_readParkedFile();
        if (!error.empty())
        {
            gf_markParkingDone();
            gf_setStatus(error, true);
            lf_resetParkAirport();
            return;
        }
        g_staticRenewMinutes.store(kRenewalMinutes);
    }
    gf_calcStaticParked();
}

// Clears a stand: an active static aircraft on it is removed if there is one, otherwise an active
// parked live aircraft. A stand whose numeric id is below 1 is left alone.
void gf_removeLiveAtStand(std::string_view standName)
{
    const std::optional<std::size_t> index = lf_standIndex(standName);
    if (!index || g_stands[*index].numericId < 1)
    {
        return;
    }
    const auto standId = static_cast<std::uint32_t>(g_stands[*index].numericId);
    const auto onStand = [&](const auto& a)
    { return a.sim.standId == standId && a.sim.simState == SimState::active; };
    if (const auto it = std::ranges::find_if(g_staticAircraft, onStand); it != g_staticAircraft.end())
    {
        removeAircraftFromSim(*it);
        return;
    }
    const auto parked = std::ranges::find_if(g_liveAircraft, [&](const LiveAc& a)
                                             { return onStand(a) && a.situation() == Situation::parked; });
    if (parked != g_liveAircraft.end())
    {
        removeAircraftFromSim(*parked);
    }
}

} // namespace ovr
