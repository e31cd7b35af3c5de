/*
 * Reads aircraft.cfg files and turns each [fltsim.N] section into a LiveryData holding a title, a
 * registration, an airline/model key and the folder number. A reader gets the file's bytes,
 * decodes them into lines, checks the section numbers, finds the model, and then hands each
 * section to a section processor. For ordinary packages the model comes from icao_type_designator
 * or the base container. For IVAO packages the model comes from the folder path, the airline from
 * the title, and the texture folder must exist. Titles are claimed globally through gf_takeTitle,
 * problems go to the lf_add* report lists, and each reader call decrements g_runningScanTasks
 * exactly once.
 */
#include "scanners/aircraft_cfg.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <optional>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "core/code_pool.h"
#include "core/encoding.h"
#include "core/files.h"
#include "core/log.h"
#include "core/text.h"
#include "core/text_convert.h"
#include "core/text_lines.h"
#include "liveries/dont_use_titles.h"
#include "liveries/model_database.h"
#include "liveries/model_lookups.h"
#include "liveries/registration_lookup.h"
#include "scanners/cfg_keys.h"
#include "scanners/package_scans.h"
#include "scanners/scan_lists.h"

namespace ovr
{

namespace fs = std::filesystem;

namespace
{

// Every reader ends its worker's count once, whichever way it leaves.
class RunningTaskEnd
{
  public:
    // Only the decrement lives here. Each reader makes one before its try block, so the destructor
    // runs on a normal return and also when an exception is rethrown.
    RunningTaskEnd() = default;
    ~RunningTaskEnd() { g_runningScanTasks.fetch_sub(1); }
    RunningTaskEnd(const RunningTaskEnd&) = delete;
    RunningTaskEnd& operator=(const RunningTaskEnd&) = delete;
};

bool lf_isComment(const std::string& line)
{
    // A comment is a line that starts with "//". A single "/" is too short to count.
    return line.size() >= 2 && line.starts_with("//");
}

// Trailing empty and comment lines go; a last line of one character stays.
void lf_trimSectionEnd(std::vector<std::string>& section)
{
    // Only the tail is trimmed: blank lines and comment lines between keys stay in the section.
    while (!section.empty() && (section.back().empty() || lf_isComment(section.back())))
        section.pop_back();
}

bool lf_isDontUseTitle(const std::string& title)
{
    // The match is exact and case-sensitive, a linear search of g_dontUseTitles.
    return std::find(g_dontUseTitles.begin(), g_dontUseTitles.end(), title) != g_dontUseTitles.end();
}

// The registration of an atc_id value: one item is the registration, several
// give none; nullopt when the value is invalid.
std::optional<std::string> lf_registrationOf(std::string_view value)
{
    // For example, "N123AB" gives "N123AB" and "N1,N2" gives "". "N1,,N2", an item longer than 12
    // characters, an item with '*' or an item equal to g_blank gives nullopt. Callers then treat
    // "" as no registration.
    const std::vector<std::string> items = lf_splitComma(value);
    if (items.empty())
        return std::nullopt;
    for (const std::string& item : items)
        if (item.empty() || item == g_blank || item.size() > 12 || gf_contains(item, "*"))
            return std::nullopt;
    if (items.size() == 1)
        return items.front();
    return std::string();
}

// A file that could not be read is reported, unless `quietWhenMissing` and it
// does not exist (any more).
bool lf_decodeLines(const fs::path& file, const CfgFileBytes& bytes, std::vector<std::string>& lines,
                    bool warnOnOpen, bool quietWhenMissing)
{
    lines.reserve(kCfgLinesReserved);
    // Bytes that were never read take the same path as a file with no detectable encoding.
    const DetectedLines read = bytes.read ? gf_decodeDetectedLines(bytes.bytes, file, lines)
                                          : DetectedLines{kEncodingNotOpened, false};
    if (read.code == kEncodingNotOpened)
    {
        std::error_code ec;
        // An error while asking for the status also counts as missing. With quietWhenMissing, a
        // file that vanished after being listed is skipped without a log line.
        if (quietWhenMissing && (!fs::exists(fs::status(file, ec)) || ec))
            return false;
        const std::string text = fmt::format("! No text encoding detected for {}", gf_pathToUtf8(file));
        // warnOnOpen chooses between a warning and a plain log line. Either way the file yields no
        // lines.
        if (warnOnOpen)
            gf_logWarning(text);
        else
            gf_log(text);
        return false;
    }
    if (!read.decoded)
    {
        gf_log(fmt::format("! Failed reading {}", gf_pathToUtf8(file)));
        return false;
    }
    return true;
}

// The database key of a registration, when it names an airline.
std::optional<FlightKey> lf_usableDbaseKey(const std::string& registration)
{
    if (registration.empty())
        return std::nullopt;
    // The lookup is skipped for an empty registration. A key whose airline is 0 counts as no key,
    // so callers fall back to the section's own airline and model.
    std::optional<FlightKey> key = gf_findRegistrationKey(registration);
    if (!key || key->airline == 0)
        return std::nullopt;
    return key;
}

bool lf_isWordChar(char c)
{
    // isalnum needs an unsigned char value; a byte above 127 stored in a plain char would be
    // negative.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_';
}

bool lf_equalsBlind(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // ASCII-only case folding through gf_lowerAscii. Strings of different lengths never match.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (gf_lowerAscii(a[i]) != gf_lowerAscii(b[i]))
            return false;
    return true;
}

// The airline code of an IVAO title: the model, "W" in a marked folder,
// blanks, then three word characters (case-blind); nullopt when the title
// does not read so.
std::optional<std::string> lf_ivaoTitleAirline(std::string_view title, std::string_view prefix)
{
    // Example: title "b738w AAL Boeing" with prefix "B738W" matches case-blind, blanks are
    // skipped, and it yields "AAL". "B738WAAL" also yields "AAL" because blanks are optional.
    // "B738W A-L" gives nullopt because '-' is not a word character.
    if (title.size() < prefix.size() || !lf_equalsBlind(title.substr(0, prefix.size()), prefix))
        return std::nullopt;
    std::size_t at = prefix.size();
    while (at < title.size() && (title[at] == ' ' || title[at] == '\t' || title[at] == '\v' ||
                                 title[at] == '\f' || title[at] == '\r' || title[at] == '\n'))
        ++at;
    // Fewer than three characters after the blanks cannot hold a code. This also guards the loop
    // below against reading past the end.
    if (title.size() - at < 3)
        return std::nullopt;
    for (std::size_t i = at; i < at + 3; ++i)
        if (!lf_isWordChar(title[i]))
            return std::nullopt;
    // A CR or LF anywhere after the code rejects the whole title.
    for (std::size_t i = at + 3; i < title.size(); ++i)
        if (title[i] == '\n' || title[i] == '\r')
            return std::nullopt;
    return std::string(title.substr(at, 3));
}

// Hands each [fltsim.N] section of the lines to `take`: its header and the
// lines after it up to the next section header, blank lines kept. A '['
// before `headerColumn` marks the next header. The lines are moved into the
// sections, not copied: the file needs them no more.
template <class Take>
void lf_forEachFltsimSection(std::vector<std::string>& lines, std::size_t headerColumn, Take take)
{
    // Lines before the first [fltsim.N] header are never collected. Lines are moved into
    // `section`, so `lines` holds moved-from strings afterwards.
    std::vector<std::string> section;
    section.reserve(kSectionLinesReserved);
    bool inSection = false;
    auto process = [&]
    {
        if (section.empty())
            return;
        take(section);
        section.clear();
    };
    for (std::string& line : lines)
    {
        // The header test comes first, so a [fltsim.N] header is never mistaken for the end marker
        // below.
        if (!lf_fltsimNumber(line).empty())
        {
            process();
            inSection = true;
            section.push_back(std::move(line));
        }
        else if (line.empty())
        {
            // Blank lines count only inside a section. lf_trimSectionEnd later drops the trailing
            // ones.
            if (inSection)
                section.push_back(std::move(line));
        }
        else if (line.find('[') < headerColumn)
        {
            // After a non-fltsim header, every line is skipped until the next [fltsim.N] header.
            process();
            inSection = false;
        }
        else if (inSection)
        {
            section.push_back(std::move(line));
        }
    }
    // The last section has no following header, so it is flushed here.
    process();
}

} // namespace

LiveryData gf_makeLivery(std::uint32_t folderNumber, const FlightKey& key, const std::string& title,
                         const std::string& registration)
{
    // The title is claimed first. An empty LiveryData, recognisable by its empty title, means the
    // title was already taken.
    if (!gf_takeTitle(title))
        return {};
    LiveryData livery;
    livery.title = title;
    livery.registration = registration;
    livery.key = key;
    // Only the low 16 bits are kept: folder 70000 becomes 70000 & 0xFFFF = 4464.
    livery.folder = static_cast<std::int16_t>(folderNumber & 0xFFFFU);
    return livery;
}

std::string gf_typeCodeRule(const std::string& code, const fs::path& file)
{
    // A known code is kept as is. A fixable one is logged and replaced. Otherwise the code is
    // reported and "" is returned, which makes callers skip the file.
    if (gf_isKnownModel(code))
        return code;
    if (std::optional<std::string> fixed = gf_fixedModelName(code))
    {
        lf_addFix(fmt::format("Model fix: {} found in {} changed into {}", code, gf_narrow(file), *fixed));
        return *fixed;
    }
    lf_addInvalidModel(code, file);
    return {};
}

bool lf_checkFltsimSections(const std::vector<std::string>& lines, const fs::path& file)
{
    bool anyHeader = false;
    bool outOfRange = false;
    for (const std::string& line : lines)
    {
        const std::string number = lf_fltsimNumber(line);
        if (number.empty())
            continue;
        long long value = 0;
        // An unreadable number rejects the file at once with a warning, without reading the
        // remaining headers.
        if (!gf_readSectionNumber(number, value))
        {
            gf_logWarning(fmt::format("fltsim num {} incorrect", number));
            return false;
        }
        anyHeader = true;
        if (value < 0 || value > kMaxFltsimNumber)
            outOfRange = true;
    }
    // A file with no [fltsim.N] header is recorded and still accepted; splitting it later yields
    // no liveries.
    if (!anyHeader)
    {
        gf_addCfgWithoutFltsim(file);
        return true;
    }
    // An out-of-range number is reported only after every header has been checked. One such header
    // rejects the whole file.
    if (outOfRange)
    {
        lf_addInvalidCfgFile(gf_narrow(file) + " contains a [fltsim.x] section with a number < 0 or > " +
                             "10000");
        return false;
    }
    return true;
}

std::string lf_modelOfFile(const fs::path& file, const std::vector<std::string>& lines)
{
    // The first icao_type_designator line decides the model, even if gf_typeCodeRule rejects it.
    // The base container is tried only when no such line exists.
    for (const std::string& line : lines)
    {
        const std::string code = lf_readTypeDesignator(line);
        if (!code.empty())
            return gf_typeCodeRule(code, file);
    }
    return lf_modelFromBaseContainer(file, lines);
}

std::string lf_modelFromBaseContainer(const fs::path& file, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
    {
        const std::string type = lf_readBaseContainer(line);
        if (!type.empty())
            return gf_typeCodeRule(type, file);
    }
    const std::string narrow = gf_narrow(file);
    // For paths containing either of these two names, a missing type line gives "" without a
    // report.
    if (gf_contains(narrow, "pmdg-aircraft-7") || gf_contains(narrow, "fnx-aircraft-3"))
        return {};
    lf_addInvalidCfgFile("Line icao_type_designator= is missing in [General] section of " + narrow);
    return {};
}

namespace
{

// The bytes read before (`given`), or the file's read now into `bytes`.
CfgFileBytes lf_bytesOf(const fs::path& file, const CfgFileBytes* given, std::string& bytes)
{
    // Bytes that were already read are used as given. Otherwise the file is appended to the
    // caller's buffer, which lives through the decode that follows.
    if (given)
        return *given;
    const bool read = gf_appendFileBytes(file, bytes);
    return CfgFileBytes{bytes, read};
}

} // namespace

std::list<LiveryData> lf_searchLiveriesinFile(std::uint32_t folderNumber, const fs::path& file,
                                              const CfgFileBytes* given)
{
    // This is declared outside the try block, so the task count is decremented on every exit,
    // including a rethrow.
    RunningTaskEnd end;
    try
    {
        // Whether the file is there is asked only when it cannot be read,
        // not of every file: one system call less per file.
        std::vector<std::string> lines;
        std::string bytes;
        // Here warnOnOpen is false and quietWhenMissing is true: an undecodable file is only
        // logged, and a vanished file is skipped silently.
        if (!lf_decodeLines(file, lf_bytesOf(file, given, bytes), lines, false, true))
            return {};
        const fs::path folder = file.parent_path();
        if (!lf_checkFltsimSections(lines, file))
            return {};
        const std::string model = lf_modelOfFile(file, lines);
        if (model.empty())
            return {};
        // `lines` is consumed: the section splitter moves its strings into sections.
        return lf_splitFltsimSections(folderNumber, lines, model, file, folder);
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("! Exception in lf_searchLiveriesinFile {}: {}", gf_pathToUtf8(file), e.what()));
        throw;
    }
}

