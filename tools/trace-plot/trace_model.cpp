/*
 * Turns the raw records of a run into counts and a plain-text report. readTrace reads a JSON-lines
 * trace of simulator calls and object tables into a Trace, giving each aircraft a TracedObject
 * with its samples in time order. readStands reads stand positions from a JSON or XML file, and
 * readLog counts stands, liveries, errors and the exit reason in the program's text log.
 * summaryText then joins a Trace and a LogCounts into the report, using touchdowns() to count
 * landings.
 */
#include "trace_model.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace ovr::traceplot
{

namespace
{

using nlohmann::json;

// Checks go in order: the user flag wins, then any owner other than the expected one marks another
// program's aircraft, and only then does a trailing '*' in the callsign mark a parked static;
// "DLH100*" is static, "DLH100" live.
ObjectKind lf_kindOf(const json& o, const std::string& callsign)
{
    if (o.value("user", false))
        return ObjectKind::user;
    if (o.value("owner", std::string()) != "Vora")
        return ObjectKind::other;
    return !callsign.empty() && callsign.back() == '*' ? ObjectKind::parkedStatic : ObjectKind::live;
}

std::string lf_lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127, which would
    // otherwise reach it as negative chars.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string lf_trimRight(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0)
        text.pop_back();
    return text;
}

// A missing or non-numeric field reads as 0.0 rather than failing, so every Sample field defaults
// to zero.
double lf_number(const json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A number, or the first of a list of them (one per engine).
double lf_firstNumber(const json& j, const char* key)
{
    // A list [55.0, 60.0] gives 55.0; an empty list falls through to lf_number, which gives 0.0
    // because an array is not a number.
    const auto it = j.find(key);
    if (it != j.end() && it->is_array() && !it->empty() && it->front().is_number())
        return it->front().get<double>();
    return lf_number(j, key);
}

// Entries lacking lat or lon are skipped; an integer "number" is appended to the name, so name "A"
// with number 26 becomes "A 26".
void lf_addStandsOf(const json& list, std::vector<StandPoint>& out)
{
    if (!list.is_array())
        return;
    for (const json& s : list)
    {
        if (!s.is_object() || !s.contains("lat") || !s.contains("lon"))
            continue;
        std::string name = s.value("name", std::string());
        if (s.contains("number") && s.at("number").is_number_integer())
            name += fmt::format(" {}", s.at("number").get<long long>());
        std::optional<double> heading;
        // Both keys are checked in turn, so when both are present "heading_deg" overwrites
        // "heading".
        for (const char* key : {"heading", "heading_deg"})
        {
            if (s.contains(key) && s.at(key).is_number())
                heading = s.at(key).get<double>();
        }
        out.push_back(StandPoint{std::move(name), lf_number(s, "lat"), lf_number(s, "lon"), heading});
    }
}

// Parsing runs with exceptions off and throws only its own error; top-level "stands" come first,
// then each airport's "parkings" in file order.
std::vector<StandPoint> lf_standsOfJson(const std::filesystem::path& file)
{
    std::ifstream in(file);
    const json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw std::runtime_error(fmt::format("{}: not a JSON object", file.string()));
    std::vector<StandPoint> stands;
    if (j.contains("stands"))
        lf_addStandsOf(j.at("stands"), stands);
    if (j.contains("airports") && j.at("airports").is_array())
    {
        for (const json& airport : j.at("airports"))
        {
            if (airport.is_object() && airport.contains("parkings"))
                lf_addStandsOf(airport.at("parkings"), stands);
        }
    }
    return stands;
}

std::vector<StandPoint> lf_standsOfXml(const std::filesystem::path& file)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(file.c_str());
    if (!parsed)
        throw std::runtime_error(fmt::format("{}: {}", file.string(), parsed.description()));
    std::vector<StandPoint> stands;
    // Matches parkpos elements at any depth; an element without an id attribute gets an empty
    // name.
    for (const pugi::xpath_node& node : document.select_nodes("//parkpos"))
    {
        const pugi::xml_node parkpos = node.node();
        if (!parkpos.attribute("latitude") || !parkpos.attribute("longitude"))
            continue;
        stands.push_back(StandPoint{
            parkpos.attribute("id").as_string(), parkpos.attribute("latitude").as_double(),
            parkpos.attribute("longitude").as_double(),
            parkpos.attribute("heading") ? std::optional<double>(parkpos.attribute("heading").as_double())
                                         : std::nullopt});
    }
    return stands;
}

// What follows "<stand>: <callsign> " in a stand line ("A26     : DLH100   parks"),
// empty when the line is none.
std::string_view lf_standLineTail(std::string_view line)
{
    // For "A26     : DLH100   parks" the colon is at 8, the callsign "DLH100" ends at the next
    // space, and the spaces after it are skipped to give "parks"; a colon at the very start or not
    // followed by a space rejects the line.
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos || line.substr(colon, 2) != ": ")
        return {};
    std::string_view rest = line.substr(colon + 2);
    const std::size_t callsignEnd = rest.find(' ');
    if (callsignEnd == 0 || callsignEnd == std::string_view::npos)
        return {};
    rest.remove_prefix(callsignEnd);
    const std::size_t tail = rest.find_first_not_of(' ');
    return tail == std::string_view::npos ? std::string_view() : rest.substr(tail);
}

