/*
 * Answers the fake service's endpoints from a scenario. handle first drops idle sessions, then
 * routes the path to auth, deauth, traffic, nearest METAR or weather. Sessions live in m_sessions
 * keyed by GUID. Each session holds its licence, its type, its last use and the times of its last
 * traffic and weather requests, which rateLimit compares against rrl and wrrl. Traffic comes from
 * the TrafficGenerator built from the same scenario; when the scenario is strict it is rewritten
 * into the documented forms, and each aircraft is also summarised in the reply's aircraft list.
 * METAR texts are composed from the scenario's weather values.
 */
#include "fake-rt/service_core.h"

#include "fake-rt/seeded_random.h"
#include "fake-rt/strict_feed.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace ovr::fakert
{

namespace
{

using nlohmann::json;

// The stream handed to SeededRandom for GUIDs; newGuid pairs it with the scenario seed and a
// running GUID count.
constexpr std::uint64_t kGuidStream = 0x6071D;
// A nearest-METAR reply lists at most this many stations, closest first.
constexpr std::size_t kMaxStations = 5;
// The limits when not strict: 1 to 10 buffers, each 1 to 60 s apart.
constexpr long long kMaxBufferCount = 10;
constexpr long long kMaxBufferTime = 60;
// The documented limits: at most 10 buffers of at most 10 s, an even number.
constexpr long long kStrictMaxBufferTime = 10;
// Concurrent sessions per licence kind in the documented service.
constexpr int kStandardSessions = 1;
constexpr int kProfessionalSessions = 2;

// Strict mode accepts only 2, 4, 6, 8 or 10 s. Otherwise any whole second from 1 to 60 is
// accepted, so 3 passes only when not strict.
bool bufferTimeAllowed(long long seconds, bool strict)
{
    if (strict)
    {
        return seconds >= 2 && seconds <= kStrictMaxBufferTime && seconds % 2 == 0;
    }
    return seconds >= 1 && seconds <= kMaxBufferTime;
}

// A refusal's body holds just the status and its statusMessage text, and it carries no aircraft
// summaries.
ServiceReply refusal(int status)
{
    return {json{{"status", status}, {"message", statusMessage(status)}}, {}};
}

ServiceReply parameterFault()
{
    return refusal(400);
}

ServiceReply unknownSession()
{
    return refusal(401);
}

// The whole field must parse as a decimal. An absent or empty field, trailing text ("12abc"), a
// leading '+' or a non-finite value (from_chars accepts "inf" and "nan") all give nullopt, which
// callers answer with a parameter fault.
std::optional<double> decimal(const FormFields& fields, std::string_view name)
{
    const std::optional<std::string> text = formValue(fields, name);
    if (!text || text->empty())
    {
        return std::nullopt;
    }
    double value = 0.0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
    {
        return std::nullopt;
    }
    return value;
}

// Base-10 digits only, so "5.0" fails where parsing stops at '.', and a value beyond long long's
// range fails with result_out_of_range.
std::optional<long long> integer(const FormFields& fields, std::string_view name)
{
    const std::optional<std::string> text = formValue(fields, name);
    if (!text || text->empty())
    {
        return std::nullopt;
    }
    long long value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end)
    {
        return std::nullopt;
    }
    return value;
}

bool isLatitude(double v)
{
    return v >= -90.0 && v <= 90.0;
}

bool isLongitude(double v)
{
    return v >= -180.0 && v <= 180.0;
}

// toffset is required by every caller: a missing field, a negative value or one above
// kMaxTimeOffsetMinutes gives nullopt.
std::optional<long long> timeOffset(const FormFields& fields)
{
    const std::optional<long long> minutes = integer(fields, "toffset");
    if (!minutes || *minutes < 0 || *minutes > kMaxTimeOffsetMinutes)
    {
        return std::nullopt;
    }
    return minutes;
}

// The documented service tells a request too far back apart from a
// malformed one.
bool tooFarBack(const FormFields& fields, bool strict)
{
    // Each handler checks this before its parameter check. In strict mode an over-large offset
    // therefore gets 407 instead of 400, while a negative or malformed offset still gets 400.
    const std::optional<long long> minutes = integer(fields, "toffset");
    return strict && minutes && *minutes > kMaxTimeOffsetMinutes;
}

// Every request that reaches the check counts as the previous one, refused
// or not; a refusal names the limit in the field the client reads it from.
std::optional<ServiceReply> rateLimit(std::optional<double>& last, double now, int limitMs, const char* field,
                                      std::string_view kind)
{
    // Example: rrl 2000, last request at 100.0 and now 101.5 gives 1500 ms < 2000, so the request
    // is refused. The first request of a session always passes.
    const bool early = last && (now - *last) * 1000.0 < static_cast<double>(limitMs);
    // Updated even when refused, so a client retrying every 1.5 s against a 2000 ms limit stays
    // refused indefinitely.
    last = now;
    if (!early)
    {
        return std::nullopt;
    }
    ServiceReply r = refusal(406);
    r.body["message"] = fmt::format("Too many requests, keep {} ms between {} requests", limitMs, kind);
    r.body[field] = limitMs;
    return r;
}

// Only arrays of the full live length are rewritten; entries that are not arrays, or that have
// another length, pass through unchanged.
void documented(std::vector<LiveAircraft>& aircraft)
{
    for (LiveAircraft& a : aircraft)
    {
        if (a.array.is_array() && a.array.size() == kLiveArraySize)
        {
            toDocumentedLive(a.array, a.key);
        }
    }
}

// The members the documented traffic replies carry besides "data".
void addDocumentedFields(json& body, std::size_t fullCount, double t, const char* epochKey)
{
    body["full_count"] = fullCount;
    body["source"] = "MemoryDB";
    // The reply time t is rounded to whole seconds. Callers pass "dataepoch" for single replies
    // and "endepoch" for buffered ones.
    body[epochKey] = std::llround(t);
}

// Gives an empty string when the array is missing, too short, or holds a non-string at that
// position; numberIn gives nullopt in the same cases.
std::string textIn(const json& array, std::size_t position)
{
    return array.is_array() && position < array.size() && array[position].is_string()
               ? array[position].get<std::string>()
               : std::string();
}

std::optional<double> numberIn(const json& array, std::size_t position)
{
    return array.is_array() && position < array.size() && array[position].is_number()
               ? std::optional<double>(array[position].get<double>())
               : std::nullopt;
}

// Builds one summary per aircraft from its LiveAircraft fields plus values read from its array as
// it stands now, so any documented rewriting done before this call is reflected. buffer is -1 for
// an unbuffered reply, otherwise the buffer index.
std::vector<SentAircraft> describe(const std::vector<LiveAircraft>& aircraft, int buffer, double qnhHpa)
{
    // Where these stand in an aircraft array.
    constexpr std::size_t kTrack = 3;
    constexpr std::size_t kAltitude = 4;
    constexpr std::size_t kGroundSpeed = 5;
    constexpr std::size_t kType = 8;
    constexpr std::size_t kRegistration = 9;
    constexpr std::size_t kCallsign = 13;
    constexpr std::size_t kTrueHeading = 25;
    constexpr std::size_t kCategory = 28;
    std::vector<SentAircraft> out;
    out.reserve(aircraft.size());
    for (const LiveAircraft& a : aircraft)
    {
        SentAircraft& sent = out.emplace_back();
        sent.key = a.key;
        sent.buffer = buffer;
        sent.pos = a.pos;
        sent.dataTime = a.dataTime;
        sent.onGround = a.onGround;
        sent.wellFormed = a.wellFormed;
        sent.altitudeFt = a.altitudeFt;
        sent.callsign = textIn(a.array, kCallsign);
        sent.registration = textIn(a.array, kRegistration);
        sent.pressureAltitudeFt = numberIn(a.array, kAltitude);
        sent.qnhHpa = qnhHpa;
        sent.category = textIn(a.array, kCategory);
        sent.type = textIn(a.array, kType);
        sent.trackDeg = numberIn(a.array, kTrack);
        sent.groundSpeedKt = numberIn(a.array, kGroundSpeed);
        sent.headingDeg = numberIn(a.array, kTrueHeading);
    }
    return out;
}

} // namespace

