/*
 * Reads and rewrites the user's list of park airports and keeps it in g_parkAirports.
 * lf_readMyParkAirports parses the text file line by line into a local list. It then appends the
 * airports named by the files in the third-party folder and moves the result into g_parkAirports
 * under g_parkAirportsMutex, so readers never see a half-built list. gf_addParkAirport and
 * gf_recordUserStand go the other way: they copy the first entry under the lock and write it back
 * into the file, sorted and without identical lines. Read and write problems are logged, and the
 * reader reports them through its boolean result.
 */
#include "traffic/park_airport_file.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "core/files.h"
#include "core/log.h"
#include "core/paths.h"
#include "core/status_line.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "core/text_lines.h"

namespace ovr
{

std::vector<ParkAirportEntry> g_parkAirports;

namespace
{

constexpr std::string_view kFileName = "my_park_airports.txt";
constexpr std::size_t kManyAirports = 3000;

// Splits at every comma and keeps empty fields. "ABCD,A12" gives two fields, "ABCD," gives "ABCD"
// and an empty field, and an empty line gives one empty field, so the result always has at least
// one element.
std::vector<std::string_view> lf_splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t comma = line.find(',', start);
        fields.push_back(
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
        {
            return fields;
        }
        start = comma + 1;
    }
}

// IcaoCode rejects text it does not accept by throwing std::invalid_argument; here that becomes no
// code.
std::optional<IcaoCode> lf_codeOf(std::string_view text)
{
    try
    {
        return IcaoCode(text);
    }
    catch (const std::invalid_argument&)
    {
        return std::nullopt;
    }
}

// The file's lines; none when it is missing. Throws when it exists but cannot
// be read.
std::optional<std::vector<std::string>> lf_readFileLines()
{
    std::error_code ec;
    // The error_code form keeps a failing existence check apart from a missing file: only a
    // missing file yields no lines.
    const bool exists = std::filesystem::exists(g_myParkAirportsTxtPath, ec);
    if (ec)
    {
        throw std::filesystem::filesystem_error("exists", g_myParkAirportsTxtPath, ec);
    }
    if (!exists)
    {
        return std::nullopt;
    }
    std::ifstream in(g_myParkAirportsTxtPath, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error(fmt::format("{} cannot be opened", gf_pathToUtf8(g_myParkAirportsTxtPath)));
    }
    std::vector<std::string> lines;
    gf_readLines(in, lines);
    // Only a bad stream counts as a read failure; the end-of-file and fail states left after the
    // last line are expected.
    if (in.bad())
    {
        throw std::runtime_error(fmt::format("{} cannot be read", gf_pathToUtf8(g_myParkAirportsTxtPath)));
    }
    return lines;
}

// Adds entries without a reserved stand, in file-name order, for each regular file whose stem is
// an ICAO code of a known airport not yet in the list. A stem that is not a code makes result
// false, while an unknown airport is skipped silently. A missing folder adds nothing. The
// directory iterator throws on a read error, and the caller catches it.
void lf_addThirdpartyAirports(std::vector<ParkAirportEntry>& list, bool& result)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(g_myThirdpartyPath, ec))
    {
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(g_myThirdpartyPath))
    {
        if (entry.is_regular_file())
        {
            files.push_back(entry.path());
        }
    }
    // Directory order differs between systems; the list must not.
    std::ranges::sort(files);
    for (const auto& file : files)
    {
        const std::string stem = gf_pathToUtf8(file.stem());
        const std::optional<IcaoCode> code = lf_codeOf(stem);
        if (!code)
        {
            gf_logWarning(fmt::format("{}:{} wrong syntax, skipped", "my_thirdparty",
                                      gf_shownText(gf_pathToUtf8(file.filename()))));
            result = false;
            continue;
        }
        if (std::ranges::any_of(list, [&](const ParkAirportEntry& e) { return e.icao == *code; }))
        {
            continue;
        }
        if (const Airport* airport = gf_findAirport(*code))
        {
            list.push_back(ParkAirportEntry{*code, {}, airport->latitude, airport->longitude, 0.0});
        }
    }
}

} // namespace

