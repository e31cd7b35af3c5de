/*
 * Reads a log of JSON lines into one record per aircraft key, in the order each key first appears.
 * A line counts only if it parses as an object with a string key and numeric data_time, lat and
 * lon; it then adds one position to its key's aircraft, and any non-empty callsign, registration,
 * category or type on it overwrites the earlier one. Once all lines are read, each aircraft's
 * positions are sorted by data time and repeats of a data time are dropped, keeping the one read
 * first.
 */
#include "feed_positions.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/qnh_correction.h"

namespace ovr::traceplot
{

namespace
{

// ICAO designators of helicopters that fly in Europe, for a feed that sends
// them with another emitter category or none.
constexpr std::array<std::string_view, 40> kHelicopterTypes{
    "A109", "A119", "A129", "A139", "A149", "A169", "A189", "ALO3", "AS32", "AS50",
    "AS55", "AS65", "B06",  "B06T", "B105", "B212", "B407", "B412", "B429", "B430",
    "BK17", "EC20", "EC25", "EC30", "EC35", "EC45", "EC55", "EC75", "EH10", "H160",
    "H47",  "H60",  "MI8",  "NH90", "R22",  "R44",  "R66",  "S76",  "S92",  "UH1"};

} // namespace

// A7 is enough on its own; otherwise the type must equal a listed designator exactly, so "R44"
// matches but "r44" or an empty type does not.
bool FeedAircraft::rotorcraft() const
{
    return category == "A7" ||
           std::find(kHelicopterTypes.begin(), kHelicopterTypes.end(), type) != kHelicopterTypes.end();
}

std::vector<FeedAircraft> readFeedPositions(std::istream& in)
{
    std::vector<FeedAircraft> aircraft;
    // Maps each key to its index in aircraft; indices rather than pointers, because push_back may
    // move the vector's elements.
    std::map<std::string, std::size_t> byKey;
    std::string line;
    while (std::getline(in, line))
    {
        // With exceptions off, a line that is not JSON yields a discarded value instead of
        // throwing, so it is skipped like any other non-position line.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("key") || !j.at("key").is_string())
            continue;
        // Yields the field only when it is present and numeric: a quoted "51.5" counts as missing.
        const auto number = [&j](const char* name) -> const nlohmann::json*
        {
            const auto it = j.find(name);
            return it != j.end() && it->is_number() ? &*it : nullptr;
        };
        const nlohmann::json* dataTime = number("data_time");
        const nlohmann::json* lat = number("lat");
        const nlohmann::json* lon = number("lon");
        if (dataTime == nullptr || lat == nullptr || lon == nullptr)
            continue;
        const std::string key = j.at("key").get<std::string>();
        auto at = byKey.find(key);
        if (at == byKey.end())
        {
            // A new key starts with empty identity fields and no positions; the next line records
            // its index.
            aircraft.push_back(FeedAircraft{key, {}, {}, {}, {}, {}});
            at = byKey.emplace(key, aircraft.size() - 1).first;
        }
        FeedAircraft& a = aircraft[at->second];
        // A missing, non-string or empty value leaves the earlier one in place, so the latest
        // non-empty value wins.
        if (const auto it = j.find("callsign"); it != j.end() && it->is_string() && !it->get<std::string>().empty())
            a.callsign = it->get<std::string>();
        if (const auto it = j.find("registration");
            it != j.end() && it->is_string() && !it->get<std::string>().empty())
            a.registration = it->get<std::string>();
        if (const auto it = j.find("category"); it != j.end() && it->is_string() && !it->get<std::string>().empty())
            a.category = it->get<std::string>();
        if (const auto it = j.find("type");
            it != j.end() && it->is_string() && !it->get<std::string>().empty())
            a.type = it->get<std::string>();
        const nlohmann::json* alt = number("alt_ft");
        const nlohmann::json* pressureAlt = number("pressure_alt_ft");
        const nlohmann::json* qnh = number("qnh_hpa");
        const auto onGround = j.find("on_ground");
        // Without a numeric alt_ft the true altitude is 0.
        const double trueAlt = alt != nullptr ? alt->get<double>() : 0.0;
        const auto optional = [&number](const char* name) -> std::optional<double>
        {
            const nlohmann::json* v = number(name);
            return v != nullptr ? std::optional<double>(v->get<double>()) : std::nullopt;
        };
        // on_ground is true only for a JSON true, not for "true" or 1; the shown altitude is
        // corrected only when both pressure_alt_ft and qnh_hpa are numbers; a missing sent gives
        // 0.
        a.positions.push_back(FeedPosition{
            dataTime->get<double>(), lat->get<double>(), lon->get<double>(), trueAlt,
            onGround != j.end() && onGround->is_boolean() && onGround->get<bool>(),
            pressureAlt != nullptr && qnh != nullptr
                ? gf_qnhCorrectedFt(pressureAlt->get<double>(), qnh->get<double>())
                : trueAlt,
            optional("track"), optional("gs_kt"), optional("heading"), optional("sent").value_or(0.0)});
    }
    // The same report comes again in later replies: the first keeps when it
    // was first sent.
    for (FeedAircraft& a : aircraft)
    {
        // std::unique drops only neighbouring equals, so the sort comes first; being stable, it
        // keeps read order among equal times, e.g. 10(a), 12, 10(b) sorts to 10(a), 10(b), 12 and
        // leaves 10(a), 12.
        std::stable_sort(a.positions.begin(), a.positions.end(),
                         [](const FeedPosition& x, const FeedPosition& y) { return x.dataTime < y.dataTime; });
        a.positions.erase(std::unique(a.positions.begin(), a.positions.end(),
                                      [](const FeedPosition& x, const FeedPosition& y)
                                      { return x.dataTime == y.dataTime; }),
                          a.positions.end());
    }
    return aircraft;
}

} // namespace ovr::traceplot
