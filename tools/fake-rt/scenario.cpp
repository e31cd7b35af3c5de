/*
 * Turns a scenario file into a Scenario, checking each section as it reads it and throwing
 * std::runtime_error worded "scenario: WHERE: WHAT" at the first problem. The small readers at the
 * top fetch one member each. Required ones fail when the key is missing; those with a fallback
 * return it when the key is absent but still fail on a wrong type. parseScenario reads the
 * sections in a fixed order, because later ones check against earlier ones or default to them.
 * loadScenario reads and parses the file and hands the JSON on; qnhHectopascal reads a QNH given
 * as a number or as text.
 */
#include "fake-rt/scenario.h"

#include "fake-rt/fault.h"
#include "fake-rt/fault_option.h"
#include "fake-rt/registration_pattern.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <fstream>
#include <set>
#include <stdexcept>

namespace ovr::fakert
{

namespace
{

using nlohmann::json;

// Every validation error goes through here, so all carry the same prefix.
[[noreturn]] void fail(std::string_view where, std::string_view what)
{
    throw std::runtime_error(fmt::format("scenario: {}: {}", where, what));
}

// Also fails when j is not an object, for example when "airport" is a list.
const json& member(const json& j, std::string_view where, const char* key)
{
    if (!j.is_object() || !j.contains(key))
    {
        fail(where, fmt::format("\"{}\" is missing", key));
    }
    return j.at(key);
}

double number(const json& j, std::string_view where, const char* key)
{
    const json& v = member(j, where, key);
    if (!v.is_number())
    {
        fail(where, fmt::format("\"{}\" must be a number", key));
    }
    // Any JSON number passes, integers included, and is read as a double.
    return v.get<double>();
}

double number(const json& j, std::string_view where, const char* key, double fallback)
{
    // A member that is present but not numeric still fails; only its absence gives the fallback.
    return j.contains(key) ? number(j, where, key) : fallback;
}

int integer(const json& j, std::string_view where, const char* key, int fallback)
{
    if (!j.contains(key))
    {
        return fallback;
    }
    const json& v = j.at(key);
    // nlohmann keeps 3.0 as a floating-point number, so it is rejected here while 3 is accepted.
    if (!v.is_number_integer())
    {
        fail(where, fmt::format("\"{}\" must be an integer", key));
    }
    return v.get<int>();
}

std::string text(const json& j, std::string_view where, const char* key)
{
    const json& v = member(j, where, key);
    if (!v.is_string())
    {
        fail(where, fmt::format("\"{}\" must be a text", key));
    }
    return v.get<std::string>();
}

std::string text(const json& j, std::string_view where, const char* key, std::string fallback)
{
    return j.contains(key) ? text(j, where, key) : fallback;
}

// A missing key gives an empty list; otherwise every element must be a string.
std::vector<std::string> texts(const json& j, std::string_view where, const char* key)
{
    std::vector<std::string> out;
    if (!j.contains(key))
    {
        return out;
    }
    const json& v = j.at(key);
    if (!v.is_array())
    {
        fail(where, fmt::format("\"{}\" must be a list of texts", key));
    }
    for (const json& e : v)
    {
        if (!e.is_string())
        {
            fail(where, fmt::format("\"{}\" must be a list of texts", key));
        }
        out.push_back(e.get<std::string>());
    }
    return out;
}

// A missing key reads as the shared static empty array, so callers can loop over the result
// without a check. The error names only the key.
const json& list(const json& j, const char* key)
{
    static const json empty = json::array();
    if (!j.contains(key))
    {
        return empty;
    }
    if (!j.at(key).is_array())
    {
        fail(key, "must be a list");
    }
    return j.at(key);
}

// Spans of track seconds, each [from, to].
std::vector<std::pair<double, double>> spans(const json& j, std::string_view where, const char* key,
                                             std::string_view what)
{
    std::vector<std::pair<double, double>> out;
    for (const json& span : list(j, key))
    {
        // Each span must be a two-element array of numbers, such as [30, 45].
        if (!span.is_array() || span.size() != 2 || !span[0].is_number() || !span[1].is_number())
        {
            fail(where, fmt::format("{} is [from, to] in seconds", what));
        }
        out.emplace_back(span[0].get<double>(), span[1].get<double>());
    }
    return out;
}

// Both members are required. The bounds are inclusive, so a latitude of 90 and a longitude of -180
// pass.
LatLon position(const json& j, std::string_view where)
{
    LatLon p{number(j, where, "lat"), number(j, where, "lon")};
    if (p.lat < -90.0 || p.lat > 90.0 || p.lon < -180.0 || p.lon > 180.0)
    {
        fail(where, "position out of range");
    }
    return p;
}

// The icao is required but its length is not tested. The iata must be exactly three characters.
// The elevation defaults to 0.
Airport readAirport(const json& j)
{
    Airport a;
    a.icao = text(j, "airport", "icao");
    a.iata = text(j, "airport", "iata");
    a.pos = position(j, "airport");
    a.elevationFt = number(j, "airport", "elevation_ft", 0.0);
    if (a.iata.size() != 3)
    {
        fail("airport", "\"iata\" must have three letters");
    }
    return a;
}

Operator readOperator(const json& j)
{
    Operator op;
    op.icao = text(j, "fleet", "icao");
    // The place name uses the icao as read, so errors found before the length check at the end
    // already name the operator.
    const std::string where = "fleet " + op.icao;
    op.iata = text(j, where, "iata", "");
    op.weight = number(j, where, "weight", 1.0);
    if (j.contains("flight_numbers"))
    {
        const json& range = j.at("flight_numbers");
        // Both bounds must be integers with 1 <= first <= last <= 9999, so [100, 99] and [0, 5]
        // fail.
        if (!range.is_array() || range.size() != 2 || !range[0].is_number_integer() ||
            !range[1].is_number_integer() || range[0].get<int>() < 1 ||
            range[1].get<int>() < range[0].get<int>() || range[1].get<int>() > 9999)
        {
            fail(where, "\"flight_numbers\" must be [first, last] within 1..9999");
        }
        op.firstFlightNumber = range[0].get<int>();
        op.lastFlightNumber = range[1].get<int>();
    }
    op.routes = texts(j, where, "routes");
    for (const std::string& r : op.routes)
    {
        if (r.size() != 3)
        {
            fail(where, fmt::format("route \"{}\" is not a three-letter code", r));
        }
    }
    // At least two routes, each a three-character code.
    if (op.routes.size() < 2)
    {
        fail(where, "needs at least two routes");
    }
    for (const json& a : list(j, "aircraft"))
    {
        FleetType t;
        t.type = text(a, where, "type");
        t.registration = text(a, where, "registration");
        // The category defaults to "A3" and the weight to 1.
        t.category = text(a, where, "category", "A3");
        t.weight = number(a, where, "weight", 1.0);
        // A type designator has one to four characters.
        if (t.type.empty() || t.type.size() > 4)
        {
            fail(where, fmt::format("type \"{}\" is not a type designator", t.type));
        }
        if (!isRegistrationPattern(t.registration))
        {
            fail(where, fmt::format("registration pattern \"{}\"", t.registration));
        }
        op.aircraft.push_back(std::move(t));
    }
    if (op.aircraft.empty())
    {
        fail(where, "has no aircraft");
    }
    if (op.icao.size() != 3)
    {
        fail(where, "\"icao\" must have three letters");
    }
    return op;
}

} // namespace

Scenario::Scenario() = default;
Scenario::Scenario(const Scenario&) = default;
Scenario::Scenario(Scenario&&) noexcept = default;
Scenario& Scenario::operator=(const Scenario&) = default;
Scenario& Scenario::operator=(Scenario&&) noexcept = default;
Scenario::~Scenario() = default;

// A linear search that returns the first runway with that name, or null. The pointer points into
// `runways` and holds only while that vector is unchanged.
const Runway* Scenario::runway(std::string_view wanted) const
{
    for (const Runway& r : runways)
    {
        if (r.name == wanted)
        {
            return &r;
        }
    }
    return nullptr;
}

// Works like runway(); parseScenario rejects duplicate stand names, so at most one stand can
// match.
const Stand* Scenario::stand(std::string_view wanted) const
{
    for (const Stand& s : stands)
    {
        if (s.name == wanted)
        {
            return &s;
        }
    }
    return nullptr;
}

// `now` fills in the values the file gives relative to the start: account expiry in days, and
// tracks_epoch "start".
Scenario parseScenario(const json& j, double now)
{
    if (!j.is_object())
    {
        fail("file", "must hold a JSON object");
    }
    Scenario s;
    s.name = text(j, "scenario", "name", "");
    if (j.contains("strict"))
    {
        if (!j.at("strict").is_boolean())
        {
            fail("scenario", "\"strict\" must be true or false");
        }
        s.strict = j.at("strict").get<bool>();
    }
    // Set before the service section is read, so a session_timeout_s there, read with the current
    // value as fallback, still overrides it.
    if (s.strict)
    {
        s.sessionTimeoutS = kStrictSessionTimeoutS;
    }
    for (const json& f : list(j, "faults"))
    {
        try
        {
            // faultFromJson's message is thrown again with "faults" as the place.
            s.faults.push_back(faultFromJson(f));
        }
        catch (const std::exception& e)
        {
            fail("faults", e.what());
        }
    }
    // The airport is required and is read before the runways, which take its elevation as their
    // default.
    s.airport = readAirport(member(j, "scenario", "airport"));

    for (const json& r : list(j, "runways"))
    {
        Runway rw;
        rw.name = text(r, "runway", "name");
        const std::string where = "runway " + rw.name;
        rw.threshold = position(r, where);
        rw.headingTrue = number(r, where, "heading");
        rw.lengthM = number(r, where, "length_m");
        rw.elevationFt = number(r, where, "elevation_ft", s.airport.elevationFt);
        rw.noTypes = texts(r, where, "no_types");
        // A runway shorter than 500 m is rejected.
        if (rw.lengthM < 500.0)
        {
            fail(where, "\"length_m\" below 500");
        }
        s.runways.push_back(std::move(rw));
    }
    if (j.contains("runways_in_use"))
    {
        const json& use = j.at("runways_in_use");
        s.arrivalRunways = texts(use, "runways_in_use", "arrivals");
        s.departureRunways = texts(use, "runways_in_use", "departures");
    }
    // Every name in either list must be a runway already read. Both lists may be absent.
    for (const std::string& name : s.arrivalRunways)
    {
        if (s.runway(name) == nullptr)
        {
            fail("runways_in_use", fmt::format("unknown runway \"{}\"", name));
        }
    }
    for (const std::string& name : s.departureRunways)
    {
        if (s.runway(name) == nullptr)
        {
            fail("runways_in_use", fmt::format("unknown runway \"{}\"", name));
        }
    }

    // The set catches the second stand of a name.
    std::set<std::string> standNames;
    for (const json& st : list(j, "stands"))
    {
        Stand stand;
        stand.name = text(st, "stand", "name");
        stand.pos = position(st, "stand " + stand.name);
        stand.headingTrue = number(st, "stand " + stand.name, "heading", 0.0);
        if (!standNames.insert(stand.name).second)
        {
            fail("stands", fmt::format("stand \"{}\" twice", stand.name));
        }
        s.stands.push_back(std::move(stand));
    }

    if (j.contains("service"))
    {
        const json& svc = j.at("service");
        // Each value falls back to the one already held, either the built-in default or the strict
        // timeout.
        s.server = text(svc, "service", "server", s.server);
        s.rrl = integer(svc, "service", "rrl", s.rrl);
        s.wrrl = integer(svc, "service", "wrrl", s.wrrl);
        s.sessionTimeoutS = number(svc, "service", "session_timeout_s", s.sessionTimeoutS);
    }
    std::set<std::string> licences;
    for (const json& a : list(j, "accounts"))
    {
        Account acc;
        acc.license = text(a, "account", "license");
        // The type defaults to 1 and must be 1 or 2.
        acc.type = integer(a, "account", "type", 1);
        if (a.contains("expiry"))
        {
            acc.expiry = number(a, "account", "expiry");
        }
        else
        {
            // Without an absolute expiry, the account lapses expires_in_days days after now, or
            // 365 days when that key is absent. With now = 1700000000 and 30 days, the expiry is
            // 1702592000.
            acc.expiry = now + 86400.0 * number(a, "account", "expires_in_days", 365.0);
        }
        // An account's server falls back to the service's, which is why the service section is
        // read first.
        acc.server = text(a, "account", "server", s.server);
        if (acc.type != 1 && acc.type != 2)
        {
            fail("account", "\"type\" must be 1 or 2");
        }
        // Licences must be unique across all accounts.
        if (!licences.insert(acc.license).second)
        {
            fail("accounts", "a licence appears twice");
        }
        s.accounts.push_back(std::move(acc));
    }

    if (j.contains("weather"))
    {
        const json& w = j.at("weather");
        if (w.contains("qnh"))
        {
            // The member is kept as its JSON text, whatever its type, so a number and a text both
            // keep their form.
            s.qnhJson = w.at("qnh").dump();
        }
        // Each weather value falls back to the one already held.
        s.windDir = number(w, "weather", "wind_dir", s.windDir);
        s.windKt = number(w, "weather", "wind_kt", s.windKt);
        s.temperatureC = number(w, "weather", "temperature_c", s.temperatureC);
        s.metarRadiusNm = number(w, "weather", "metar_radius_nm", s.metarRadiusNm);
        for (const json& st : list(w, "stations"))
        {
            const std::string icao = text(st, "station", "icao");
            s.stations.push_back({icao, position(st, "station " + icao)});
        }
    }

    for (const json& p : list(j, "parked"))
    {
        ParkedAircraft pa;
        pa.hex = text(p, "parked", "hex");
        const std::string where = "parked " + pa.hex;
        pa.stand = text(p, where, "stand");
        pa.type = text(p, where, "type");
        pa.registration = text(p, where, "registration", "");
        pa.callsign = text(p, where, "callsign", "");
        pa.seenMinutesAgo = number(p, where, "seen_minutes_ago", 0.0);
        // Stands are read first, so the name can be checked here.
        if (s.stand(pa.stand) == nullptr)
        {
            fail(where, fmt::format("unknown stand \"{}\"", pa.stand));
        }
        s.parked.push_back(std::move(pa));
    }

    if (j.contains("traffic"))
    {
        const json& t = j.at("traffic");
        if (t.contains("seed"))
        {
            // Only a non-negative integer passes; -1 and 1.5 both fail.
            if (!t.at("seed").is_number_unsigned())
            {
                fail("traffic", "\"seed\" must be a non-negative integer");
            }
            s.traffic.seed = t.at("seed").get<std::uint64_t>();
        }
        // Each count keeps its built-in value when the key is absent.
        s.traffic.aircraft = integer(t, "traffic", "aircraft", s.traffic.aircraft);
        s.traffic.parkedGenerated = integer(t, "traffic", "parked_generated", s.traffic.parkedGenerated);
        s.traffic.badEntries = integer(t, "traffic", "bad_entries", s.traffic.badEntries);
        if (t.contains("airborne_only"))
        {
            if (!t.at("airborne_only").is_boolean())
            {
                fail("traffic", "\"airborne_only\" must be true or false");
            }
            s.traffic.airborneOnly = t.at("airborne_only").get<bool>();
        }
        if (t.contains("unique_callsigns"))
        {
            if (!t.at("unique_callsigns").is_boolean())
            {
                fail("traffic", "\"unique_callsigns\" must be true or false");
            }
            s.traffic.uniqueCallsigns = t.at("unique_callsigns").get<bool>();
        }
    }
    for (const json& op : list(j, "fleet"))
    {
        s.fleet.push_back(readOperator(op));
    }
    // "start" pins the epoch to now. Any other value must be a number, with 0 as default, so
    // another text fails as a non-number.
    s.tracksEpoch = j.contains("tracks_epoch") && j.at("tracks_epoch") == "start"
                        ? now
                        : number(j, "tracks_epoch", "tracks_epoch", 0.0);
    for (const json& tj : list(j, "tracks"))
    {
        Track tr;
        tr.hex = text(tj, "tracks", "hex");
        const std::string where = "track " + tr.hex;
        tr.callsign = text(tj, where, "callsign", "");
        tr.type = text(tj, where, "type");
        tr.registration = text(tj, where, "registration", "");
        tr.origin = text(tj, where, "origin", "");
        tr.destination = text(tj, where, "destination", "");
        tr.category = text(tj, where, "category", tr.category);
        for (const json& pj : list(tj, "points"))
        {
            TrackPoint point;
            point.t = number(pj, where, "t");
            point.pos = position(pj, where);
            point.altitudeFt = number(pj, where, "alt_ft", 0.0);
            point.groundSpeedKt = number(pj, where, "gs_kt", 0.0);
            // Without "on_ground", a point counts as on the ground when its altitude is 0 or less.
            point.onGround = point.altitudeFt <= 0.0;
            if (pj.contains("on_ground"))
            {
                if (!pj.at("on_ground").is_boolean())
                {
                    fail(where, "\"on_ground\" must be true or false");
                }
                point.onGround = pj.at("on_ground").get<bool>();
            }
            if (pj.contains("heading"))
            {
                point.headingDeg = number(pj, where, "heading");
                // The heading range 0..360 is inclusive at both ends.
                if (*point.headingDeg < 0.0 || *point.headingDeg > 360.0)
                {
                    fail(where, "\"heading\" must lie within 0..360 degrees");
                }
            }
            if (pj.contains("roll"))
            {
                point.rollDeg = number(pj, where, "roll");
                if (std::fabs(*point.rollDeg) > 90.0)
                {
                    fail(where, "\"roll\" must lie within -90..90 degrees");
                }
            }
            // Times must rise strictly, so two points at the same t fail.
            if (!tr.points.empty() && point.t <= tr.points.back().t)
            {
                fail(where, "points must follow each other in time");
            }
            tr.points.push_back(point);
        }
        // Checked after all points are read, which is why an empty or missing "points" list fails
        // here.
        if (tr.points.size() < 2)
        {
            fail(where, "a track needs two points");
        }
        // The interval defaults to 0 and must not be negative.
        tr.intervalS = number(tj, where, "interval_s", 0.0);
        if (tr.intervalS < 0.0)
        {
            fail(where, "\"interval_s\" must not be negative");
        }
        for (const json& rt : list(tj, "report_times"))
        {
            // Each report time must be a number greater than the one before it.
            if (!rt.is_number() || (!tr.reportTimes.empty() && rt.get<double>() <= tr.reportTimes.back()))
            {
                fail(where, "\"report_times\" must be track seconds in increasing order");
            }
            tr.reportTimes.push_back(rt.get<double>());
        }
        // Report times exclude a positive interval; with an interval of 0 they may stand together.
        if (!tr.reportTimes.empty() && tr.intervalS > 0.0)
        {
            fail(where, "\"report_times\" and \"interval_s\" do not go together");
        }
        tr.gaps = spans(tj, where, "gaps", "a gap");
        tr.freezes = spans(tj, where, "freezes", "a freeze");
        tr.stale = spans(tj, where, "stale", "a stale span");
        for (const json& jj : list(tj, "jumps"))
        {
            // "from" and "to" are required, while the right and ahead offsets default to 0.
            tr.jumps.push_back(TrackJump{number(jj, where, "from"), number(jj, where, "to"),
                                         number(jj, where, "right_nm", 0.0), number(jj, where, "ahead_nm", 0.0)});
        }
        if (tj.contains("vertical_rate"))
        {
            if (!tj.at("vertical_rate").is_boolean())
            {
                fail(where, "\"vertical_rate\" must be true or false");
            }
            tr.verticalRate = tj.at("vertical_rate").get<bool>();
        }
        // Both flags follow the same rule: when present, the member must be a boolean.
        for (const auto& [key, flag] : {std::pair{"headings", &tr.headings}, std::pair{"ground_flag", &tr.groundFlag}})
        {
            if (tj.contains(key))
            {
                if (!tj.at(key).is_boolean())
                {
                    fail(where, fmt::format("\"{}\" must be true or false", key));
                }
                *flag = tj.at(key).get<bool>();
            }
        }
        if (tj.contains("noise"))
        {
            const json& nj = tj.at("noise");
            if (!nj.is_object())
            {
                fail(where, "\"noise\" must be an object");
            }
            // Any noise member left out defaults to 0.
            tr.noise = TrackNoise{number(nj, where, "scatter_m", 0.0), number(nj, where, "altitude_step_ft", 0.0),
                                  number(nj, where, "speed_sticks_s", 0.0),
                                  number(nj, where, "ground_flag_dropped", 0.0)};
            if (tr.noise.scatterM < 0.0 || tr.noise.altitudeStepFt < 0.0 || tr.noise.speedSticksS < 0.0 ||
                tr.noise.groundFlagDropped < 0.0)
            {
                fail(where, "the noise's members must not be negative");
            }
            // A share above 1 is rejected, so 0.25 passes and 1.5 fails.
            if (tr.noise.groundFlagDropped > 1.0)
            {
                fail(where, "\"ground_flag_dropped\" is a share from 0 to 1");
            }
        }
        s.tracks.push_back(std::move(tr));
    }
    // Applies only when the scenario generates traffic; scripted tracks alone need no fleet,
    // runways in use or stands.
    if (s.traffic.aircraft > 0 || s.traffic.parkedGenerated > 0)
    {
        if (s.fleet.empty())
        {
            fail("fleet", "traffic needs at least one operator");
        }
        if (s.arrivalRunways.empty() || s.departureRunways.empty())
        {
            fail("runways_in_use", "traffic needs arrival and departure runways");
        }
        if (s.stands.size() < 2)
        {
            fail("stands", "traffic needs at least two stands");
        }
    }
    return s;
}

Scenario loadScenario(const std::filesystem::path& file, double now)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error(fmt::format("scenario: cannot open {}", file.string()));
    }
    json j;
    try
    {
        // A parse error is rethrown with the file name. An error from parseScenario passes through
        // unchanged.
        j = json::parse(in);
    }
    catch (const json::exception& e)
    {
        throw std::runtime_error(fmt::format("scenario: {} is not valid JSON: {}", file.string(), e.what()));
    }
    return parseScenario(j, now);
}

// A number is used as it is. A text is read as an optional minus and 1 to 6 digits, ignoring what
// follows, so "1021 hPa" gives 1021. Any other JSON type gives 1013.25.
double qnhHectopascal(const json& qnh)
{
    double value = 1013.25;
    if (qnh.is_number())
    {
        value = qnh.get<double>();
    }
    else if (qnh.is_string())
    {
        const std::string t = qnh.get<std::string>();
        std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
        const std::size_t digits = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        {
            ++i;
        }
        // "-", "abc" and texts of seven or more digits all fall back to 1013.25.
        if (i == digits || i - digits > 6)
        {
            return 1013.25;
        }
        value = std::stod(t.substr(0, i));
    }
    else
    {
        return 1013.25;
    }
    // Values of 1101 and above are scaled down, so 2992 becomes 1013.25.
    if (value >= 1101.0)
    {
        value *= 0.33865307;
    }
    return value;
}

} // namespace ovr::fakert