// Codes not listed here get the text "error".
std::string statusMessage(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 400:
        return "parameter fault";
    case 401:
        return "GUID not found or expired";
    case 402:
        return "License expired";
    case 403:
        return "Historical data needs a professional license";
    case 404:
        return "License not found";
    case 405:
        return "This license already has an active session";
    case 406:
        return "Too many requests";
    case 407:
        return "History too far back";
    case 500:
        return "Database connection error";
    default:
        return "error";
    }
}

// One copy of the scenario is kept for the service's own rules; the other is moved into the
// generator.
ServiceCore::ServiceCore(Scenario scenario) : m_scenario(scenario), m_generator(std::move(scenario)) {}

// The generator is built from the scenario before it is moved into m_scenario. Open sessions are
// kept, and the new timeout applies from the next handle call.
void ServiceCore::setScenario(Scenario scenario)
{
    m_generator = TrafficGenerator(scenario);
    m_scenario = std::move(scenario);
}

std::vector<Session> ServiceCore::sessions() const
{
    std::vector<Session> out;
    for (const auto& [guid, s] : m_sessions)
    {
        out.push_back(s);
    }
    return out;
}

// Expiring first means a session idle past the timeout is refused with 401 on this very request.
// An unknown path gets 404.
ServiceReply ServiceCore::handle(std::string_view path, const FormFields& fields, double now)
{
    expireSessions(now);
    if (path == kAuthPath)
    {
        return auth(fields, now);
    }
    if (path == kDeauthPath)
    {
        return deauth(fields, now);
    }
    if (path == kTrafficPath)
    {
        return traffic(fields, now);
    }
    if (path == kNearestMetarPath)
    {
        return nearestMetar(fields, now);
    }
    if (path == kWeatherPath)
    {
        return weather(fields, now);
    }
    return refusal(404);
}