// result stays true when the file is missing. It turns false on wrong syntax, an unknown airport
// or any exception. A duplicate line is only warned about.
bool lf_readMyParkAirports()
{
    bool result = true;
    std::vector<ParkAirportEntry> list;
    try
    {
        const std::optional<std::vector<std::string>> lines = lf_readFileLines();
        if (!lines)
        {
            gf_log(fmt::format("{} not found", gf_pathToUtf8(g_myParkAirportsTxtPath)));
        }
        else
        {
            std::unordered_set<std::string_view> accepted;
            for (const std::string& line : *lines)
            {
                if (line.empty())
                {
                    continue;
                }
                const std::vector<std::string_view> fields = lf_splitFields(line);
                // A line with three or more fields is wrong syntax, and so is a first field that
                // is not an ICAO code; fields[0] exists because the split never returns an empty
                // vector.
                const std::optional<IcaoCode> code = fields.size() < 3 ? lf_codeOf(fields[0]) : std::nullopt;
                if (!code)
                {
                    gf_logWarning(fmt::format("{}:{} wrong syntax, skipped", kFileName, gf_shownText(line)));
                    result = false;
                    continue;
                }
                // Duplicates are judged by the first field's text, so the first occurrence and its
                // stand are kept.
                if (accepted.contains(fields[0]))
                {
                    gf_logWarning(fmt::format("{}:{} double, skipped", kFileName, gf_shownText(fields[0])));
                    continue;
                }
                const Airport* airport = gf_findAirport(*code);
                if (airport == nullptr)
                {
                    gf_setStatus(fmt::format("airport {} is unknown", code->text()), true);
                    result = false;
                    continue;
                }
                accepted.insert(fields[0]);
                list.push_back(ParkAirportEntry{*code,
                                                fields.size() > 1 ? std::string(fields[1]) : std::string(),
                                                airport->latitude, airport->longitude, 0.0});
            }
            if (!list.empty())
            {
                gf_log(fmt::format("\n{:5} park airport{} read from '{}'", list.size(),
                                   list.size() == 1 ? "" : "s", kFileName));
            }
            if (list.size() > kManyAirports)
            {
                gf_setStatus(
                    fmt::format("Warning: There are a lot of airports ({}), that will cost Vora much cpu "
                                "time and may cause stutters",
                                list.size()),
                    true);
            }
        }
        // Third-party airports follow the file's entries, and they are added even when the file is
        // missing.
        lf_addThirdpartyAirports(list, result);
    }
    catch (const std::exception& e)
    {
        gf_logWarning(fmt::format("{}: {}", "lf_readMyParkAirports", e.what()));
        result = false;
    }
    // The entries gathered so far replace the list even after an exception. The list is built
    // locally, so the lock is held only for the move.
    const std::scoped_lock lock(g_parkAirportsMutex);
    g_parkAirports = std::move(list);
    return result;
}

void gf_addParkAirport()
{
    // Copies of the first entry are taken under the lock; the file work below runs without it.
    std::string line;
    std::string code;
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        if (g_parkAirports.empty())
        {
            return;
        }
        const ParkAirportEntry& first = g_parkAirports.front();
        code = first.icao.text();
        line = first.reservedStand.empty() ? code : fmt::format("{},{}", code, first.reservedStand);
    }
    std::vector<std::string> lines;
    std::string logLine;
    try
    {
        std::optional<std::vector<std::string>> existing = lf_readFileLines();
        if (!existing)
        {
            lines.push_back(line);
            logLine = fmt::format("{} created with {}", kFileName, line);
        }
        else
        {
            lines = std::move(*existing);
            // Matches on the code field only, so an existing line with another stand is replaced
            // in place; the split always yields a front element, even for an empty line.
            const auto it = std::ranges::find_if(lines, [&](const std::string& l)
                                                 { return lf_splitFields(l).front() == code; });
            if (it != lines.end())
            {
                *it = line;
                logLine = fmt::format("{}:{} updated stand", kFileName, line);
            }
            else
            {
                lines.push_back(line);
                logLine = fmt::format("{}:{} new entry", kFileName, line);
            }
        }
    }
    catch (const std::exception& e)
    {
        // A file that exists but cannot be read keeps what the user wrote.
        gf_logWarning(fmt::format("{}: {}, not changed", "gf_addParkAirport", e.what()));
        return;
    }
    // Sorting puts identical lines side by side, which is what lets unique drop them.
    std::ranges::sort(lines);
    // std::unique, not the ranges one: clang 14 cannot compile the latter
    // against g++ 12's library.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    const bool written = gf_replaceFile(g_myParkAirportsTxtPath,
                                        [&](std::ostream& out)
                                        {
                                            for (const std::string& l : lines)
                                            {
                                                out << l << '\n';
                                            }
                                            return true;
                                        });
    // The log line is written only after the file was replaced.
    if (!written)
    {
        gf_logWarning(fmt::format("{} could not be written", gf_pathToUtf8(g_myParkAirportsTxtPath)));
        return;
    }
    gf_log(logLine);
}

void gf_recordUserStand(const std::string& standName)
{
    {
        const std::scoped_lock lock(g_parkAirportsMutex);
        if (g_parkAirports.empty())
        {
            return;
        }
        ParkAirportEntry& first = g_parkAirports.front();
        // Only the entry of the current park airport takes the stand, and an unchanged stand
        // writes nothing. The lock is released before gf_addParkAirport, which takes it again.
        if (first.icao != g_parkAirport.icao || first.reservedStand == standName)
        {
            return;
        }
        first.reservedStand = standName;
    }
    gf_addParkAirport();
}

} // namespace ovr
