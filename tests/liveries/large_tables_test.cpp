// The livery tables of a large user's scan, 40,000 liveries generated from a
// seed with AIG and user registration lists, and 10,000 aircraft matched on
// them. Everything the build and the matching produce (every table, the log,
// the regcode reports, each aircraft's title) is reduced to one digest that
// was recorded before the build was made faster: a faster build must give
// exactly the tables, matches and files of the old one.

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <sstream>
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/code_pool.h"
#include "core/fnv1a.h"
#include "core/paths.h"
#include "core/random_detail.h"
#include "liveries/livery_matching.h"
#include "liveries/livery_data.h"
#include "liveries/livery_matching_detail.h"
#include "liveries/livery_tables.h"
#include "liveries/model_lookups.h"
#include "liveries/regcode_tables.h"
#include "tables_fixture.h"

namespace fs = std::filesystem;

namespace ovr::test
{
namespace
{

// The seed feeds both Draws and detail::seedRandom. Together with the counts it fixes every
// generated input, so changing any of them changes the digest.
constexpr std::uint32_t kSeed = 34005;
constexpr std::uint32_t kLiveries = 40000;
constexpr std::uint32_t kAircraft = 10000;
constexpr std::uint32_t kAirlines = 700;

// The digest of the old build's tables, log, reports and matches.
constexpr std::uint64_t kRecordedDigest = 0x2fcd200d8ac74fbe;

// Model types drawn for liveries and aircraft, each picked by an index below 17.
constexpr std::array<std::string_view, 17> kTypes = {"A319", "A320", "A321", "A20N", "B744", "B748",
                                                     "B77L", "C152", "C172", "C25C", "C56X", "CRJ9",
                                                     "E190", "E195", "EC35", "F16",  "XX99"};

// Raw draws only: the standard fixes mt19937's output, not its distributions'.
class Draws
{
  public:
    // Engine output modulo n, so n must not be zero. Each call consumes one engine value, and all
    // inputs come from one Draws in sequence, so adding, removing or reordering a draw shifts
    // every later value and the digest.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(m_engine() % n); }
    // True when the draw is 0, about one time in n.
    bool oneIn(std::uint32_t n) { return below(n) == 0; }