// A timeout of 0 or below keeps sessions forever. The comparison is strict: with lastUse 100 and a
// 300 s timeout, the session survives at now 400 and is dropped at 400.5.
void ServiceCore::expireSessions(double now)
{
    if (m_scenario.sessionTimeoutS <= 0.0)
    {
        return;
    }
    std::erase_if(m_sessions,
                  [&](const auto& entry) { return now - entry.second.lastUse > m_scenario.sessionTimeoutS; });
}

// Any request with a known GUID refreshes lastUse, even one that is later refused for its
// parameters or its rate.
Session* ServiceCore::session(const FormFields& fields, double now)
{
    const std::optional<std::string> guid = formValue(fields, "GUID");
    if (!guid)
    {
        return nullptr;
    }
    const auto it = m_sessions.find(*guid);
    if (it == m_sessions.end())
    {
        return nullptr;
    }
    it->second.lastUse = now;
    return &it->second;
}

// The count is incremented before use, so the first GUID uses index 1. Two 64-bit draws are
// formatted in UUID version 4 shape: a fixed '4' nibble, and variant bits 10 from 0x8000 with 14
// bits of b.
std::string ServiceCore::newGuid()
{
    SeededRandom r(m_scenario.traffic.seed, kGuidStream, ++m_guidCount);
    const std::uint64_t a = r.next();
    const std::uint64_t b = r.next();
    return fmt::format("{:08x}-{:04x}-4{:03x}-{:04x}-{:012x}", a >> 32, (a >> 16) & 0xFFFF, a & 0xFFF,
                       0x8000 | ((b >> 48) & 0x3FFF), b & 0xFFFFFFFFFFFFULL);
}

