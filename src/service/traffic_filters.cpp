#include "service/traffic_filters.h"

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "core/geometry.h"
#include "core/parameters.h"
#include "core/status_line.h"
#include "liveries/model_lookups.h"
#include "service/array_positions.h"
#include "service/live_positions.h"
#include "service/qnh_correction.h"
#include "service/reader_snapshots.h"
#include "service/traffic_filters_detail.h"
#include "service/traffic_reader.h"
#include "simlink/object_events.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ovr
{

std::string g_reportedBlockedCallsign;

namespace
{

constexpr std::string_view kRotorcraftEmitter = "A7";

// Near-ground bands apply below this corrected altitude.
constexpr double kNearGroundCeilingFt = 14000.0;
// Far from every known field no band can apply.
constexpr double kNoParkReferenceFt = -1000.0;
// The service's ground flag is believed from an aircraft this near its
// field's height and this slow: a transponder that reports the ground at
// cruise is wrong.
constexpr double kGroundFlagNearFieldFt = 1000.0;
constexpr double kGroundFlagMostKt = 200.0;
constexpr double kSlowGroundSpeedKt = 35.0;
constexpr double kAirborneOnlyMarginFt = 150.0;

struct GroundBand
{
    double heightFt; // above the park airport, up to
    double speedKt;  // ground speed, up to
};
constexpr std::array<GroundBand, 3> kGroundBands{{{42.0, 120.0}, {84.0, 80.0}, {108.0, 43.0}}};

constexpr std::array<std::string_view, 6> kTestCallsigns{"ERARMTR0", "ERARMTR1", "AIRPORT1",
                                                         "00000000", "TR852",    "TEST"};
constexpr std::array<std::string_view, 5> kRefusedEmitterCategories{"B1", "B2", "B4", "C1", "C2"};

// The height of the ground under an aircraft, for the near-ground bands:
// the park airport's (its airport file's) when that is within 5 NM, else
// the nearest known airport's within 5 NM. A runway the aircraft rolls on is
// at its own field's height, not the park airport's; far from every field
// there is none.
std::optional<double> lf_groundReference(const TrafficRecord& record, const TrafficReader& reader)
{
    const LatLon at{record.sample.latitude, record.sample.longitude};
    if (const std::optional<double> park = reader.parkElevation.load())
    {
        const ParkSite site = gf_parkSiteSnapshot();
        if (site.exists() &&
            gf_distanceNm(at, LatLon{site.airport.latitude, site.airport.longitude}) <= kFieldNearNm)
        {
            return park;
        }
    }
    return gf_fieldElevationNear(at.lat, at.lon, kFieldNearNm);
}

// The service says the aircraft is on the ground, and it is near enough its
// field's height and slow enough to be.
bool lf_groundFlagged(const LiveArray& array, double altitudeFt, double speedKt,
                      std::optional<double> reference)
{
    const std::optional<double> onGround = gf_optionalNumberAt(array.at(LivePosition::onGround));
    return onGround && *onGround != 0.0 && speedKt <= kGroundFlagMostKt &&
           altitudeFt < kNearGroundCeilingFt &&
           (!reference || altitudeFt - *reference <= kGroundFlagNearFieldFt);
}

// A rotorcraft by its emitter category or its type.
bool lf_isRotorcraft(const LiveArray& array, const TrafficRecord& record)
{
    return gf_textAt(array.at(LivePosition::emitterCategory)) == kRotorcraftEmitter ||
           (record.key.model != 0 && gf_categoryOfModel(record.key.model) == AircraftCategory::rotorcraft);
}

bool lf_isTestCallsign(std::string_view callsign)
{
    return std::find(kTestCallsigns.begin(), kTestCallsigns.end(), callsign) != kTestCallsigns.end();
}

void lf_reportBlocked(const TrafficRecord& record, TrafficReader& reader, const std::string& blocked)
{
    if (reader.blockNoticeArmed)
    {
        reader.blockNoticeArmed = false;
        g_reportedBlockedCallsign = blocked;
        gf_pushSimEvent(SimEvent{0, record.hexId, 0, kSimEventBlockedCallsign, 0.0, 0.0});
        gf_setStatus(fmt::format("Live aircraft '{}' blocked", g_reportedBlockedCallsign), true);
    }
    else if (g_reportedBlockedCallsign != blocked)
    {
        // The user blocked another callsign since the last report: the next
        // record of it brings the report.
        reader.blockNoticeArmed = true;
        g_reportedBlockedCallsign.clear();
    }
}

} // namespace

bool gf_isNotAircraftType(std::string_view type)
{
    static const std::set<std::string, std::less<>> pseudoTypes{"BALL", "EMER", "GLID", "GRND", "GND",
                                                                "PARA", "SERV", "SHIP", "VENT", "TWR"};
    return type.size() > 4 || pseudoTypes.contains(type);
}

bool gf_acceptType(std::string_view type, std::string_view emitterCategory)
{
    if (type.empty() || type == "null")
    {
        return false;
    }
    if (std::find(kRefusedEmitterCategories.begin(), kRefusedEmitterCategories.end(), emitterCategory) !=
        kRefusedEmitterCategories.end())
    {
        return false;
    }
    return !gf_isNotAircraftType(type);
}

bool lf_checkAltitude(const LiveArray& array, TrafficRecord& record, const TrafficReader& reader)
{
    double a = gf_numberAt(array.at(LivePosition::pressureAltitude));
    const double g = record.sample.groundSpeed;
    if (a <= 0.0)
    {
        a = 0.0;
    }
    else
    {
        a = gf_qnhCorrectedFt(a, reader.readerQnh.load());
        if (a < 0.0)
        {
            a = 0.0;
        }
        const std::optional<double> field =
            a > 0.0 && a < kNearGroundCeilingFt ? lf_groundReference(record, reader) : std::nullopt;
        if (a > 0.0 && lf_isRotorcraft(array, record))
        {
            // A rotorcraft hovers and creeps in the air, also low over the
            // field: only the feed's ground flag, or a height at or below the
            // field's, puts it on the ground.
            const std::optional<double> onGround = gf_optionalNumberAt(array.at(LivePosition::onGround));
            if ((onGround && *onGround != 0.0) || a <= field.value_or(kNoParkReferenceFt))
            {
                a = 0.0;
            }
        }
        else if (a > 0.0 && a < kNearGroundCeilingFt)
        {
            // The service's ground flag, where it is sent, says it rolls; else
            // the bands above its field (a taxi faster than the slow rule, at
            // an airport that is not the park airport, is on the ground too).
            const double d = a - field.value_or(kNoParkReferenceFt);
            const bool inBand =
                std::any_of(kGroundBands.begin(), kGroundBands.end(),
                            [&](const GroundBand& b) { return d <= b.heightFt && g <= b.speedKt; });
            if (d <= 0.0 || inBand || lf_groundFlagged(array, a, g, field))
            {
                a = 0.0;
            }
        }
        if (a > 0.0 && g <= kSlowGroundSpeedKt && !lf_isRotorcraft(array, record))
        {
            a = 0.0;
        }
    }
    record.sample.altitude = a;
    if (!AIRBORNE_ONLY.current.load())
    {
        return true;
    }
    const ParkSite park = gf_parkSiteSnapshot();
    const double parkAltitude = park.exists() ? static_cast<double>(park.airport.elevation) : 0.0;
    return a - parkAltitude > kAirborneOnlyMarginFt;
}

bool lf_checkCallsign(const LiveArray& array, TrafficRecord& record, TrafficReader& reader)
{
    record.callsign = gf_textAt(array.at(LivePosition::callsign));
    if (record.callsign == "null" || record.callsign.find('@') != std::string::npos)
    {
        record.callsign.clear();
        return true;
    }
    if (lf_isTestCallsign(record.callsign))
    {
        return false;
    }
    const std::string blocked = BLOCK_CALLSIGN.value();
    if (!blocked.empty() && blocked == record.callsign)
    {
        lf_reportBlocked(record, reader, blocked);
        return false;
    }
    return true;
}

} // namespace ovr
