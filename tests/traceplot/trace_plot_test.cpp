/*
 * Tests the trace-plot reader and renderer from text to pixels. Small helpers build JSON-lines
 * traces and log text in memory, which are parsed through string streams, and they write stand
 * files into the test temp directory for readStands. The parsed Trace and LogCounts then feed
 * summaryText, drawTrace and placeLabels. The tests check object kinds, sample lists, touchdown
 * indexes, summary lines, pixel counts per panel and label boxes. The helpers hold no shared
 * state, so tests can run in any order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "plot.h"
#include "trace_model.h"

namespace fs = std::filesystem;
using namespace ovr::traceplot;

namespace
{

// One object of an object table, as the stand-in writes it, over ground at
// 364 ft.
std::string object(long long id, const std::string& atcId, bool user, const std::string& owner, double lat, double lon,
                   double alt, bool onGround)
{
    // Doubled braces are fmt escapes for literal JSON braces, and the title is "T" plus the id;
    // with ground fixed, an alt of 370 puts the object 6 ft above ground and 1864 puts it 1500 ft
    // up.
    return fmt::format(R"({{"id":{},"atc_id":"{}","user":{},"owner":"{}","lat":{},"lon":{},"alt_ft":{},)"
                       R"("on_ground":{},"title":"T{}","ground_ft":364}})",
                       id, atcId, user ? "true" : "false", owner, lat, lon, alt, onGround ? "true" : "false", id);
}

// Wraps the objects into one objects record stamped tMs; the trailing newline lets tables and
// other records be concatenated into a multi-line trace, and an empty list gives "objects":[].
std::string table(double tMs, const std::vector<std::string>& objects)
{
    std::string joined;
    for (const std::string& o : objects)
        joined += (joined.empty() ? "" : ",") + o;
    return fmt::format(R"({{"t_ms":{},"kind":"objects","objects":[{}]}})", tMs, joined) + "\n";
}

// Parses from a string stream, so trace tests need no files on disk.
Trace traceOf(const std::string& text)
{
    std::istringstream in(text);
    return readTrace(in);
}

LogCounts logOf(const std::string& text)
{
    std::istringstream in(text);
    return readLog(in);
}

// Writes into the gtest temp directory in binary mode so the bytes land as given; the unnamed
// ofstream closes at the end of its statement, before the path is returned, and a repeated name
// overwrites the earlier file.
fs::path writeFile(const std::string& name, const std::string& text)
{
    const fs::path path = fs::path(testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

// Each case puts one object alone in a one-table trace: the user flag gives user, an empty or
// foreign owner gives other, the tool's own owner gives live, a tail ending in '*' under that
// owner gives parkedStatic, and an empty tail under that owner still gives live.
TEST(TraceRead, ObjectsAreToldApartByOwnerUserAndTail)
{
    struct Case
    {
        const char* atcId;
        bool user;
        const char* owner;
        ObjectKind kind;
    };
    const Case cases[] = {
        {"D-AINA", true, "", ObjectKind::user},
        {"AS-GEN", false, "", ObjectKind::other},
        {"AS-GEN", false, "OtherTool", ObjectKind::other},
        {"DLH824", false, "Vora", ObjectKind::live},
        {"DLH4AB*", false, "Vora", ObjectKind::parkedStatic},
        {"", false, "Vora", ObjectKind::live},
    };
    for (const Case& c : cases)
    {
        const Trace trace = traceOf(table(1000, {object(7, c.atcId, c.user, c.owner, 50.0, 8.5, 300, true)}));
        ASSERT_EQ(trace.objects.size(), 1u) << c.atcId;
        EXPECT_EQ(trace.objects[0].kind, c.kind) << c.atcId << " owner " << c.owner;
    }
}

// Mixes record kinds around id 4: the non-JSON line is skipped, the EXCEPTION message raises
// exceptions, and the call record is no table. When id 4 comes back as BAW2* it starts a second
// object rather than a third sample on DLH1. The last record has no t_ms and an object with only
// an id; it still counts as a table (4 in all) but adds no object.
TEST(TraceRead, SamplesFollowTheIdUntilItComesBackWithAnotherTail)
{
    const std::string text = "not json\n" + table(1000, {object(4, "DLH1", false, "Vora", 50.0, 8.0, 900, false)}) +
                             R"({"t_ms":1500,"kind":"msg","record":"EXCEPTION","fields":{}})" "\n" +
                             table(2000, {object(4, "DLH1", false, "Vora", 50.1, 8.1, 800, false)}) +
                             R"({"t_ms":2500,"kind":"call","fn":"SimConnect_AIRemoveObject"})" "\n" +
                             table(3000, {object(4, "BAW2*", false, "Vora", 50.2, 8.2, 300, true)}) +
                             R"({"kind":"objects","objects":[{"id":9}]})" "\n";
    const Trace trace = traceOf(text);
    EXPECT_EQ(trace.objectTables, 4);
    EXPECT_EQ(trace.exceptions, 1);
    ASSERT_EQ(trace.objects.size(), 2u);
    EXPECT_EQ(trace.objects[0].callsign, "DLH1");
    ASSERT_EQ(trace.objects[0].samples.size(), 2u);
    EXPECT_DOUBLE_EQ(trace.objects[0].samples[1].lat, 50.1);
    EXPECT_DOUBLE_EQ(trace.objects[0].samples[1].tMs, 2000);
    EXPECT_EQ(trace.objects[1].kind, ObjectKind::parkedStatic);
    EXPECT_EQ(trace.objects[1].samples.size(), 1u);
}

// Each moment becomes a sample 364 ft plus its height, against the 364 ft ground the object helper
// also uses, and touchdowns() lists the indexes where the object comes down. Traced: {1500 air,
// 400 air, 6 ground} gives {2}. Starting on the ground gives none, and so does a spawn that begins
// only 12 ft up. Climbing back to 400 before the second contact makes index 4 a second landing,
// while a 20 ft bounce does not.
TEST(TraceRead, ALandingIsFlownAboveTheGroundFirstThenOnIt)
{
    // Each moment: height above the ground in feet, on the ground or not.
    struct Case
    {
        std::vector<std::pair<double, bool>> moments;
        std::vector<std::size_t> touchdowns;
    };
    const Case cases[] = {
        {{{1500, false}, {400, false}, {6, true}}, {2}},
        {{{1500, false}, {6, true}, {300, false}}, {1}},
        {{{6, true}, {6, true}, {6, true}}, {}},
        {{{6, true}, {1500, false}, {1400, false}}, {}},
        {{{1500, false}, {1400, false}}, {}},
        {{}, {}},
        // A ground spawn that settles from a few feet up.
        {{{12, false}, {8, false}, {6, true}, {6, true}}, {}},
        // A bounce is one landing; a touch-and-go and a second landing are two.
        {{{300, false}, {6, true}, {20, false}, {6, true}}, {1}},
        {{{300, false}, {6, true}, {400, false}, {90, false}, {6, true}}, {1, 4}},
    };
    for (const Case& c : cases)
    {
        TracedObject o;
        for (const auto& [height, ground] : c.moments)
            o.samples.push_back(Sample{0, 0, 0, 364.0 + height, ground, 0, true, 0, 364.0});
        EXPECT_EQ(o.touchdowns(), c.touchdowns) << ::testing::PrintToString(c.moments);
        // landed() must agree with touchdowns() being non-empty in every case, including the empty
        // sample list.
        EXPECT_EQ(o.landed(), !c.touchdowns.empty()) << ::testing::PrintToString(c.moments);
    }
}

// Two "parks" lines count as parked on creation, plain or "over static", but the indented towed
// line does not. The two rows between "No match found for:" and the blank line are the aircraft
// without livery, and both download lines count. "No errors" is kept out of the errors despite its
// wording. The exit reason is the text after "Exiting: ".
TEST(LogRead, ParkingLinesErrorsAndTheListWithoutLivery)
{
    const std::string log = "Fri Dec 11 02:44:58 2026 (utc) Vora version 12.5.5\n"
                            "A26     : DLH100   parks\n"
                            "B44     : DLH400   parks over static DLH7*   \n"
                            "V155    : CFG77    arrived at stand\n"
                            "          towed aircraft DLH9 parks\n"
                            "          SimConnect: User aircraft title: Airbus A320 Neo Asobo\n"
                            "Download error: 'download service not configured (VORA_DOWNLOAD_BASE)' for versions.json\n"
                            "==> Downloading version info from my web site failed!\n"
                            "No errors\n"
                            "SimConnect request StaticCG fails\n"
                            "Error writing file output/x.txt: disk full\n"
                            "SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE\n"
                            "Exiting: USER CLOSED SIM\n"
                            "No match found for:\n"
                            "GEC     B77L     D-ALFF\n"
                            "BOX     B77L     D-AALB\n"
                            "\n"
                            "Fri Dec 11 02:45:38 2026\n";
    const LogCounts counts = logOf(log);
    EXPECT_EQ(counts.parkedOnCreation, 2);
    EXPECT_EQ(counts.arrivedAtStand, 1);
    EXPECT_EQ(counts.noLivery, 2);
    EXPECT_EQ(counts.downloadLines, 2);
    EXPECT_EQ(counts.errors, (std::vector<std::string>{"SimConnect request StaticCG fails",
                                                       "Error writing file output/x.txt: disk full",
                                                       "SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE"}));
    EXPECT_EQ(counts.exitReason, "USER CLOSED SIM");
}

// An empty stream must give zero counts and empty strings rather than fail.
TEST(LogRead, AnEmptyLogCountsNothing)
{
    const LogCounts counts = logOf("");
    EXPECT_EQ(counts.parkedOnCreation + counts.arrivedAtStand + counts.noLivery + counts.downloadLines, 0);
    EXPECT_TRUE(counts.errors.empty());
    EXPECT_TRUE(counts.exitReason.empty());
}

// DLH1 comes down from 1136 ft onto the ground at 2000 ms, the only landing, and DLH2 stays above
// 2600 ft. Static DLH3* goes after 2000 ms and BAW9* appears then, so two are placed. The last
// table follows the close call and holds only the user aircraft, yet the expected lines say 3 live
// and 1 static still there, as at 3000 ms.
TEST(Summary, CountsWhatTheTraceAndTheLogShow)
{
    const std::string text =
        table(1000, {object(1000, "D-AINA", true, "", 50.0, 8.5, 364, true),
                     object(4, "DLH1", false, "Vora", 50.1, 8.6, 1500, false),
                     object(5, "DLH2", false, "Vora", 50.1, 8.7, 3000, false),
                     object(6, "DLH3*", false, "Vora", 50.04, 8.56, 370, true),
                     object(8, "DLH8", false, "Vora", 50.03, 8.55, 376, false)}) +
        table(2000, {object(4, "DLH1", false, "Vora", 50.05, 8.55, 370, true),
                     object(5, "DLH2", false, "Vora", 50.1, 8.8, 3500, false),
                     object(6, "DLH3*", false, "Vora", 50.04, 8.56, 370, true),
                     object(7, "BAW9*", false, "Vora", 50.041, 8.561, 370, true),
                     object(8, "DLH8", false, "Vora", 50.03, 8.55, 370, true)}) +
        table(3000, {object(4, "DLH1", false, "Vora", 50.05, 8.55, 370, true),
                     object(5, "DLH2", false, "Vora", 50.1, 8.8, 3500, false),
                     object(7, "BAW9*", false, "Vora", 50.041, 8.561, 370, true),
                     object(8, "DLH8", false, "Vora", 50.03, 8.55, 370, true)}) +
        R"({"t_ms":3500,"kind":"call","fn":"SimConnect_Close"})" "\n" +
        table(4000, {object(1000, "D-AINA", true, "", 50.0, 8.5, 364, true)});
    LogCounts log;
    log.arrivedAtStand = 1;
    log.parkedOnCreation = 2;
    log.errors = {"SimConnect request StaticCG fails"};
    log.downloadLines = 2;
    log.exitReason = "USER CLOSED SIM";
    // The log counts are filled by hand so this test checks the summary alone, not readLog; parked
    // is arrivedAtStand plus parkedOnCreation, 1 + 2 = 3.
    const std::string summary = summaryText(traceOf(text), log);
    // DLH8 was created on the ground a few feet up and settled: no landing.
    for (const char* line : {"Live aircraft created:  3 (3 still there at the end)\n", "Landed:                 1\n",
                             "Parked:                 3 (1 taxied to a stand, 2 created on one)\n",
                             "Static aircraft placed: 2 (1 still there at the end)\n", "Errors:                 1 in the log, 0 simulator exceptions\n",
                             "  SimConnect request StaticCG fails\n", "Exit reason:            USER CLOSED SIM\n"})
    {
        // Each expected line is matched whole, newline and padding included, so the column
        // alignment is checked as well.
        EXPECT_NE(summary.find(line), std::string::npos) << line << " not in\n" << summary;
    }
}

// The XML entry without coordinates is dropped, leaving 2 of 3, and B20's child element does not
// stop it being read. The first JSON gives a stands array. The second gives airports with
// parkings, whose name is the parking name, a space and its number, e.g. "GATE_A 13".
TEST(Stands, ReadFromParkingFilesAndBothScenarioKinds)
{
    const fs::path xml = writeFile("EDDF.xml", R"(<?xml version="1.0"?>
<root><meta/><parkpositions>
  <parkpos id="A11" latitude="50.048473" longitude="8.565095" heading="337.3" radius="24"/>
  <parkpos id="B20" latitude="50.0491" longitude="8.570423" heading="261.9" radius="40"><opt airl="DLH"/></parkpos>
  <parkpos id="nowhere"/>
</parkpositions></root>)");
    const fs::path fake = writeFile("rt.json", R"({"stands":[{"name":"A11","lat":50.1,"lon":8.5,"heading":1}]})");
    const fs::path sim = writeFile("sim.json",
                                   R"({"airports":[{"icao":"EDDF","parkings":[
        {"name":"GATE_A","number":13,"lat":50.2,"lon":8.6},{"name":"NONE","number":1,"lat":50.3,"lon":8.7}]}]})");

    const std::vector<StandPoint> fromXml = readStands(xml);
    ASSERT_EQ(fromXml.size(), 2u);
    EXPECT_EQ(fromXml[1].name, "B20");
    EXPECT_DOUBLE_EQ(fromXml[1].lat, 50.0491);
    EXPECT_DOUBLE_EQ(fromXml[1].lon, 8.570423);
    const std::vector<StandPoint> fromFake = readStands(fake);
    ASSERT_EQ(fromFake.size(), 1u);
    EXPECT_EQ(fromFake[0].name, "A11");
    const std::vector<StandPoint> fromSim = readStands(sim);
    ASSERT_EQ(fromSim.size(), 2u);
    EXPECT_EQ(fromSim[0].name, "GATE_A 13");
    EXPECT_DOUBLE_EQ(fromSim[1].lon, 8.7);
}

TEST(Stands, AFileWithoutStandsIsRefused)
{
    // A missing file, JSON without stands, truncated JSON or XML, and XML without parkpos entries
    // must each throw rather than yield an empty list.
    const fs::path cases[] = {
        fs::path(testing::TempDir()) / "no-such-file.xml",
        writeFile("empty.json", R"({"name":"x"})"),
        writeFile("broken.json", "{"),
        writeFile("broken.xml", "<root><parkpos"),
        writeFile("noparkpos.xml", "<root/>"),
    };
    for (const fs::path& file : cases)
        EXPECT_THROW(readStands(file), std::runtime_error) << file;
}

namespace
{

// Counts exact matches in columns [x0, x1) of the map band only, rows kLegendHeight up to
// kLegendHeight + kPanelSize, so the legend and altitude strip never add to the count.
int countColour(const ovr::win::Image& img, int x0, int x1, std::uint32_t colour)
{
    int n = 0;
    for (int y = kLegendHeight; y < kLegendHeight + kPanelSize; ++y)
        for (int x = x0; x < x1; ++x)
            n += img.at(x, y) == colour ? 1 : 0;
    return n;
}

} // namespace

TEST(Picture, ShowsStandsStaticsAndTracksInTheirPanels)
{
    const Trace trace = traceOf(table(1000, {object(1000, "D-AINA", true, "", 50.0478, 8.5693, 364, true),
                                             object(4, "DLH1", false, "Vora", 50.2, 8.9, 3000, false),
                                             object(6, "DLH3*", false, "Vora", 50.0485, 8.5650, 370, true)}) +
                                table(2000, {object(4, "DLH1", false, "Vora", 50.19, 8.88, 2900, false)}));
    const std::vector<StandPoint> stands = {{"A11", 50.048473, 8.565095}, {"B20", 50.0491, 8.570423}};

    // The image is a legend on top, then a band holding two kPanelSize panels side by side, then
    // the altitude strip; columns [0, kPanelSize) are the wide view and the rest the close view.
    const ovr::win::Image img = drawTrace(trace, stands);
    ASSERT_EQ(img.width, kPictureWidth);
    ASSERT_EQ(img.height, kLegendHeight + kPanelSize + kAltitudeHeight);
    // The close view holds the rings of both stands and the static's square,
    // the whole area the live track that is far from the airport.
    EXPECT_GT(countColour(img, kPanelSize, kPictureWidth, kStandColour), 40);
    EXPECT_GT(countColour(img, kPanelSize, kPictureWidth, kStaticColour), 40);
    // DLH1 flies near 50.2, 8.9, well away from the stands near 50.048, 8.565, so the first trace
    // colour shows in the wide view but must be absent from the close view.
    EXPECT_GT(countColour(img, 0, kPanelSize, traceColour(0)), 9);
    EXPECT_EQ(countColour(img, kPanelSize, kPictureWidth, traceColour(0)), 0);

    // With no stands the stand colour must not appear anywhere, so the earlier stand pixels come
    // from the stand list and not from another mark.
    const ovr::win::Image bare = drawTrace(trace, {});
    EXPECT_EQ(countColour(bare, 0, kPictureWidth, kStandColour), 0);
}

namespace
{

// Strict comparisons mean boxes that only share an edge do not meet: x 0 width 10 and x 10 give 10
// < 10, false.
bool lf_meet(const LabelBox& p, const LabelBox& q)
{
    return p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
}

} // namespace

// In a 600x400 area with a title box to avoid, four crowds are placed. A placed box keeps its
// wished size, stays inside the bounds, and misses the title, the other placed boxes and a 7x7 dot
// around each other distinct point. At least leastPlaced boxes must be placed; the others come
// back empty.
TEST(Labels, ACrowdGetsLabelsThatOverlapNothing)
{
    const LabelBox bounds{0, 0, 600, 400};
    const LabelBox title{4, 4, 200, 18};
    struct Case
    {
        const char* name;
        std::vector<LabelWish> wishes;
        std::size_t leastPlaced;
    };
    std::vector<LabelWish> onePoint;
    std::vector<LabelWish> cluster;
    std::vector<LabelWish> atTheEdge;
    std::vector<LabelWish> apart;
    for (int i = 0; i < 40; ++i)
    {
        // Forty wishes on the same point with widths cycling 50, 58, 66 (i % 3 * 8 adds 0, 8 or
        // 16).
        onePoint.push_back(LabelWish{300, 200, 50 + i % 3 * 8, 17});
        // A 7-column grid 3 px apart: x runs 290 to 308 and y 190 to 205 as i / 7 goes 0 to 5.
        cluster.push_back(LabelWish{290 + i % 7 * 3, 190 + i / 7 * 3, 58, 17});
        // The ends of altitude traces: all at the panel's right edge.
        atTheEdge.push_back(LabelWish{599, 380 - i * 2, 58, 17});
    }
    for (int i = 0; i < 6; ++i)
        apart.push_back(LabelWish{60 + i * 100, 100 + i * 40, 58, 17});
    // A point outside the panel has no label in it.
    apart.push_back(LabelWish{700, 100, 58, 17});
    const Case cases[] = {{"one point", onePoint, 24}, {"cluster", cluster, 24}, {"edge", atTheEdge, 12},
                          {"apart", apart, 6}};
    for (const Case& c : cases)
    {
        const std::vector<std::optional<LabelBox>> boxes = placeLabels(c.wishes, bounds, {title});
        ASSERT_EQ(boxes.size(), c.wishes.size()) << c.name;
        std::size_t placed = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i)
        {
            if (!boxes[i])
                continue;
            ++placed;
            const LabelBox& b = *boxes[i];
            EXPECT_EQ(b.w, c.wishes[i].w) << c.name;
            EXPECT_EQ(b.h, c.wishes[i].h) << c.name;
            EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= 600 && b.y + b.h <= 400) << c.name << " " << i;
            EXPECT_FALSE(lf_meet(b, title)) << c.name << " " << i;
            for (std::size_t j = 0; j < boxes.size(); ++j)
            {
                if (j == i)
                    continue;
                if (boxes[j])
                {
                    EXPECT_FALSE(lf_meet(b, *boxes[j])) << c.name << " " << i << " " << j;
                }
                // Nor does it hide the dot of another point.
                const LabelWish& w = c.wishes[j];
                // A point at the same spot as the label's own is skipped, since the label cannot
                // avoid a dot it shares.
                if (w.x != c.wishes[i].x || w.y != c.wishes[i].y)
                {
                    // The dot square runs from w.x - 3 over 7 pixels, covering w.x - 3 to w.x + 3
                    // around the point.
                    EXPECT_FALSE(lf_meet(b, LabelBox{w.x - 3, w.y - 3, 7, 7})) << c.name << " " << i << " " << j;
                }
            }
        }
        EXPECT_GE(placed, c.leastPlaced) << c.name;
    }
    // Points apart keep their labels right beside them; at the right edge the
    // label goes to the left of its point.
    const std::vector<std::optional<LabelBox>> boxes = placeLabels(apart, bounds);
    for (std::size_t i = 0; i < 6; ++i)
    {
        ASSERT_TRUE(boxes[i]);
        // Labels sit 5 px right of their point, but point 5 at x 560 would end at 560 + 5 + 58 =
        // 623, past 600, so it goes left to 560 - 5 - 58 = 497.
        EXPECT_EQ(boxes[i]->x, i == 5 ? apart[i].x - 5 - apart[i].w : apart[i].x + 5) << i;
    }
    // The seventh point, at x 700, lies outside the 600 px bounds and gets no box.
    EXPECT_FALSE(boxes[6]);
}

TEST(Picture, EachLiveAircraftHasAColourOfItsOwn)
{
    // Distances in RGB, which understate how far apart the eye sees them:
    // no repeat, no near-repeat, none lost in the background or taken for
    // another mark.
    const auto distance = [](std::uint32_t p, std::uint32_t q)
    {
        double d2 = 0.0;
        // Takes the three bytes at shifts 0, 8 and 16 and sums their squared differences, a plain
        // Euclidean distance in RGB.
        for (int shift = 0; shift <= 16; shift += 8)
        {
            const double d = static_cast<double>((p >> shift) & 0xFFu) - static_cast<double>((q >> shift) & 0xFFu);
            d2 += d * d;
        }
        return std::sqrt(d2);
    };
    double closest = 1e9;
    for (std::size_t i = 0; i < kTraceColours; ++i)
    {
        // Each trace colour must lie more than 35 from white and from every fixed mark colour, so
        // a track is not taken for one of them.
        for (const std::uint32_t other : {0xFFFFFFu, kStandColour, kStaticColour, kUserColour, kOtherColour})
            EXPECT_GT(distance(traceColour(i), other), 35.0) << i << fmt::format(" {:06X}", traceColour(i));
        for (std::size_t j = 0; j < i; ++j)
            closest = std::min(closest, distance(traceColour(i), traceColour(j)));
        // Colours repeat with period kTraceColours, so index i + kTraceColours gives the same
        // colour as i.
        EXPECT_EQ(traceColour(i + kTraceColours), traceColour(i));
    }
    // No two trace colours in one cycle may come within 20 of each other.
    EXPECT_GT(closest, 20.0);
}

TEST(Picture, ATouchdownIsMarkedOnTheMapAndTheAltitudes)
{
    // The same two moments, once coming down on the ground, once staying in
    // the air a few feet above it: only the first is a touchdown.
    const auto traceLanding = [](bool onGround)
    {
        // DLH1 drops from 1500 ft above ground to 6 ft, and only onGround differs between the two
        // traces; the unchanged static keeps the rest of the picture alike in both.
        return traceOf(table(1000, {object(4, "DLH1", false, "Vora", 50.0500, 8.5600, 1864, false),
                                    object(6, "DLH3*", false, "Vora", 50.0485, 8.5650, 370, true)}) +
                       table(2000, {object(4, "DLH1", false, "Vora", 50.0490, 8.5690, 370, onGround),
                                    object(6, "DLH3*", false, "Vora", 50.0485, 8.5650, 370, true)}));
    };
    const auto blackIn = [](const ovr::win::Image& img, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += img.at(x, y) == 0x000000 ? 1 : 0;
        return n;
    };
    const ovr::win::Image landed = drawTrace(traceLanding(true), {});
    const ovr::win::Image flown = drawTrace(traceLanding(false), {});
    // The bounds stay one pixel in from each band's edges, so only marks inside the panels are
    // compared.
    const int mapTop = kLegendHeight + 1;
    const int mapBottom = kLegendHeight + kPanelSize - 1;
    const int altitudeTop = kLegendHeight + kPanelSize + 1;
    const int altitudeBottom = landed.height - 1;
    // The diamond's black edge: 20 pixels, some under the dot drawn last.
    EXPECT_GE(blackIn(landed, 1, mapTop, kPictureWidth - 1, mapBottom) -
                  blackIn(flown, 1, mapTop, kPictureWidth - 1, mapBottom),
              20);
    // The altitude strip needs a smaller gain of 10 black pixels than the map's 20.
    EXPECT_GE(blackIn(landed, 1, altitudeTop, kPictureWidth - 1, altitudeBottom) -
                  blackIn(flown, 1, altitudeTop, kPictureWidth - 1, altitudeBottom),
              10);
}