// Checks run in order: missing fields give 400, an unknown licence 404, an expired one 402, too
// many sessions 405. An expiry exactly equal to now is still accepted.
ServiceReply ServiceCore::auth(const FormFields& fields, double now)
{
    const std::optional<std::string> license = formValue(fields, "license");
    const std::optional<std::string> software = formValue(fields, "software");
    if (!license || license->empty() || !software || software->empty())
    {
        return parameterFault();
    }
    const auto account = std::find_if(m_scenario.accounts.begin(), m_scenario.accounts.end(),
                                      [&](const Account& a) { return a.license == *license; });
    if (account == m_scenario.accounts.end())
    {
        return refusal(404);
    }
    if (account->expiry < now)
    {
        return refusal(402);
    }
    int open = 0;
    for (const auto& [guid, s] : m_sessions)
    {
        open += s.license == *license ? 1 : 0;
    }
    // When not strict, every licence gets one session whatever its type; strict mode gives type 2
    // accounts two.
    const int allowed = m_scenario.strict && account->type == 2 ? kProfessionalSessions : kStandardSessions;
    if (open >= allowed)
    {
        return refusal(405);
    }
    Session s;
    s.guid = newGuid();
    s.license = *license;
    s.type = account->type;
    s.lastUse = now;
    s.began = now;
    m_sessions[s.guid] = s;
    return {json{{"status", 200},
                 {"GUID", s.guid},
                 {"type", account->type},
                 {"expiry", std::llround(account->expiry)},
                 {"rrl", m_scenario.rrl},
                 {"wrrl", m_scenario.wrrl},
                 {"server", account->server}},
            {}};
}

ServiceReply ServiceCore::deauth(const FormFields& fields, double now)
{
    const std::optional<std::string> guid = formValue(fields, "GUID");
    const auto it = guid ? m_sessions.find(*guid) : m_sessions.end();
    if (it == m_sessions.end())
    {
        return unknownSession();
    }
    const double began = it->second.began;
    m_sessions.erase(it);
    json reply{{"status", 200}, {"message", "Deauthenticated"}, {"server", m_scenario.server}};
    if (m_scenario.strict)
    {
        reply["session_length"] = std::llround(now - began);
    }
    return {std::move(reply), {}};
}

// Checks run in order: unknown session, too far back, bad query or box, bad buffers, history
// without type 2, then rate. Requests refused before the rate check therefore do not count toward
// the rate limit.
ServiceReply ServiceCore::traffic(const FormFields& fields, double now)
{
    Session* s = session(fields, now);
    if (s == nullptr)
    {
        return unknownSession();
    }
    const std::optional<std::string> query = formValue(fields, "querytype");
    const std::optional<double> top = decimal(fields, "top");
    const std::optional<double> bottom = decimal(fields, "bottom");
    const std::optional<double> left = decimal(fields, "left");
    const std::optional<double> right = decimal(fields, "right");
    const std::optional<long long> minutes = timeOffset(fields);
    if (tooFarBack(fields, m_scenario.strict))
    {
        return refusal(407);
    }
    if (!query || (*query != "locationtraffic" && *query != "parkedtraffic") || !top || !bottom || !left ||
        !right || !minutes || !isLatitude(*top) || !isLatitude(*bottom) || *top < *bottom ||
        !isLongitude(*left) || !isLongitude(*right))
    {
        return parameterFault();
    }
    const bool parked = *query == "parkedtraffic";
    const std::optional<std::string> countText = formValue(fields, "buffercount");
    const std::optional<std::string> timeText = formValue(fields, "buffertime");
    const std::optional<long long> bufferCount = integer(fields, "buffercount");
    const std::optional<long long> bufferTime = integer(fields, "buffertime");
    // Either field present, even empty, makes the request buffered, and then both fields must
    // parse. Parked traffic cannot be buffered.
    const bool buffered = countText.has_value() || timeText.has_value();
    if (buffered && (parked || !bufferCount || !bufferTime || *bufferCount < 1 ||
                     *bufferCount > kMaxBufferCount || !bufferTimeAllowed(*bufferTime, m_scenario.strict)))
    {
        return parameterFault();
    }
    // Any history (an offset above 0 minutes) needs a type 2 licence.
    if (*minutes > 0 && s->type != 2)
    {
        return refusal(403);
    }
    if (std::optional<ServiceReply> refused =
            rateLimit(s->lastTraffic, now, m_scenario.rrl, "rrl", "traffic"))
    {
        return *refused;
    }

    const Box box{*top, *bottom, *left, *right};
    const double t = now - static_cast<double>(*minutes) * 60.0;
    ServiceReply reply;
    reply.body = json{{"status", 200}, {"rrl", m_scenario.rrl}};
    const bool strict = m_scenario.strict;
    if (parked)
    {
        std::vector<ParkedEntry> entries = m_generator.parkedTraffic(t, box);
        if (strict)
        {
            // Parked entries whose element 5 is not a number, or is outside parkedInWindow at time
            // t, are dropped before the rest are rewritten.
            std::erase_if(entries,
                          [&](const ParkedEntry& e) {
                              return !e.array[5].is_number() || !parkedInWindow(e.array[5].get<double>(), t);
                          });
            for (ParkedEntry& e : entries)
            {
                toDocumentedParked(e.array, e.key, m_scenario.airport.icao);
            }
        }
        reply.body["data"] = TrafficGenerator::toData(entries);
        if (strict)
        {
            addDocumentedFields(reply.body, entries.size(), t, "dataepoch");
        }
        return reply;
    }
    const int bad = m_scenario.traffic.badEntries;
    if (!buffered)
    {
        std::vector<LiveAircraft> aircraft = m_generator.liveTraffic(t, box, bad);
        if (strict)
        {
            documented(aircraft);
        }
        reply.body["data"] = TrafficGenerator::toData(aircraft);
        // The QNH is parsed from the scenario's JSON text on each request.
        reply.aircraft = describe(aircraft, -1, qnhHectopascal(json::parse(m_scenario.qnhJson)));
        if (strict)
        {
            // full_count counts every live aircraft at time t with no box applied, while data
            // holds only those inside the box.
            addDocumentedFields(reply.body, m_generator.liveTraffic(t).size(), t, "dataepoch");
        }
        return reply;
    }
    json data = json::object();
    // Buffer k holds traffic k * buffertime seconds before t: a count of 3 and a time of 10 give
    // t, t-10 and t-20 as buffer_0 to buffer_2.
    for (long long k = 0; k < *bufferCount; ++k)
    {
        std::vector<LiveAircraft> aircraft =
            m_generator.liveTraffic(t - static_cast<double>(k * *bufferTime), box, bad);
        if (strict)
        {
            documented(aircraft);
        }
        data[fmt::format("buffer_{}", k)] = TrafficGenerator::toData(aircraft);
        std::vector<SentAircraft> sent =
            describe(aircraft, static_cast<int>(k), qnhHectopascal(json::parse(m_scenario.qnhJson)));
        reply.aircraft.insert(reply.aircraft.end(), sent.begin(), sent.end());
    }
    reply.body["data"] = std::move(data);
    if (strict)
    {
        // endepoch is t, the time of buffer_0, the newest buffer.
        addDocumentedFields(reply.body, m_generator.liveTraffic(t).size(), t, "endepoch");
    }
    return reply;
}