  private:
    std::mt19937 m_engine{kSeed};
};

// Three letters from n in base 26, highest digit first: 27 gives "ABB" and 676 gives "BAA". Any n
// with n % 97 == 5 (5, 102, 199, ...) gives "ZZZ" instead, so several airline numbers share one
// code.
std::string lf_code(std::uint32_t n)
{
    if (n % 97 == 5)
        return "ZZZ";
    return {char('A' + n / 676 % 26), char('A' + n / 26 % 26), char('A' + n % 26)};
}

std::string lf_registration(std::uint32_t n)
{
    return fmt::format("{}-{}{}{}{}", char('A' + n % 9), char('A' + n / 9 % 26), char('A' + n / 234 % 26),
                       char('A' + n / 6084 % 26), char('A' + n / 158184 % 26));
}

// Only the ampersand is escaped; it is the one markup character the generated titles can hold,
// through " & Co".
std::string lf_escaped(std::string_view text)
{
    std::string out;
    for (char c : text)
        out += c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

// One generated livery; operatorCode and registration stay empty when they are not drawn.
struct Generated
{
    std::string airline;
    std::string operatorCode;
    std::string model;
    std::string title;
    std::string registration;
    bool cargo = false;
};

// For each livery, in this draw order: an airline among 700 codes, an operator in 1 of 25 from 60
// codes, a type, cargo in 1 of 10, and a registration in 4 of 5. Every 97th title, starting at 3,
// holds " & Co".
std::vector<Generated> lf_liveries(Draws& draws)
{
    std::vector<Generated> liveries;
    liveries.reserve(kLiveries);
    for (std::uint32_t i = 0; i < kLiveries; ++i)
    {
        Generated l;
        l.airline = lf_code(draws.below(kAirlines));
        if (draws.oneIn(25))
            l.operatorCode = lf_code(draws.below(60));
        l.model = std::string(kTypes[draws.below(kTypes.size())]);
        l.cargo = draws.oneIn(10);
        l.title = fmt::format("{} {} livery {}{}", l.airline, l.model, i, i % 97 == 3 ? " & Co" : "");
        // A title now and then is a second livery's too.
        if (i > 100 && draws.oneIn(200))
            l.title = liveries[draws.below(i)].title;
        if (!draws.oneIn(5))
            l.registration = lf_registration(draws.oneIn(50) && i > 0 ? draws.below(i) : i);
        liveries.push_back(std::move(l));
    }
    return liveries;
}

class LargeTablesTest : public TablesTest
{
  protected:
    // Writes the three inputs the build reads: the scanned liveries, the AIG list and two user
    // regcode files. They are drawn from the same sequence, after the liveries.
    void writeInputs(const std::vector<Generated>& liveries, Draws& draws)
    {
        // Written as the scan writes it: by airline, operator, type and title.
        std::vector<const Generated*> sorted;
        for (const Generated& l : liveries)
            sorted.push_back(&l);
        // stable_sort keeps liveries with equal keys, as with duplicated titles, in generation
        // order, so the written file is the same on every run.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Generated* x, const Generated* y)
                         {
                             return std::tie(x->airline, x->operatorCode, x->model, x->title) <
                                    std::tie(y->airline, y->operatorCode, y->model, y->title);
                         });
        std::vector<std::string> elements;
        for (const Generated* l : sorted)
            elements.push_back(livery(l->airline, l->model, lf_escaped(l->title), l->registration, l->cargo,
                                      l->operatorCode));
        writeScanned(elements);

        std::string aig;
        std::string previous;
        // An AIG entry for every first to third livery. In 1 of 40 it names a title that is not
        // installed, in 1 of 300 it repeats the previous entry's title, and in 1 of 100 it starts
        // with empty entries.
        for (std::uint32_t i = 0; i < kLiveries; i += 1 + draws.below(3))
        {
            const Generated& l = liveries[i];
            std::string title = draws.oneIn(40) ? fmt::format("Not installed {}", i) : l.title;
            if (draws.oneIn(300))
                title = previous;
            previous = title;
            std::string regs = draws.oneIn(100) ? std::string(" , ,") : lf_registration(i + kLiveries);
            // Zero to three more registrations, sometimes after an empty entry. Each is either a
            // number in the liveries' range or one above 2 × kLiveries.
            for (std::uint32_t more = draws.below(4); more > 0; --more)
                regs += fmt::format("{}{}", draws.oneIn(6) ? ", ," : ", ",
                                    lf_registration(draws.oneIn(3) ? draws.below(kLiveries) : i + 2 * kLiveries));
            aig += fmt::format(R"(<l t="{}" r="{}"{}/>)", lf_escaped(title), regs,
                               draws.oneIn(12) ? R"( s="true")" : "");
        }
        writeAig(aig);

        // Two files whose extensions differ in case, each with a line for every third to eleventh
        // livery.
        for (const char* name : {"mine.txt", "zz_more.TXT"})
        {
            std::string lines;
            for (std::uint32_t i = draws.below(7); i < kLiveries; i += 3 + draws.below(9))
            {
                const Generated& l = liveries[i];
                // below(6) picks among five line shapes, with cases 4 and 5 both taking the
                // default. They cover a bare title, a trailing ";#", padded and empty fields,
                // entries of two and fourteen letters, and registrations of numbers below 3 ×
                // kLiveries.
                switch (draws.below(6))
                {
                case 0:
                    lines += l.title + "\n";
                    break;
                case 1:
                    lines += fmt::format("{};{},{};#\n", l.title, lf_registration(draws.below(kLiveries)),
                                         lf_registration(i + 3 * kLiveries));
                    break;
                case 2:
                    lines += fmt::format("{}; {} ;\n", l.title, lf_registration(i + 4 * kLiveries));
                    break;
                case 3:
                    lines += fmt::format("{};AB,{},TOOLONGREGCODE\n", l.title, lf_registration(i));
                    break;
                default:
                    lines += fmt::format("{};{}\n", l.title, lf_registration(draws.below(3 * kLiveries)));
                    break;
                }
            }
            writeMyRegcodes(name, lines);
        }
    }

    // Read in binary so the file's exact bytes, line ends included, go into the digest.
    static std::string readWhole(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(LargeTablesTest, FortyThousandLiveriesGiveTheRecordedTablesMatchesAndFiles)
{
    Draws draws;
    const std::vector<Generated> liveries = lf_liveries(draws);
    writeInputs(liveries, draws);

    // Only log lines written from here on enter the dump.
    const std::size_t logBefore = logLines().size();
    gf_processScannedLiveries();
    ASSERT_EQ(g_liveriesCount.load(), kLiveries);

    std::vector<std::string> dump = tablesDump();
    dump.push_back(readWhole(g_inlineRegcodesTxtPath));
    dump.push_back(readWhole(g_offlineRegcodesTxtPath));

    // Seeds core/random_detail.h's random source with the same seed, so the matches repeat from
    // run to run.
    detail::seedRandom(kSeed);
    for (std::uint32_t i = 0; i < kAircraft; ++i)
    {
        AiAircraftRecord record;
        // Airline numbers run to 800, past the 700 used by liveries, so some aircraft have an
        // airline with no livery; 1 in 30 gets a second airline from the 60 operator codes.
        record.key.airline = gf_airlineId(lf_code(draws.below(kAirlines + 100)));
        record.key.secondAirline = draws.oneIn(30) ? gf_airlineId(lf_code(draws.below(60))) : std::uint16_t{0};
        record.key.model = gf_modelId(kTypes[draws.below(kTypes.size())]);
        record.key.cargo = draws.oneIn(10) ? 1 : 0;
        record.category = gf_categoryOfModel(record.key.model);
        record.callsign = fmt::format("TST{}", i);
        // 4 in 10 aircraft carry a registration drawn from five times the livery count, so some
        // hit a livery's or a list's registration and the rest match none.
        if (draws.below(10) < 4)
            record.registration = lf_registration(draws.below(5 * kLiveries));
        gf_matchLivery4SpawnedAc(record);
        dump.push_back(fmt::format("match {} {}", i, record.liveryTitle));
    }
    const std::vector<std::string> log = logLines();
    dump.insert(dump.end(), log.begin() + static_cast<std::ptrdiff_t>(logBefore), log.end());

    std::string whole;
    for (const std::string& line : dump)
        whole += line + '\n';
    // A 64-bit FNV-1a hash of the whole dump, one line per entry.
    const std::uint64_t digest = gf_fnv1a64(whole);
    if (digest != kRecordedDigest)
    {
        // The whole dump, to compare with one of the old build.
        const fs::path saved = fs::temp_directory_path() / "vora-large-tables-dump.txt";
        std::ofstream(saved, std::ios::binary) << whole;
        ADD_FAILURE() << fmt::format("digest {:#018x}, recorded {:#018x}; the dump is in {}", digest,
                                     kRecordedDigest, saved.string());
    }
    // The matching keeps its step counts, unmatched keys and remembered liveries in globals;
    // clearing them keeps the 10,000 matches from reaching later tests.
    g_matchSteps.fill(0);
    g_noMatch.clear();
    g_rememberedLiveries.clear();
}

} // namespace
} // namespace ovr::test
