// docs/motion.md's worked example, run: each block of the page marked with
// "<!-- run: FEED CALLSIGN SECONDS -->" is what the program does with that
// aircraft of the feed in a virtual-time session against the strict
// stand-in, as the flight check flies it: the aircraft's phase and position
// every ten seconds and at each move, then its lines of the log. The page
// cannot drift from the code. VORA_UPDATE_PAGE=1 writes the blocks anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../support/test_files.h"
#include "core/geometry.h"
#include "park_airport_session.h"
#include "traffic/flight_phase.h"
#include "traffic/live_aircraft.h"

namespace ovr::test
{
namespace
{

namespace fs = std::filesystem;

const fs::path kPage = fs::path(VORA_MOTION_PAGE);
const fs::path kPageFeeds = fs::path(VORA_DEMO_SCENARIOS);

struct PageRun
{
    std::string feed;
    std::string callsign;
    int seconds = 0;
    // Where the block's text begins and ends in the page.
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::vector<PageRun> lf_pageRuns(const std::string& page)
{
    std::vector<PageRun> runs;
    static const std::regex marker(R"(<!-- run: (\S+) (\S+) (\d+) -->\n```text\n)");
    for (std::sregex_iterator it(page.begin(), page.end(), marker), end; it != end; ++it)
    {
        PageRun run{(*it)[1], (*it)[2], std::stoi((*it)[3])};
        run.begin = static_cast<std::size_t>(it->position(0) + it->length(0));
        run.end = page.find("```\n", run.begin);
        runs.push_back(run);
    }
    return runs;
}

class MotionPage : public ParkAirportSession
{
  protected:
    // The aircraft's phase and position every ten seconds and at each move,
    // then its lines of the log.
    std::string flown(const PageRun& run)
    {
        recordTo(temp_.path() / "sim-trace.jsonl", temp_.path() / "positions.jsonl");
        startFeed(kPageFeeds, run.feed);
        std::string rows;
        Phase last = Phase::birth;
        // Where it was a pass before: its speed over the ground is that of
        // the last pass.
        LatLon before{};
        runFor(std::chrono::seconds(run.seconds),
               [&](std::int64_t ms)
               {
                   const LiveAc* ac = nullptr;
                   for (const LiveAc& a : g_liveAircraft)
                   {
                       if (a.callsign == run.callsign && a.sim.simState == SimState::active)
                       {
                           ac = &a;
                       }
                   }
                   if (ac == nullptr)
                   {
                       return;
                   }
                   const LatLon here{ac->cur.latitude, ac->cur.longitude};
                   const double knots =
                       before.lat == 0.0 && before.lon == 0.0 ? 0.0 : gf_distanceNm(before, here) * 360000.0;
                   before = here;
                   if (ac->phase == last && ms % 10000 != 0)
                   {
                       return;
                   }
                   last = ac->phase;
                   rows += fmt::format("{:7.2f}  {:<16} {:10.6f} {:10.6f} {:6.1f} {:6.0f} {:5.1f}\n",
                                       static_cast<double>(ms) / 1000.0, gf_phaseText(ac->phase), here.lat,
                                       here.lon, ac->cur.heading * kRadToDeg, ac->cur.altitude,
                                       std::min(knots, 999.9));
               });
        std::string text =
            "      s  phase             latitude  longitude    hdg     ft    kt\n" + rows + "\n";
        for (const std::string& line : logWith(run.callsign))
        {
            text += line + "\n";
        }
        return text;
    }

  private:
    TempFolder temp_{"motion-page"};
};

class MotionPageRun : public MotionPage, public testing::WithParamInterface<std::size_t>
{
};

TEST_P(MotionPageRun, TheWorkedExampleIsWhatTheProgramDoes)
{
    std::string page = readFile(kPage);
    const std::vector<PageRun> runs = lf_pageRuns(page);
    ASSERT_LT(GetParam(), runs.size()) << "docs/motion.md has fewer run blocks than the test expects";
    const PageRun& run = runs[GetParam()];
    const std::string text = flown(run);
    if (const char* update = std::getenv("VORA_UPDATE_PAGE"); update != nullptr && std::string(update) == "1")
    {
        page.replace(run.begin, run.end - run.begin, text);
        writeFile(kPage, page);
        return;
    }
    EXPECT_EQ(page.substr(run.begin, run.end - run.begin), text)
        << run.callsign << " of " << run.feed
        << " no longer flies as docs/motion.md says (VORA_UPDATE_PAGE=1 "
        << "writes the page anew)";
}

// The page's two runs: the pushback and taxi, the hold and the take-off.
INSTANTIATE_TEST_SUITE_P(Page, MotionPageRun, testing::Values(0u, 1u));

// The page's table of moves is kPhaseMoves, row by row.
TEST(MotionPageMoves, TheTableOfMovesIsTheProgramsOwn)
{
    std::string page = readFile(kPage);
    const std::string marker = "<!-- moves -->\n| from | to | cause |\n|---|---|---|\n";
    const std::size_t begin = page.find(marker);
    ASSERT_NE(begin, std::string::npos) << "docs/motion.md has no table of moves";
    const std::size_t rows = begin + marker.size();
    const std::size_t end = page.find("\n\n", rows) + 1;
    std::string table;
    for (const PhaseMove& move : kPhaseMoves)
    {
        table += fmt::format("| {} | {} | {} |\n", gf_phaseText(move.from), gf_phaseText(move.to),
                             gf_causeText(move.cause));
    }
    if (const char* update = std::getenv("VORA_UPDATE_PAGE"); update != nullptr && std::string(update) == "1")
    {
        page.replace(rows, end - rows, table);
        writeFile(kPage, page);
        return;
    }
    EXPECT_EQ(page.substr(rows, end - rows), table) << "docs/motion.md's moves are not kPhaseMoves";
}

} // namespace
} // namespace ovr::test