ServiceReply ServiceCore::nearestMetar(const FormFields& fields, double now)
{
    Session* s = session(fields, now);
    if (s == nullptr)
    {
        return unknownSession();
    }
    if (tooFarBack(fields, m_scenario.strict))
    {
        return refusal(407);
    }
    const std::optional<double> lat = decimal(fields, "lat");
    const std::optional<double> lon = decimal(fields, "lon");
    const std::optional<long long> minutes = timeOffset(fields);
    if (!lat || !lon || !minutes || !isLatitude(*lat) || !isLongitude(*lon))
    {
        return parameterFault();
    }
    const LatLon here{*lat, *lon};
    // Only stations within metarRadiusNm are kept. They are sorted by distance, then Dist is
    // rounded to 0.1 nm and the bearing to a whole degree.
    std::vector<std::pair<double, const MetarStation*>> near;
    for (const MetarStation& st : m_scenario.stations)
    {
        const double d = distanceNm(here, st.pos);
        if (d <= m_scenario.metarRadiusNm)
        {
            near.emplace_back(d, &st);
        }
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const double t = now - static_cast<double>(*minutes) * 60.0;
    json data = json::array();
    for (std::size_t i = 0; i < near.size() && i < kMaxStations; ++i)
    {
        const MetarStation& st = *near[i].second;
        data.push_back(json{{"ICAO", st.icao},
                            {"Dist", std::round(near[i].first * 10.0) / 10.0},
                            {"BrgTo", std::round(bearingDeg(here, st.pos))},
                            {"METAR", metar(st.icao, t)}});
    }
    // When not strict, nearest METAR is not rate-limited. In strict mode it shares lastWeather
    // with the weather endpoint, so either request can delay the other.
    if (!m_scenario.strict)
    {
        return {json{{"status", 200}, {"data", std::move(data)}}, {}};
    }
    // Documented: rate-limited together with the weather, and a message.
    if (std::optional<ServiceReply> refused =
            rateLimit(s->lastWeather, now, m_scenario.wrrl, "wrrl", "weather"))
    {
        return *refused;
    }
    return {json{{"status", 200}, {"message", "OK"}, {"wrrl", m_scenario.wrrl}, {"data", std::move(data)}},
            {}};
}

ServiceReply ServiceCore::weather(const FormFields& fields, double now)
{
    Session* s = session(fields, now);
    if (s == nullptr)
    {
        return unknownSession();
    }
    const std::optional<double> lat = decimal(fields, "lat");
    const std::optional<double> lon = decimal(fields, "lon");
    const std::optional<long long> alt = integer(fields, "alt");
    const std::optional<long long> minutes = timeOffset(fields);
    const std::optional<std::string> airports = formValue(fields, "airports");
    if (tooFarBack(fields, m_scenario.strict))
    {
        return refusal(407);
    }
    // querytype must be exactly "locwx". airports must be present but may be empty, in which case
    // the reply has no METAR.
    if (formValue(fields, "querytype") != "locwx" || !lat || !lon || !alt || *alt < 0 || !minutes ||
        !airports || !isLatitude(*lat) || !isLongitude(*lon))
    {
        return parameterFault();
    }
    if (std::optional<ServiceReply> refused =
            rateLimit(s->lastWeather, now, m_scenario.wrrl, "wrrl", "weather"))
    {
        return *refused;
    }
    const double t = now - static_cast<double>(*minutes) * 60.0;
    // The QNH goes out as the scenario's JSON value, so a number stays a number and a text stays a
    // text.
    json data{{"ICAO", *airports}, {"QNH", json::parse(m_scenario.qnhJson)}};
    if (!airports->empty())
    {
        data["METAR"] = metar(*airports, t);
    }
    return {json{{"status", 200}, {"wrrl", m_scenario.wrrl}, {"data", std::move(data)}}, {}};
}

// Reports are stamped at the last 20 or 50 past the hour at or before time. For example, 14:37
// becomes 14:20, 14:05 becomes 13:50 and 14:50 stays 14:50.
std::string ServiceCore::metar(const std::string& icao, double time) const
{
    // reports are issued at 20 and 50 minutes past the hour
    using namespace std::chrono;
    sys_time<minutes> at{minutes{static_cast<long long>(std::floor(time / 60.0))}};
    const auto sinceHour = (at - floor<hours>(at)).count();
    at -= minutes{sinceHour >= 50 ? sinceHour - 50 : (sinceHour >= 20 ? sinceHour - 20 : sinceHour + 10)};
    const sys_days day = floor<days>(at);
    const hh_mm_ss clock{at - day};
    const unsigned dayOfMonth = static_cast<unsigned>(year_month_day{day}.day());
    const auto temperature = [](double c)
    {
        const long v = std::lround(c);
        // Rounded to a whole degree, with negatives prefixed by M: -3.4 gives "M03".
        return v < 0 ? fmt::format("M{:02}", -v) : fmt::format("{:02}", v);
    };
    // The QNH is floored to whole hPa, so 1013.9 is sent as Q1013.
    const long qnh = std::lround(std::floor(qnhHectopascal(json::parse(m_scenario.qnhJson))));
    // The wind direction is taken modulo 360, so 360 is sent as 000. The dew point is always the
    // temperature minus 6.
    return fmt::format("{} {:02}{:02}{:02}Z {:03}{:02}KT 9999 FEW035 {}/{} Q{:04} NOSIG", icao, dayOfMonth,
                       clock.hours().count(), clock.minutes().count(), std::lround(m_scenario.windDir) % 360,
                       std::lround(m_scenario.windKt), temperature(m_scenario.temperatureC),
                       temperature(m_scenario.temperatureC - 6.0), qnh);
}

} // namespace ovr::fakert