bool lf_isError(const std::string& line)
{
    // Exempted first because it contains "error" and would otherwise be counted.
    if (line == "No errors")
        return false;
    const std::string lower = lf_lower(line);
    // Matching is case-insensitive and on substrings, so "Failed to load" counts through "fail".
    for (const char* word : {"error", "fail", "exception", "could not", "cannot"})
    {
        if (lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

// These lines are tested before lf_isError in readLog; the second one contains "failed" and would
// otherwise be listed as an error.
bool lf_isDownloadLine(const std::string& line)
{
    return line.find("download service not configured") != std::string::npos ||
           line == "==> Downloading version info from my web site failed!";
}

} // namespace

// A touchdown is the first on-ground sample after an airborne sample at least kFlownAboveGroundFt
// above the ground; resetting flown means a bounce counts again only after climbing that high
// again, and an aircraft created on the ground counts nothing until it has flown.
std::vector<std::size_t> TracedObject::touchdowns() const
{
    std::vector<std::size_t> out;
    bool flown = false;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const Sample& s = samples[i];
        if (!s.onGround)
            flown = flown || s.altFt - s.groundFt >= kFlownAboveGroundFt;
        else if (flown)
        {
            out.push_back(i);
            flown = false;
        }
    }
    return out;
}

bool TracedObject::landed() const
{
    return !touchdowns().empty();
}

Trace readTrace(std::istream& in)
{
    Trace trace;
    // The object now holding each id.
    std::map<long long, std::size_t> current;
    // Once SimConnect_Close is seen, later tables still get recorded but no longer move
    // lastTableMs, the "end of run" used in the summary.
    bool closed = false;
    std::string line;
    while (std::getline(in, line))
    {
        // Lines that are not JSON objects are skipped silently, so a truncated last line does no
        // harm.
        const json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            continue;
        if (j.value("record", std::string()) == "EXCEPTION")
        {
            ++trace.exceptions;
            continue;
        }
        if (j.value("kind", std::string()) == "call")
        {
            const std::string fn = j.value("fn", std::string());
            if (fn == "SimConnect_Close")
                closed = true;
            const auto args = j.find("args");
            if (fn == "SimConnect_RequestDataOnSimObjectType" && args != j.end() && args->is_object() &&
                args->contains("radius_m") && args->at("radius_m").is_number())
                trace.nearbyRadiusM = args->at("radius_m").get<double>();
        }
        // Stores the wall clock at trace time zero: epoch_ms 1000500 logged at t_ms 500 gives
        // 1000000.
        if (j.value("kind", std::string()) == "clock" && j.contains("epoch_ms") && j.at("epoch_ms").is_number())
            trace.epochMsAtZero = j.at("epoch_ms").get<double>() - lf_number(j, "t_ms");
        if (j.value("kind", std::string()) != "objects" || !j.contains("objects") || !j.at("objects").is_array())
            continue;
        ++trace.objectTables;
        const double t = lf_number(j, "t_ms");
        trace.tableTimesMs.push_back(t);
        if (!closed)
            trace.lastTableMs = t;
        for (const json& o : j.at("objects"))
        {
            // Objects without an integer id or a position are dropped for this table only.
            if (!o.is_object() || !o.contains("lat") || !o.contains("lon") || !o.contains("id") ||
                !o.at("id").is_number_integer())
                continue;
            const long long id = o.at("id").get<long long>();
            const std::string callsign = o.value("atc_id", std::string());
            auto at = current.find(id);
            // An id seen again under a different callsign starts a new object, and current then
            // points at the newest; indices rather than pointers are kept because push_back may
            // move the vector's elements.
            if (at == current.end() || trace.objects[at->second].callsign != callsign)
            {
                TracedObject object;
                object.id = id;
                object.callsign = callsign;
                object.title = o.value("title", std::string());
                object.atcModel = o.value("atc_model", std::string());
                object.kind = lf_kindOf(o, callsign);
                trace.objects.push_back(std::move(object));
                at = current.insert_or_assign(id, trace.objects.size() - 1).first;
            }
            trace.objects[at->second].samples.push_back(
                Sample{t, lf_number(o, "lat"), lf_number(o, "lon"), lf_number(o, "alt_ft"),
                       o.value("on_ground", false), lf_number(o, "heading_deg"), o.value("gear_down", false),
                       lf_number(o, "flaps_percent"), lf_number(o, "ground_ft"), lf_number(o, "bank_deg"),
                       lf_firstNumber(o, "throttle_percent")});
        }
    }
    return trace;
}

std::vector<StandPoint> readStands(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw std::runtime_error(fmt::format("{}: no such file", file.string()));
    // The extension is lowered, so ".JSON" reads as JSON; every other extension goes to the XML
    // reader.
    const std::string extension = lf_lower(file.extension().string());
    std::vector<StandPoint> stands = extension == ".json" ? lf_standsOfJson(file) : lf_standsOfXml(file);
    // Throwing here means a caller only ever gets a non-empty list.
    if (stands.empty())
        throw std::runtime_error(fmt::format("{}: no stands in it", file.string()));
    return stands;
}

LogCounts readLog(std::istream& in)
{
    LogCounts counts;
    bool inNoMatchList = false;
    std::string raw;
    while (std::getline(in, raw))
    {
        const std::string line = lf_trimRight(raw);
        // After the "No match found for:" header, each line up to the next blank one counts as one
        // aircraft without a livery.
        if (inNoMatchList)
        {
            if (line.empty())
                inNoMatchList = false;
            else
                ++counts.noLivery;
            continue;
        }
        if (line == "No match found for:")
        {
            inNoMatchList = true;
            continue;
        }
        const std::string_view tail = lf_standLineTail(line);
        // "parks" and "parks over static ..." both mean the aircraft was created on its stand,
        // while "arrived at stand" means it taxied there.
        if (tail == "parks" || tail.rfind("parks over static ", 0) == 0)
            ++counts.parkedOnCreation;
        else if (tail == "arrived at stand")
            ++counts.arrivedAtStand;
        // Skips the 9 characters of "Exiting: "; when several such lines appear, the last one
        // wins.
        if (line.rfind("Exiting: ", 0) == 0)
            counts.exitReason = line.substr(9);
        if (lf_isDownloadLine(line))
            ++counts.downloadLines;
        else if (lf_isError(line))
            counts.errors.push_back(line);
    }
    return counts;
}

std::string summaryText(const Trace& trace, const LogCounts& log)
{
    int live = 0;
    int liveAtEnd = 0;
    int landed = 0;
    int statics = 0;
    int staticsAtEnd = 0;
    for (const TracedObject& object : trace.objects)
    {
        // An object counts as still there when its last sample is no earlier than the last table
        // before the close; user and other programs' aircraft are not counted in any line.
        const bool atEnd = !object.samples.empty() && object.samples.back().tMs >= trace.lastTableMs;
        if (object.kind == ObjectKind::live)
        {
            ++live;
            liveAtEnd += atEnd ? 1 : 0;
            landed += object.landed() ? 1 : 0;
        }
        else if (object.kind == ObjectKind::parkedStatic)
        {
            ++statics;
            staticsAtEnd += atEnd ? 1 : 0;
        }
    }
    std::ostringstream out;
    out << fmt::format("Live aircraft created:  {} ({} still there at the end)\n", live, liveAtEnd);
    out << fmt::format("Landed:                 {}\n", landed);
    out << fmt::format("Parked:                 {} ({} taxied to a stand, {} created on one)\n",
                       log.arrivedAtStand + log.parkedOnCreation, log.arrivedAtStand, log.parkedOnCreation);
    out << fmt::format("Static aircraft placed: {} ({} still there at the end)\n", statics, staticsAtEnd);
    out << fmt::format("Without a livery:       {}\n", log.noLivery);
    out << fmt::format("Errors:                 {} in the log, {} simulator exceptions\n", log.errors.size(),
                       trace.exceptions);
    // With 8 errors the report lists the first 5 and then "... and 3 more".
    constexpr std::size_t kShown = 5;
    for (std::size_t i = 0; i < log.errors.size() && i < kShown; ++i)
        out << "  " << log.errors[i] << '\n';
    if (log.errors.size() > kShown)
        out << fmt::format("  ... and {} more\n", log.errors.size() - kShown);
    if (log.downloadLines > 0)
        out << fmt::format("  (not counted: {} lines about the download service, which the demo has not)\n",
                           log.downloadLines);
    if (!log.exitReason.empty())
        out << fmt::format("Exit reason:            {}\n", log.exitReason);
    return out.str();
}

} // namespace ovr::traceplot