std::list<LiveryData> lf_splitFltsimSections(std::uint32_t folderNumber, std::vector<std::string>& lines,
                                             const std::string& model, const fs::path& file,
                                             const fs::path& folder)
{
    std::list<LiveryData> liveries;
    auto take = [&](std::vector<std::string>& section)
    { liveries.splice(liveries.end(), lf_procesFltSimSection(folderNumber, section, model, file, folder)); };
    // A '[' among the first six columns starts the next section.
    lf_forEachFltsimSection(lines, 6, take);
    return liveries;
}

std::list<LiveryData> lf_procesFltSimSection(std::uint32_t folderNumber, std::vector<std::string>& section,
                                             const std::string& model, const fs::path& file,
                                             const fs::path& folder)
{
    try
    {
        // The folder's and the file's texts only for a section that is
        // reported. The header is a copy: trimming the section's end can
        // remove its first line too.
        const auto F = [&folder] { return gf_narrow(folder); };
        const auto P = [&file] { return gf_narrow(file); };
        const std::string H = section.empty() ? std::string() : section.front();
        lf_trimSectionEnd(section);

        std::string title;
        std::string airline;
        std::string parking;
        std::string registration;
        bool dropped = false;
        std::string value;
        // Each key is read once per section. A second title, icao_airline, atc_parking_types or
        // atc_id drops the section. A line that merely contains "icao_airline" after the airline
        // was found also counts as a second key.
        for (const std::string& line : section)
        {
            if (title.empty() && lf_readTitle(line, value))
            {
                title = gf_trim(value);
                // Titles containing either of these two names drop the section without a report.
                if (gf_contains(title, "FenixA320") || gf_contains(title, "PMDG 737"))
                {
                    dropped = true;
                    break;
                }
            }
            else if (!title.empty() && lf_readTitle(line, value))
            {
                lf_addIncompleteSection(fmt::format("{} {} has more than one title key", F(), H));
                dropped = true;
                break;
            }
            else if (!airline.empty() && gf_contains(line, "icao_airline"))
            {
                lf_addIncompleteSection(fmt::format("{} {} has more than one icao_airline key", F(), H));
                dropped = true;
                break;
            }
            else if (airline.empty() && lf_readIcaoAirline(line, value))
            {
                std::string code = value;
                gf_normaliseCommaList(code);
                // A fourth letter X or C is cut off: "AALX" becomes "AAL". An unknown code is
                // reported, and the airline then stays empty.
                if (code.size() == 4 && (code[3] == 'X' || code[3] == 'C'))
                    code.resize(3);
                if (!code.empty() && gf_isKnownAirline(code))
                {
                    airline = code;
                }
                else if (code == "RFO")
                {
                    dropped = true;
                    break;
                }
                else
                {
                    lf_addInvalidAirline(code, file, H);
                    airline.clear();
                }
            }
            else if (parking.empty() && lf_readParkingTypes(line, value))
            {
                std::string types = value;
                gf_normaliseCommaList(types);
                // The value is upper-cased so that the CARGO/GATE test below does not depend on
                // case.
                parking = gf_upper(types);
            }
            else if (!parking.empty() && lf_hasParkingTypesKey(line))
            {
                lf_addIncompleteSection(fmt::format("{} {} has more than one atc_parking_types key", F(), H));
                dropped = true;
                break;
            }
            else if (!registration.empty() && lf_hasAtcIdKey(line))
            {
                lf_addIncompleteSection(fmt::format("{}, {}, has more than one atc_id key", F(), H));
                dropped = true;
                break;
            }
            else if (registration.empty() && lf_readAtcId(line, value))
            {
                // Anything after the first ';' is cut off first: "N123AB;x" becomes "N123AB".
                std::string cut = value.substr(0, value.find(';'));
                std::optional<std::string> found = lf_registrationOf(cut);
                if (!found)
                {
                    lf_addIncompleteSection(fmt::format("invalid atc_id={} in: {}", cut, title));
                    registration.clear();
                }
                else
                {
                    registration = std::move(*found);
                }
            }
        }

        // This is reported before the drop checks and before the PVT fallback. A section that is
        // dropped or given "PVT" below is still listed here.
        if (airline.empty())
            lf_addIncompleteSection(
                fmt::format("{} {} icao_airline is missing, or it has invalid info ", P(), H));
        if (dropped)
            return {};
        if (title.empty())
        {
            lf_addIncompleteSection(fmt::format("{} {} misses title", F(), H));
            return {};
        }
        if (gf_contains(title, "Fictional"))
            return {};
        // A "-STUB" title takes g_unknownAirline, which then also clears the registration.
        if (title.ends_with("-STUB"))
            airline = g_unknownAirline;
        if (lf_isDontUseTitle(title))
            return {};
        if (airline == g_unknownAirline)
            registration.clear();
        // A registration that maps to an airline in the database replaces the section's own
        // airline and model wholesale.
        std::optional<FlightKey> dbaseKey = lf_usableDbaseKey(registration);
        // Without an airline, a heavy model is dropped unless its registration is in the database.
        // A lighter model becomes "PVT". When it also has no registration, one is looked up by
        // title.
        if (airline.empty())
        {
            const bool heavy = gf_categoryOfModelName(model) == AircraftCategory::heavy;
            if (!registration.empty())
            {
                if (!dbaseKey)
                {
                    if (heavy)
                    {
                        lf_addIncompleteSection(
                            fmt::format("'{}' '{}' has no airline and regcode not in dbase", F(), H));
                        return {};
                    }
                    airline = "PVT";
                }
            }
            else
            {
                if (heavy)
                {
                    lf_addIncompleteSection(
                        fmt::format("'{}' '{}' has no airline and no regcode info", F(), H));
                    return {};
                }
                airline = "PVT";
                registration = gf_findDbaseRecord(title).value_or(std::string());
                dbaseKey = lf_usableDbaseKey(registration);
            }
        }
        // A model counts as cargo only when CARGO appears without GATE: "CARGO" is cargo,
        // "GATE,CARGO" is not.
        const bool cargo = gf_contains(parking, "CARGO") && !gf_contains(parking, "GATE");
        FlightKey key;
        if (dbaseKey)
        {
            key = *dbaseKey;
        }
        else
        {
            key.airline = gf_airlineId(airline);
            key.model = gf_modelId(model);
            key.cargo = cargo ? 1 : 0;
        }
        // The title is claimed only after every earlier check has passed, so dropped sections
        // never take a title.
        if (!gf_takeTitle(title))
        {
            lf_addIncompleteSection(fmt::format("{} {} title '{}' already exists", F(), H, title));
            return {};
        }
        if (key.airline == 0 || key.model == 0)
        {
            // Only a database key without type gets here; the title stays taken.
            lf_addIncompleteSection(fmt::format("{} {} title '{}' has no airline or model", F(), H, title));
            return {};
        }
        std::list<LiveryData> result;
        LiveryData& livery = result.emplace_back();
        livery.title = std::move(title);
        livery.registration = std::move(registration);
        livery.key = key;
        livery.folder = static_cast<std::int16_t>(folderNumber & 0xFFFFU);
        return result;
    }
    catch (const std::exception& e)
    {
        gf_log(fmt::format("Exception in lf_procesFltSimSection: {}, file: {}", e.what(), gf_narrow(file)));
        throw;
    }
}

// ---- IVAO packages ----

namespace
{

// The model folders whose titles write "W" after the model code.
constexpr std::array<std::string_view, 5> kMarkedFolders{"IVAO_B738WLfa", "IVAO_B739WLfa", "IVAO_A320wCFM",
                                                         "IVAO_A320wIAE", "IVAO_A319fIAEw"};

// The name after "IVAO_" of
// "<something>\<package>\SimObjects\Airplanes\IVAO_<word>\aircraft.cfg"
// (case-blind, '.' of aircraft.cfg any character).
std::optional<std::string> lf_ivaoFolderWord(const std::string& text, std::string_view package)
{
    // The path is split on backslashes.
    // "C:\pkgs\IVAO_MTL\SimObjects\Airplanes\IVAO_B738WLfa\aircraft.cfg" gives 7 parts and the
    // word "B738WLfa".
    std::vector<std::string_view> parts;
    std::string_view rest(text);
    for (std::size_t cut = rest.find('\\'); cut != std::string_view::npos; cut = rest.find('\\'))
    {
        parts.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    parts.push_back(rest);
    if (parts.size() < 6)
        return std::nullopt;
    const std::size_t n = parts.size();
    const std::string_view last = parts[n - 1];
    // The last part must be 12 characters, "aircraft" plus any one character plus "cfg", compared
    // case-blind.
    if (last.size() != 12 || !lf_equalsBlind(last.substr(0, 8), "aircraft") ||
        !lf_equalsBlind(last.substr(9), "cfg") || last[8] == '\n' || last[8] == '\r')
        return std::nullopt;
    const std::string_view modelFolder = parts[n - 2];
    if (modelFolder.size() < 6 || !lf_equalsBlind(modelFolder.substr(0, 5), "ivao_"))
        return std::nullopt;
    const std::string_view word = modelFolder.substr(5);
    if (!std::all_of(word.begin(), word.end(), lf_isWordChar))
        return std::nullopt;
    if (!lf_equalsBlind(parts[n - 3], "airplanes") || !lf_equalsBlind(parts[n - 4], "simobjects") ||
        !lf_equalsBlind(parts[n - 5], package))
        return std::nullopt;
    // At least one character before the package's backslash, none a line end.
    const std::size_t prefixLength =
        text.size() - (parts[n - 5].size() + parts[n - 4].size() + parts[n - 3].size() + parts[n - 2].size() +
                       parts[n - 1].size() + 5);
    if (prefixLength < 1)
        return std::nullopt;
    if (text.find_first_of("\r\n") != std::string::npos)
        return std::nullopt;
    return std::string(word);
}

} // namespace

std::string lf_ivaoModelFromPath(const fs::path& file)
{
    std::string text = gf_narrow(file);
    // Forward slashes become backslashes, so both separators are accepted by the path matcher.
    std::replace(text.begin(), text.end(), '/', '\\');
    std::optional<std::string> word = lf_ivaoFolderWord(text, "IVAO_MTL");
    if (!word)
        word = lf_ivaoFolderWord(text, "ivao_x-csl");
    if (!word)
    {
        // A path outside both layouts is reported with a blank code, and the file is then skipped.
        lf_addInvalidModel("  ", file);
        return {};
    }
    // The first four characters of the folder word are the type code: "B738WLfa" gives "B738".
    return gf_typeCodeRule(word->substr(0, 4), file);
}

std::list<LiveryData> lf_searchLiveriesinIVAOFile(std::uint32_t folderNumber, const fs::path& file,
                                                  const CfgFileBytes* given)
{
    RunningTaskEnd end;
    try
    {
        // The model is checked from the path first, so a file outside the IVAO layout is never
        // read. Here an undecodable file gives a warning, and a missing file is not silent.
        const std::string model = lf_ivaoModelFromPath(file);
        if (model.empty())
            return {};
        const fs::path folder = file.parent_path();
        std::vector<std::string> lines;
        std::string bytes;
        if (!lf_decodeLines(file, lf_bytesOf(file, given, bytes), lines, true, false))
            return {};
        if (!lf_checkFltsimSections(lines, file))
            return {};
        return lf_splitIVAOSections(folderNumber, lines, model, file, folder);
    }
    catch (const std::exception& e)
    {
        gf_log(
            fmt::format("! Exception in lf_searchLiveriesinIVAOFile {}: {}", gf_pathToUtf8(file), e.what()));
        throw;
    }
    catch (...)
    {
        gf_log(fmt::format("! Unknown exception in lf_searchLiveriesinIVAOFile {}", gf_pathToUtf8(file)));
        throw;
    }
}

std::list<LiveryData> lf_splitIVAOSections(std::uint32_t folderNumber, std::vector<std::string>& lines,
                                           const std::string& model, const fs::path& file,
                                           const fs::path& folder)
{
    std::list<LiveryData> liveries;
    auto take = [&](std::vector<std::string>& section)
    {
        LiveryData livery = lf_procesIVAOFltSimSection(folderNumber, section, model, file, folder);
        // A failing section returns a default LiveryData. It is kept here only when both key ids
        // are nonzero.
        if (livery.key.airline != 0 && livery.key.model != 0)
            liveries.push_back(std::move(livery));
    };
    // A '[' anywhere in a line starts the next section.
    lf_forEachFltsimSection(lines, std::string::npos, take);
    return liveries;
}

namespace
{

// gf_windowsFolder, with the status of the folder it found when it asked the
// system for that already.
fs::path lf_windowsFolder(const fs::path& path, std::optional<fs::file_status>& found)
{
    std::string name = path.filename().string();
    // Trailing dots and spaces are dropped, as Windows ignores them: "texture.AAL " becomes
    // "texture.AAL".
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    // A name made only of dots and spaces leaves the path unchanged.
    if (name.empty())
        return path;
    const fs::path parent = path.parent_path();
    fs::path stripped = parent / name;
    std::error_code ec;
    const fs::file_status status = fs::status(stripped, ec);
    // Only an exact hit records its status in `found`. A case-blind match leaves it empty.
    if (!ec && fs::exists(status))
    {
        found = status;
        return stripped;
    }
    ec.clear();
    // An empty parent means the current directory. A listing error ends the scan, and the stripped
    // path is returned.
    fs::directory_iterator it(parent.empty() ? fs::path(".") : parent, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        if (lf_equalsBlind(it->path().filename().string(), name))
            return parent / it->path().filename();
    return stripped;
}

} // namespace

fs::path gf_windowsFolder(const fs::path& path)
{
    std::optional<fs::file_status> found;
    return lf_windowsFolder(path, found);
}

LiveryData lf_procesIVAOFltSimSection(std::uint32_t folderNumber, std::vector<std::string>& section,
                                      const std::string& model, const fs::path& file, const fs::path& folder)
{
    const std::string F = gf_narrow(folder);
    const std::string H = section.empty() ? std::string() : section.front();
    // The folder text decides whether titles in this folder carry the "W" after the model code.
    const bool marked = std::any_of(kMarkedFolders.begin(), kMarkedFolders.end(),
                                    [&](std::string_view name) { return gf_contains(F, name); });
    lf_trimSectionEnd(section);

    std::string title;
    std::string parking;
    std::string registration;
    std::string texture;
    std::string value;
    for (const std::string& line : section)
    {
        if (title.empty() && lf_readTitle(line, value))
        {
            title = gf_trim(value);
            // The change is logged only when trimming altered the title.
            if (title != value)
                gf_log(fmt::format("removed spaces around title '{}' --> '{}'", value, title));
        }
        else if (!title.empty() && lf_readTitle(line, value))
        {
            lf_addIncompleteSection(F + " " + H + " has more than one title key");
            return {};
        }
        else if (parking.empty() && lf_readParkingTypes(line, value))
        {
            std::string types = value;
            gf_normaliseCommaList(types);
            parking = gf_upper(types);
        }
        else if (!parking.empty() && lf_hasParkingTypesKey(line))
        {
            lf_addIncompleteSection(F + " " + H + " has more than one atc_parking_types key");
            return {};
        }
        else if (registration.empty() && lf_readAtcId(line, value))
        {
            // Unlike the ordinary reader, the whole atc_id value is checked here, with no cut at
            // ';'.
            std::optional<std::string> found = lf_registrationOf(value);
            if (!found)
            {
                lf_addIncompleteSection(fmt::format("invalid atc_id={} in {}", value, title));
                registration.clear();
            }
            else
            {
                registration = std::move(*found);
            }
        }
        else if (!registration.empty() && lf_hasAtcIdKey(line))
        {
            lf_addIncompleteSection(fmt::format("{}, {}, has more than one atc_id key", F, H));
            return {};
        }
        else if (texture.empty())
        {
            // A texture value is taken only from lines that no earlier branch claimed. The first
            // line that fills it wins.
            lf_readTexture(line, texture);
        }
    }

    // Texture "AAL" gives folder/"texture.AAL". An empty texture gives "texture.".
    const fs::path textureFolder = folder / ("texture." + texture);
    // The folder found by its name as given is asked for its status once.
    std::optional<fs::file_status> known;
    const fs::path textureFound = lf_windowsFolder(textureFolder, known);
    // A recorded status is reused. Otherwise the status of the case-blind match or of the stripped
    // path is asked for once.
    const fs::file_status status = known ? *known : fs::status(textureFound);
    if (!fs::is_directory(status))
    {
        lf_addIncompleteSection(gf_narrow(textureFolder) + " " + H + " does not exist");
        return {};
    }
    if (title.empty())
    {
        lf_addIncompleteSection(F + " " + H + " misses title");
        return {};
    }
    if (lf_isDontUseTitle(title))
        return {};

    FlightKey key;
    // In a marked folder, model "B738" makes the prefix "B738W".
    const std::string prefix = marked ? model + "W" : model;
    if (std::optional<std::string> airline = lf_ivaoTitleAirline(title, prefix))
    {
        if (!gf_isKnownAirline(*airline))
        {
            lf_addInvalidAirline(*airline, file, H);
            return {};
        }
        // g_unknownAirline passes the known-airline test but clears the registration.
        if (*airline == g_unknownAirline)
            registration.clear();
        key.airline = gf_airlineId(*airline);
        key.model = gf_modelId(model);
    }
    else if (!registration.empty())
    {
        // Without an airline in the title, the database key is used whole, including its model.
        // The file's model is then ignored.
        std::optional<FlightKey> found = gf_findRegistrationKey(registration);
        if (!found)
        {
            lf_addIncompleteSection(F + " " + H + " misses airlinecode in title: " + title +
                                    ", and regcode unknown " + registration);
            return {};
        }
        key = *found;
    }
    else
    {
        lf_addIncompleteSection(F + " " + H + " misses airlinecode in title: " + title + ", and no regcode");
        return {};
    }
    // gf_makeLivery claims the title. An empty title back means it was already taken.
    LiveryData livery = gf_makeLivery(folderNumber, key, title, registration);
    if (livery.title.empty())
    {
        lf_addIncompleteSection(F + " " + H + " title already exists: " + title);
        return {};
    }
    // The title stays claimed even when the livery is rejected here.
    if (lf_liveryIncomplete(livery))
    {
        lf_addIncompleteSection(F + " " + H + " title has no airline or model: " + title);
        return {};
    }
    return livery;
}

} // namespace ovr
