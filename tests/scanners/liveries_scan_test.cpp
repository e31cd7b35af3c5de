// The liveries scan: aircraft.cfg files and sections into liveries, the IVAO
// layout, the walk with its workers, the outputs and the user errors.
#include <atomic>
#include <chrono>
#include <list>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/code_pool.h"
#include "core/encoding.h"
#include "core/globals.h"
#include "core/parameter_controls.h"
#include "core/parameters.h"
#include "core/paths.h"
#include "core/text_convert.h"
#include "core/user_error.h"
#include "liveries/dont_use_titles.h"
#include "liveries/livery_data.h"
#include "liveries/model_database.h"
#include "liveries_fixture.h"
#include "scan_test_support.h"
#include "scanners/aircraft_cfg.h"
#include "scanners/liveries_scan.h"
#include "scanners/package_scans.h"
#include "scanners/scan_lists.h"

namespace ovr::test
{
namespace
{

// ---- one section ----

TEST_F(LiveriesScanTest, SectionWithAirlineAndRegistration)
{
    // The atc_id value is cut at ';', RAMP_CARGO sets the cargo flag, and the blank line and the
    // "// end" line add nothing and raise no entry.
    const auto result = section({"[fltsim.0]", "title=A320 Lufthansa", "icao_airline=DLH", "atc_id=D-ABCD;old",
                                 "atc_parking_types=RAMP_CARGO", "", "// end"});
    EXPECT_EQ(describe(result), (std::vector<std::string>{"DLH||A320|1|A320 Lufthansa|D-ABCD|1"}));
    EXPECT_TRUE(g_incompleteFltsimSections.empty());
}

// One atc_parking_types value and the cargo flag that is expected for it.
struct CargoCase
{
    const char* name;
    const char* parking;
    int cargo;
};

class CargoFlag : public LiveriesScanTest, public ::testing::WithParamInterface<CargoCase>
{
};

TEST_P(CargoFlag, NeedsCargoWithoutGate)
{
    // Cargo is 1 only when the value holds cargo and no gate. "GATE_HEAVY" counts as a gate, and
    // the match ignores letter case and blanks after the comma.
    const auto result = section({"[fltsim.0]", "title=T", "icao_airline=DLH", std::string("atc_parking_types=") +
                                                                                  GetParam().parking});
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(result.front().key.cargo, GetParam().cargo);
}

INSTANTIATE_TEST_SUITE_P(Values, CargoFlag,
                         ::testing::Values(CargoCase{"GateHeavyCargo", "GATE_HEAVY,CARGO", 0},
                                           CargoCase{"RampCargoGate", "ramp_cargo, gate", 0},
                                           CargoCase{"RampCargo", "RAMP_CARGO", 1}, CargoCase{"Lower", "cargo", 1}),
                         caseName);

// One atc_id line, the registration that is expected, and whether an incomplete-section entry is
// expected.
struct AtcCase
{
    const char* name;
    const char* line;
    const char* registration;
    bool entry;
};

class AtcId : public LiveriesScanTest, public ::testing::WithParamInterface<AtcCase>
{
};

TEST_P(AtcId, GivesTheRegistration)
{
    const auto result = section({"[fltsim.0]", "title=T", "icao_airline=DLH", GetParam().line});
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(result.front().registration, GetParam().registration);
    // The negation turns "the list is non-empty" into a bool; on a failure the list is printed.
    EXPECT_EQ(!g_incompleteFltsimSections.empty(), GetParam().entry) << testing::PrintToString(lines(g_incompleteFltsimSections));
}

// Two comma-separated registrations give no registration and no entry. A trailing comma, a '*' or
// thirteen characters give no registration but add an entry, while twelve characters are kept.
INSTANTIATE_TEST_SUITE_P(Values, AtcId,
                         ::testing::Values(AtcCase{"Cut", "atc_id=D-ABCD;old", "D-ABCD", false},
                                           AtcCase{"Two", "atc_id=D-ABCD,D-ABCE", "", false},
                                           AtcCase{"TwoWithBlank", "atc_id=D-ABCD, D-ABCE", "", false},
                                           AtcCase{"TrailingComma", "atc_id=D-ABCD,", "", true},
                                           AtcCase{"Star", "atc_id=D-AB*C", "", true},
                                           AtcCase{"Thirteen", "atc_id=ABCDEFGHIJKLM", "", true},
                                           AtcCase{"Twelve", "atc_id=ABCDEFGHIJKL", "ABCDEFGHIJKL", false}),
                         caseName);

TEST_F(LiveriesScanTest, InvalidAtcIdEntryNamesValueAndTitle)
{
    section({"[fltsim.0]", "title=T", "icao_airline=DLH", "atc_id=D-ABCD,"});
    // The entry names the raw value, with its comma, and then the title.
    EXPECT_EQ(lines(g_incompleteFltsimSections), (std::vector<std::string>{"invalid atc_id=D-ABCD, in: T"}));
}

TEST_F(LiveriesScanTest, AirlineCodesAreCutAndChecked)
{
    // Four-letter codes are cut to their first three letters before they are looked up, so "DLHX"
    // gives DLH and "UPSC" gives UPS.
    auto result = section({"[fltsim.0]", "title=T1", "icao_airline=DLHX"});
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(codeOf(g_airlineCodes, result.front().key.airline), "DLH");
    result = section({"[fltsim.1]", "title=T2", "icao_airline=UPSC"});
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(codeOf(g_airlineCodes, result.front().key.airline), "UPS");
    // An unknown code is listed and the section goes on as one without airline.
    result = section({"[fltsim.2]", "title=T3", "icao_airline=ABCD"});
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(codeOf(g_airlineCodes, result.front().key.airline), "PVT");
    // Airline codes are padded to 13 columns before "in", followed by the file and the section
    // header.
    EXPECT_EQ(lines(g_invalidAirlineCodes), (std::vector<std::string>{"ABCD         in pkg/aircraft.cfg [fltsim.2]"}));
    EXPECT_EQ(lines(g_incompleteFltsimSections),
              (std::vector<std::string>{"pkg/aircraft.cfg [fltsim.2] icao_airline is missing, or it has invalid info "}));
}

TEST_F(LiveriesScanTest, FenixTitleDropsSilentlyOnlyAfterTheAirline)
{
    // When the title line comes before icao_airline, the section is dropped with an entry that
    // says the airline is missing.
    EXPECT_TRUE(section({"[fltsim.0]", "title=FenixA320 X", "icao_airline=DLH"}).empty());
    EXPECT_EQ(lines(g_incompleteFltsimSections),
              (std::vector<std::string>{"pkg/aircraft.cfg [fltsim.0] icao_airline is missing, or it has invalid info "}));
    // The lists are emptied so that the second half sees only its own entries.
    lf_clearScanLists();
    // With the airline read first, the same title drops the section without any entry.
    EXPECT_TRUE(section({"[fltsim.0]", "icao_airline=DLH", "title=FenixA320 X"}).empty());
    EXPECT_TRUE(g_incompleteFltsimSections.empty());
}

TEST_F(LiveriesScanTest, DuplicateKeysDropTheSection)
{
    // Each row gives the lines of one section and the single entry expected for it. The wording
    // differs by key; the atc_id entry alone uses commas.
    const struct
    {
        std::vector<std::string> lines;
        std::string entry;
    } cases[] = {
        {{"[fltsim.0]", "title=A", "icao_airline=DLH", "title=B"}, "pkg [fltsim.0] has more than one title key"},
        {{"[fltsim.0]", "title=A", "icao_airline=DLH", "//icao_airline=BAW", "x=1"},
         "pkg [fltsim.0] has more than one icao_airline key"},
        {{"[fltsim.0]", "title=A", "icao_airline=DLH", "atc_parking_types=GATE", "atc_parking_types=RAMP"},
         "pkg [fltsim.0] has more than one atc_parking_types key"},
        {{"[fltsim.0]", "title=A", "icao_airline=DLH", "atc_id=D-ABCD", "//atc_id=D-ABCE", "x=1"},
         "pkg, [fltsim.0], has more than one atc_id key"},
    };
    for (const auto& c : cases)
    {
        // Entries build up across calls, so the lists are emptied for each row.
        lf_clearScanLists();
        EXPECT_TRUE(section(c.lines).empty()) << c.entry;
        EXPECT_EQ(lines(g_incompleteFltsimSections), (std::vector<std::string>{c.entry}));
    }
    // The same comment as the last line is trimmed away first.
    lf_clearScanLists();
    // Here the commented atc_id is the last line, and it does not count as a second key.
    EXPECT_EQ(section({"[fltsim.0]", "title=A", "icao_airline=DLH", "atc_id=D-ABCD", "//atc_id=D-ABCE"}).size(), 1U);
}

TEST_F(LiveriesScanTest, RulesWithoutAirline)
{
    // Heavy without registration: rejected.
    EXPECT_TRUE(section({"[fltsim.0]", "title=Heavy"}, "B744").empty());
    // With B744 the section has neither airline nor registration, so it is dropped with this
    // entry.
    EXPECT_EQ(g_incompleteFltsimSections.back(), "'pkg' '[fltsim.0]' has no airline and no regcode info");
    // Heavy with a registration the database does not know.
    EXPECT_TRUE(section({"[fltsim.1]", "title=Heavy2", "atc_id=N999ZZ"}, "B744").empty());
    // The registration is known in form but not in the database, so the section is still dropped.
    EXPECT_EQ(g_incompleteFltsimSections.back(), "'pkg' '[fltsim.1]' has no airline and regcode not in dbase");
    // A large type becomes PVT; the database keyword in the title is its registration.
    auto result = section({"[fltsim.2]", "title=Private N123X"});
    // The default type is A320; the airline CLH comes from the database.
    EXPECT_EQ(describe(result), (std::vector<std::string>{"CLH||A320|0|Private N123X|N123X|1"}));
    result = section({"[fltsim.3]", "title=Private plain"});
    // Without a database match the section is kept as PVT with no registration.
    EXPECT_EQ(describe(result), (std::vector<std::string>{"PVT||A320|0|Private plain||1"}));
}

TEST_F(LiveriesScanTest, DatabaseRegistrationReplacesTheKey)
{
    // The registration D-AIZZ is found in the database and overrides the file's values. The
    // airline becomes DLH instead of BAW, the type becomes A320 instead of B738, and the cargo
    // parking gives cargo 0 instead of 1.
    const auto result = section({"[fltsim.0]", "title=Reg", "icao_airline=BAW", "atc_id=D-AIZZ",
                                 "atc_parking_types=CARGO"},
                                "B738");
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(describe(result.front()), "DLH||A320|0|Reg|D-AIZZ|1");
    // mark is 1 only for a livery taken from the database in this file's cases.
    EXPECT_EQ(result.front().key.mark, 1);
}

TEST_F(LiveriesScanTest, StubAndUnknownAirlineLoseTheRegistration)
{
    // A "-STUB" title with a known airline and a ZZZZ airline both end as ZZZ, and the
    // registration is dropped in both cases.
    auto result = section({"[fltsim.0]", "title=Generic-STUB", "icao_airline=DLH", "atc_id=D-AIZZ"});
    EXPECT_EQ(describe(result), (std::vector<std::string>{"ZZZ||A320|0|Generic-STUB||1"}));
    result = section({"[fltsim.1]", "title=Zed", "icao_airline=ZZZZ", "atc_id=D-AIZZ"});
    EXPECT_EQ(describe(result), (std::vector<std::string>{"ZZZ||A320|0|Zed||1"}));
}

TEST_F(LiveriesScanTest, TitlesTakenOnceAndSkipped)
{
    EXPECT_EQ(section({"[fltsim.0]", "title=Same", "icao_airline=DLH"}).size(), 1U);
    // The second use of a title is dropped and listed, even when it has another airline.
    EXPECT_TRUE(section({"[fltsim.1]", "title=Same", "icao_airline=BAW"}).empty());
    EXPECT_EQ(lines(g_incompleteFltsimSections), (std::vector<std::string>{"pkg [fltsim.1] title 'Same' already exists"}));
    // A title with "Fictional" is dropped without an entry; the count check after the
    // g_dontUseTitles case shows that the listed titles add none either.
    EXPECT_TRUE(section({"[fltsim.2]", "title=A Fictional one", "icao_airline=DLH"}).empty());
    g_dontUseTitles = {"Never"};
    EXPECT_TRUE(section({"[fltsim.3]", "title=Never", "icao_airline=DLH"}).empty());
    EXPECT_EQ(g_incompleteFltsimSections.size(), 1U);
    // A section with no title line is dropped with an entry that names only "pkg".
    EXPECT_TRUE(section({"[fltsim.4]", "icao_airline=DLH"}).empty());
    EXPECT_EQ(g_incompleteFltsimSections.back(), "pkg [fltsim.4] misses title");
}

TEST_F(LiveriesScanTest, DatabaseKeyWithoutModelIsReported)
{
    EXPECT_TRUE(section({"[fltsim.0]", "title=NoModel", "atc_id=G-NOMO"}).empty());
    // D-AIZZ-style registrations that the database maps without a model give this entry.
    EXPECT_EQ(g_incompleteFltsimSections.back(), "pkg [fltsim.0] title 'NoModel' has no airline or model");
}

// ---- one file ----

TEST_F(LiveriesScanTest, FileYieldsItsSectionsInOrder)
{
    // Headers are matched without regard to letter case. The "[Other]" header, even with blanks
    // before it, ends the fltsim section, so "Lost" is never read. "abcdef[x]" is not a header.
    // The [General] type b738 is upper-cased and applies to every section.
    const auto result = readFile("p/aircraft.cfg", "[General]\r\nicao_type_designator=b738\r\n\r\n"
                                                   "[FLTSIM.1]\r\ntitle=One\r\nicao_airline=DLH\r\n"
                                                   "  [Other]\r\ntitle=Lost\r\n"
                                                   "[fltsim.0]\r\nabcdef[x]\r\ntitle=Two\r\nicao_airline=BAW\r\n");
    // The sections come out in file order, [FLTSIM.1] before [fltsim.0], and not in number order.
    EXPECT_EQ(describe(result), (std::vector<std::string>{"DLH||B738|0|One||1", "BAW||B738|0|Two||1"}));
    // The read leaves the running-task count at zero.
    EXPECT_EQ(g_runningScanTasks.load(), 0);
}

TEST_F(LiveriesScanTest, FileChecks)
{
    // A file without a fltsim section is listed, and its unknown type is listed too; model codes
    // are padded to 17 columns before "in".
    EXPECT_TRUE(readFile("a/aircraft.cfg", "[General]\nicao_type_designator=XXXX\n").empty());
    EXPECT_EQ(lines(g_cfgFilesWithoutFltsim), (std::vector<std::string>{"a/aircraft.cfg"}));
    EXPECT_EQ(lines(g_invalidModelCodes), (std::vector<std::string>{"XXXX             in a/aircraft.cfg"}));

    // One section numbered 10001 drops the whole file, including the valid [fltsim.0], and adds
    // one entry for the file.
    EXPECT_TRUE(readFile("b/aircraft.cfg", "icao_type_designator=A320\n[fltsim.0]\ntitle=B0\nicao_airline=DLH\n"
                                           "[fltsim.10001]\ntitle=B1\n")
                    .empty());
    EXPECT_EQ(lines(g_invalidAircraftCfgFiles),
              (std::vector<std::string>{"b/aircraft.cfg contains a [fltsim.x] section with a number < 0 or > 10000"}));

    // An eleven-digit number is only logged: the invalid-file list keeps its single entry from b.
    EXPECT_TRUE(readFile("c/aircraft.cfg", "icao_type_designator=A320\n[fltsim.99999999999]\ntitle=C\n").empty());
    EXPECT_TRUE(logMentions("fltsim num 99999999999 incorrect"));
    EXPECT_EQ(g_invalidAircraftCfgFiles.size(), 1U);

    // A comment after the header is accepted, and a type line placed after the section still
    // applies to it.
    EXPECT_EQ(readFile("d/aircraft.cfg", "[fltsim.5] // spare\ntitle=D\nicao_airline=DLH\nicao_type_designator=A320\n")
                  .size(),
              1U);

    // A file under a pmdg-aircraft-737 folder gives no liveries and adds no invalid-file entry.
    EXPECT_TRUE(readFile("pmdg-aircraft-737/aircraft.cfg", "[fltsim.0]\ntitle=E\n").empty());
    EXPECT_EQ(g_invalidAircraftCfgFiles.size(), 1U);
    EXPECT_TRUE(readFile("f/aircraft.cfg", "[fltsim.0]\ntitle=F\n").empty());
    // Without a type anywhere in the file, the file is dropped and this entry is added.
    EXPECT_EQ(g_invalidAircraftCfgFiles.back(), "Line icao_type_designator= is missing in [General] section of f/aircraft.cfg");

    // B38M is replaced by B738 and reported once for the file, although two sections use it.
    EXPECT_EQ(readFile("g/aircraft.cfg", "icao_type_designator=B38M\n[fltsim.0]\ntitle=G0\nicao_airline=DLH\n"
                                         "[fltsim.1]\ntitle=G1\nicao_airline=DLH\n")
                  .size(),
              2U);
    EXPECT_EQ(g_scanFixes, (std::vector<std::string>{"Model fix: B38M found in g/aircraft.cfg changed into B738"}));
    EXPECT_EQ(g_runningScanTasks.load(), 0);
}

TEST_F(LiveriesScanTest, TwoHeadersInARow)
{
    // [fltsim.0] is ended at once by the next header, so only [fltsim.1] gives a livery.
    EXPECT_EQ(readFile("h/aircraft.cfg", "icao_type_designator=A320\n[fltsim.0]\n[fltsim.1]\ntitle=H\nicao_airline=DLH\n")
                  .size(),
              1U);
    // The empty section gets two entries: the airline entry with the full path, and the title
    // entry with only the folder name "h".
    EXPECT_EQ(lines(g_incompleteFltsimSections),
              (std::vector<std::string>{"h/aircraft.cfg [fltsim.0] icao_airline is missing, or it has invalid info ",
                                        "h [fltsim.0] misses title"}));
}

TEST_F(LiveriesScanTest, Encodings)
{
    // The same title is given in UTF-8, in UTF-16 little-endian with a byte-order mark, and as a
    // single-byte text. All three must come out as the same UTF-8 bytes.
    const std::string body = "icao_type_designator=A320\r\n[fltsim.0]\r\ntitle=Caf\xc3\xa9\r\nicao_airline=DLH\r\n";
    std::string utf16 = "\xff\xfe";
    // Each ASCII character followed by a zero byte is its UTF-16 little-endian code unit.
    for (char c : std::string("icao_type_designator=A320\r\n[fltsim.0]\r\ntitle=Caf"))
    {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    // The explicit length of 2 keeps the zero byte, which a plain string literal would end at.
    utf16 += std::string("\xe9\0", 2);
    for (char c : std::string("\r\nicao_airline=DLH\r\n"))
    {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    const std::string ansi = "icao_type_designator=A320\r\n[fltsim.0]\r\ntitle=Caf\xe9\r\nicao_airline=DLH\r\n";
    for (const auto& [name, content] : {std::pair{"utf8", body}, std::pair{"utf16", utf16}, std::pair{"ansi", ansi}})
    {
        // The lists are emptied for each encoding, so that the duplicate-title rule does not drop
        // the second and third reads.
        lf_clearScanLists();
        const auto result = readFile(fs::path(name) / "aircraft.cfg", content);
        ASSERT_EQ(result.size(), 1U) << name;
        EXPECT_EQ(result.front().title, "Caf\xc3\xa9") << name;
    }
}

// The 4 KB boundary, in both encodings: a UTF-8 character that straddles it,
// a Windows-1252 byte just after 4 KB of ASCII. The title reaches
// LiveriesScanned.xml as UTF-8.
struct BoundaryCase
{
    // One boundary case: the city's bytes in the file's encoding and the file offset that its
    // first non-ASCII byte must land on.
    const char* name;
    std::string city;   // the title's city in the file's encoding
    std::size_t offset; // of its first byte that is not ASCII
};

class EncodingBoundary : public LiveriesScanTest, public ::testing::WithParamInterface<BoundaryCase>
{
};

TEST_P(EncodingBoundary, TitleReadWhole)
{
    // The head is 67 bytes and ends in an open comment, so the padding is read as comment text and
    // adds no key.
    const std::string head = "[General]\nicao_type_designator=A320\n[fltsim.0]\nicao_airline=DLH\n// ";
    const std::string title = "\ntitle=K";
    // title is 8 bytes, so for the UTF-8 case pad = 4095 - 67 - 8 = 4020: the two-byte sequence
    // starts at offset 4095 and ends at 4096. For Windows-1252, pad is 4021, which puts the single
    // byte at 4096.
    const std::size_t pad = GetParam().offset - head.size() - title.size();
    const std::string content = head + std::string(pad, 'x') + title + GetParam().city + "\n";
    // This guards the arithmetic, so that the case really tests the offset it names.
    ASSERT_EQ(content.find(GetParam().city), GetParam().offset);
    writeFile(folder() / "enc" / "pkg" / "aircraft.cfg", content);
    std::vector<fs::path> folders{folder() / "enc"};
    ASSERT_EQ(lf_scanLiveryFolders(folders), ScanOutcome::written);
    const std::string xml = ovr::test::readFile(g_liveriesScannedXmlPath);
    // The whole output must be valid UTF-8, and the title must appear converted, with nothing lost
    // at the boundary.
    EXPECT_TRUE(gf_isValidUtf8(xml));
    EXPECT_NE(xml.find("t=\"K\xC3\xB6ln\""), std::string::npos) << xml;
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodingBoundary,
                         ::testing::Values(BoundaryCase{"Utf8", "\xC3\xB6ln", 4095},
                                           BoundaryCase{"Windows1252", "\xF6ln", 4096}),
                         caseName);

// A file without a type of its own takes the type of its stock container.
TEST_F(LiveriesScanTest, StockBaseContainerGivesTheType)
{
    // C172 is added to the known models before the read, so that the type taken from the container
    // is accepted.
    g_knownModels.insert("C172");
    const auto result = readFile("stock/aircraft.cfg",
                                 "[General]\n[fltsim.0]\ntitle=Club C172\nicao_airline=DLH\n"
                                 "[VARIATION]\nbase_container=..\\Asobo_C172sp_classic\n");
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(describe(result.front()), "DLH||C172|0|Club C172||1");
}

TEST_F(LiveriesScanTest, MissingAndGarbageFiles)
{
    // lf_searchLiveriesinFile is called directly here, so the count is set by hand; the check at
    // the end expects it back at zero.
    g_runningScanTasks.store(1);
    EXPECT_TRUE(lf_searchLiveriesinFile(1, "nowhere/aircraft.cfg").empty());
    // A file that is gone is skipped without a word.
    EXPECT_FALSE(logMentions("nowhere"));
    std::string garbage;
    for (int i = 0; i < 70000; ++i)
        garbage.push_back(static_cast<char>((i * 7919) & 0xFF));
    EXPECT_TRUE(readFile("garbage/aircraft.cfg", garbage).empty());
    // One line of over a mebibyte with no line break gives no livery.
    EXPECT_EQ(readFile("long/aircraft.cfg", "icao_type_designator=A320 [fltsim.0] " + std::string(1 << 20, 'x')).size(),
              0U);
    EXPECT_EQ(g_runningScanTasks.load(), 0);
}

// ---- IVAO ----

TEST_F(LiveriesScanTest, IvaoModelFromPath)
{
    // The model is read from the folder that starts with "IVAO_" under SimObjects\Airplanes, and
    // the "WLfa" after B738 is cut away.
    EXPECT_EQ(lf_ivaoModelFromPath("C:\\x\\IVAO_MTL\\SimObjects\\Airplanes\\IVAO_B738WLfa\\aircraft.cfg"), "B738");
    // A lower-case "a320" is refused and listed.
    EXPECT_EQ(lf_ivaoModelFromPath("/x/ivao_x-csl/SimObjects/Airplanes/IVAO_a320x/Aircraft.CFG"), "");
    EXPECT_EQ(lines(g_invalidModelCodes),
              (std::vector<std::string>{"a320             in /x/ivao_x-csl/SimObjects/Airplanes/IVAO_a320x/Aircraft.CFG"}));
    // A path without SimObjects/Airplanes gives no model, and its entry has an empty code padded
    // to 17 columns.
    EXPECT_EQ(lf_ivaoModelFromPath("/x/IVAO_MTL/IVAO_B738/aircraft.cfg"), "");
    EXPECT_EQ(g_invalidModelCodes.back(), "                 in /x/IVAO_MTL/IVAO_B738/aircraft.cfg");
}

TEST_F(LiveriesScanTest, IvaoSections)
{
    // The model folder has a texture.DLH folder and a plain TEXTURE folder.
    const fs::path dir = folder() / "x" / "IVAO_MTL" / "SimObjects" / "Airplanes" / "IVAO_B738";
    fs::create_directories(dir / "texture.DLH");
    fs::create_directories(dir / "TEXTURE");
    // Sections 0 to 6 cover: a quoted title with blanks, an airline read from the title, no
    // airline in the title, an unknown airline XYZ, a registration only, a texture folder that
    // does not exist, and duplicate keys.
    writeFile(dir / "aircraft.cfg", "[fltsim.0]\ntitle=\"  B738 DLH Lufthansa  \"\ntexture=dlh\nui_variation=x\n"
                                    "[fltsim.1]\ntitle=B738BAW\n"
                                    "[fltsim.2]\ntitle=Boeing 738 UPS\ntexture=DLH\n"
                                    "[fltsim.3]\ntitle=B738 XYZ Test\n"
                                    "[fltsim.4]\ntitle=Reg only\natc_id=D-AIZZ\n"
                                    "[fltsim.5]\ntitle=B738 CLH\ntexture=missing\n"
                                    "[fltsim.6]\ntitle=B738 DLH again\nui=[x]\natc_parking_types=A\natc_parking_types=B\n");
    g_runningScanTasks.store(1);
    const auto result = lf_searchLiveriesinIVAOFile(2, dir / "aircraft.cfg");
    // [fltsim.0] matches texture.DLH through texture=dlh. The registration-only section takes DLH
    // and A320 from the database. [fltsim.6] is kept despite its duplicate atc_parking_types lines
    // and the "ui=[x]" line.
    EXPECT_EQ(describe(result), (std::vector<std::string>{"DLH||B738|0|B738 DLH Lufthansa||2", "BAW||B738|0|B738BAW||2",
                                                          "DLH||A320|0|Reg only|D-AIZZ|2",
                                                          "DLH||B738|0|B738 DLH again||2"}));
    EXPECT_TRUE(logMentions("removed spaces around title '  B738 DLH Lufthansa  ' --> 'B738 DLH Lufthansa'"));
    const std::string F = dir.string();
    // Only the sections with no airline and the one with a missing texture folder become entries;
    // XYZ goes to the airline list instead.
    EXPECT_EQ(lines(g_incompleteFltsimSections),
              (std::vector<std::string>{F + " [fltsim.2] misses airlinecode in title: Boeing 738 UPS, and no regcode",
                                        (dir / "texture.missing").string() + " [fltsim.5] does not exist"}));
    EXPECT_EQ(lines(g_invalidAirlineCodes),
              (std::vector<std::string>{"XYZ          in " + (dir / "aircraft.cfg").string() + " [fltsim.3]"}));
    EXPECT_EQ(g_runningScanTasks.load(), 0);
}

TEST_F(LiveriesScanTest, IvaoMarkedFolderWantsW)
{
    // The "W" in the folder name IVAO_B738WLfa marks it.
    const fs::path dir = folder() / "x" / "IVAO_MTL" / "SimObjects" / "Airplanes" / "IVAO_B738WLfa";
    fs::create_directories(dir / "texture");
    writeFile(dir / "aircraft.cfg", "[fltsim.0]\ntitle=B738W DLH\n[fltsim.1]\ntitle=B738 BAW\n");
    g_runningScanTasks.store(1);
    const auto result = lf_searchLiveriesinIVAOFile(1, dir / "aircraft.cfg");
    // Only the title with "B738W" is taken; "B738 BAW" is dropped and raises the single entry.
    EXPECT_EQ(describe(result), (std::vector<std::string>{"DLH||B738|0|B738W DLH||1"}));
    EXPECT_EQ(g_incompleteFltsimSections.size(), 1U);
}

// ---- the scan ----


TEST_F(LiveriesScanTest, AutomaticScanWritesTheFileAndTurnsItselfOff)
{
    // Two packages: an AIG one with SimObjects/Airplanes, and a user one where an upper-case
    // AIRCRAFT.CFG is read.
    writeFile(community() / "aig-aitraffic-oci-beta" / "SimObjects" / "Airplanes" / "A" / "aircraft.cfg",
              cfg("A320", {{"AIG DLH", "DLH"}, {"AIG BAW", "BAW"}}));
    writeFile(community() / "user-aitraffic-x" / "B" / "AIRCRAFT.CFG", cfg("B738", {{"User DLH", "DLH"}}));
    // A .bak copy is not read, and a folder named "airport-x" is skipped.
    writeFile(community() / "user-aitraffic-x" / "B" / "aircraft.cfg.bak", cfg("B738", {{"Bak", "DLH"}}));
    writeFile(community() / "user-aitraffic-x" / "airport-x" / "aircraft.cfg", cfg("B738", {{"Airport", "DLH"}}));
    // A file with no fltsim section ends up in the no-fltsim text file.
    writeFile(community() / "user-aitraffic-x" / "C" / "aircraft.cfg", "[General]\nicao_type_designator=A320\n");
    gf_scanLiveries();
    const std::string xml = ovr::test::readFile(g_liveriesScannedXmlPath);
    // The element is written with exactly these attributes and in this order.
    EXPECT_NE(xml.find("<l a=\"BAW\" m=\"A320\" t=\"AIG BAW\" />"), std::string::npos) << xml;
    // AIG BAW comes before AIG DLH, which is not file order, and the AIG package comes before the
    // user package.
    EXPECT_LT(xml.find("AIG BAW"), xml.find("AIG DLH"));
    EXPECT_LT(xml.find("AIG DLH"), xml.find("User DLH"));
    EXPECT_EQ(xml.find("Bak"), std::string::npos);
    EXPECT_EQ(xml.find("Airport"), std::string::npos);
    // After a successful automatic scan, SCAN_LIVERIES is false both in memory and in
    // parameters.xml.
    EXPECT_FALSE(SCAN_LIVERIES.current.load());
    EXPECT_NE(ovr::test::readFile("parameters.xml").find(R"(name="SCAN_LIVERIES" value="false")"), std::string::npos);
    EXPECT_TRUE(comboLastEnabled());
    // The log counts liveries per package, in the singular "liverie" for one.
    EXPECT_TRUE(logHas("2 liveries found in " + (community() / "aig-aitraffic-oci-beta").string()));
    EXPECT_TRUE(logHas("1 liverie found in " + (community() / "user-aitraffic-x").string()));
    EXPECT_TRUE(logHas("3 in total"));
    EXPECT_TRUE(logHas("No errors"));
    EXPECT_TRUE(logHas("Information:"));
    EXPECT_EQ(ovr::test::readFile(g_aircraftCfgWithNoFltsimSectionTxtPath),
              (community() / "user-aitraffic-x" / "C" / "aircraft.cfg").string() + "\n");
    // With no errors, output/errors is not created.
    EXPECT_FALSE(fs::exists(g_outputErrorsPath));
    // The shared lists are empty after the scan.
    EXPECT_TRUE(g_liveries.empty());
    EXPECT_TRUE(g_scanTitles.empty());
}

TEST_F(LiveriesScanTest, SelectorOrderAndCvt)
{
    // The candidates are: a _CVT_ variant, two oci variants, an IVAO_MTL folder, a user package
    // and a name ending in .zip.
    for (const char* name : {"aig-aitraffic-oci_CVT_", "aig-aitraffic-oci-beta", "aig-aitraffic-oci-z", "IVAO_MTL",
                             "user-aitraffic-x", "fsltl-traffic-base.zip"})
        fs::create_directories(community() / name);
    // With "MTL, AIG" the expected list is IVAO_MTL, then aig-aitraffic-oci-beta, then the user
    // package. The _CVT_ folder, the -z folder and the .zip folder are not chosen.
    AI_PACKAGE_SELECTOR.setValue("MTL, AIG");
    std::vector<fs::path> folders;
    lf_findAIPackagesAutomatically(community(), folders);
    EXPECT_EQ(folders, (std::vector<fs::path>{community() / "IVAO_MTL", community() / "aig-aitraffic-oci-beta",
                                              community() / "user-aitraffic-x"}));
    AI_PACKAGE_SELECTOR.setValue("nonsense");
    // A selector value that is not understood throws.
    EXPECT_THROW(lf_findAIPackagesAutomatically(community(), folders), std::runtime_error);
}

TEST_F(LiveriesScanTest, UserErrors)
{
    // This returns the user error code of one scan, or 0 when the scan throws none.
    auto codeOfScan = [] {
        try
        {
            gf_scanLiveries();
        }
        catch (const UserErrorException& e)
        {
            return e.code();
        }
        return 0;
    };
    // An empty Community gives 43 and a Community with only an empty user package gives 143. Both
    // leave the scan due and the combo enabled.
    EXPECT_EQ(codeOfScan(), 43);
    EXPECT_TRUE(comboLastEnabled());
    fs::create_directories(community() / "user-aitraffic-empty");
    EXPECT_EQ(codeOfScan(), 143);
    EXPECT_TRUE(comboLastEnabled());
    EXPECT_TRUE(SCAN_LIVERIES.current.load());

    // With automatic search off, the codes depend on the lfolder settings: 48 with none set, 53
    // for an empty lfolder4, and 243 once lfolder2 points to a folder that does not exist, which
    // is logged by name.
    LIG_AUTOMATIC.current.store(false);
    EXPECT_EQ(codeOfScan(), 48);
    EXPECT_FALSE(comboLastEnabled());
    lfolder4.setValue((community() / "user-aitraffic-empty").string());
    EXPECT_EQ(codeOfScan(), 53);
    EXPECT_FALSE(comboLastEnabled());
    lfolder2.setValue((folder() / "missing").string());
    EXPECT_EQ(codeOfScan(), 243);
    EXPECT_TRUE(logMentions("lfolder2: '" + (folder() / "missing").string() + "' does not exist"));
    EXPECT_TRUE(SCAN_LIVERIES.current.load());
}

// What an earlier scan left, which a rescan replaces only by its own.
constexpr std::string_view kLastScan =
    R"(<?xml version="1.0"?><root><liveries><l a="DLH" m="A320" t="Kept"/></liveries></root>)";

// One scan that finds nothing, and the code prefix expected in the warning that reports it.
struct NothingFound
{
    const char* name;
    bool automatic;
    const char* lfolder; // under the test's folder; nullptr: none set
    bool lfolderThere;   // the lfolder exists (empty)
    bool emptyPackage;   // an empty user-aitraffic package in Community
    const char* warning;
};

class RescanFindingNothing : public LiveriesScanTest, public ::testing::WithParamInterface<NothingFound>
{
};

// A packages drive that is not there (no package, an empty folder, an
// lfolder that is gone) keeps the last good scan in use, says so, and the
// next start scans again.
TEST_P(RescanFindingNothing, KeepsTheLastGoodScan)
{
    const NothingFound& c = GetParam();
    // A last scan and its error list are in place, so the four conditions that throw in UserErrors
    // are only logged here.
    writeFile(g_liveriesScannedXmlPath, kLastScan);
    writeFile(g_invalidAirlineCodesTxtPath, "XYZ of the last scan\n");
    LIG_AUTOMATIC.current.store(c.automatic);
    if (c.lfolder != nullptr)
        lfolder0.setValue((folder() / c.lfolder).string());
    if (c.lfolderThere)
        fs::create_directories(folder() / c.lfolder);
    if (c.emptyPackage)
        fs::create_directories(community() / "user-aitraffic-empty");

    EXPECT_NO_THROW(gf_scanLiveries());

    // Both files stay byte for byte as the last scan left them.
    EXPECT_EQ(ovr::test::readFile(g_liveriesScannedXmlPath), kLastScan);
    EXPECT_EQ(ovr::test::readFile(g_invalidAirlineCodesTxtPath), "XYZ of the last scan\n");
    // The scan stays due, so the next start scans again.
    EXPECT_TRUE(SCAN_LIVERIES.current.load());
    EXPECT_TRUE(comboLastEnabled());
    EXPECT_TRUE(logMentions("==> The liveries scan found nothing (" + std::string(c.warning)));
    EXPECT_TRUE(logMentions("the liveries of the last scan in output/LiveriesScanned.xml are used"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RescanFindingNothing,
                         ::testing::Values(NothingFound{"no_package", true, nullptr, false, false, "43: "},
                                           NothingFound{"empty_package", true, nullptr, false, true, "143: "},
                                           NothingFound{"empty_lfolder", false, "empty", true, false, "53: "},
                                           NothingFound{"missing_lfolder", false, "unmounted", false, false,
                                                        "243: "}),
                         caseName);

// A scan whose file cannot be saved (the disk full) keeps the last one and
// its lists, never logs the write as done, and stays due; without a last
// one it is a user error that says so.
TEST_F(LiveriesScanTest, AScanThatCannotBeSavedKeepsTheLastOne)
{
    // The new scan finds one livery but has nowhere to save it.
    writeFile(community() / "user-aitraffic-x" / "a" / "aircraft.cfg", cfg("A320", {{"New DLH", "DLH"}}));
    writeFile(g_liveriesScannedXmlPath, kLastScan);
    writeFile(g_invalidAirlineCodesTxtPath, "XYZ of the last scan\n");
    // The temporary file cannot be made where a folder (that holds a file)
    // has its name.
    fs::path temporary = g_liveriesScannedXmlPath;
    // ".tmp" is appended to the full name, giving LiveriesScanned.xml.tmp next to the output.
    temporary += ".tmp";
    writeFile(temporary / "in the way", "x");

    EXPECT_NO_THROW(gf_scanLiveries());

    EXPECT_EQ(ovr::test::readFile(g_liveriesScannedXmlPath), kLastScan);
    EXPECT_EQ(ovr::test::readFile(g_invalidAirlineCodesTxtPath), "XYZ of the last scan\n");
    EXPECT_TRUE(SCAN_LIVERIES.current.load());
    EXPECT_TRUE(logMentions("==> 1 liveries could not be saved in output/LiveriesScanned.xml"));
    EXPECT_TRUE(logMentions("The new liveries scan could not be saved: the liveries of the last scan"));
    // The line that reports a successful save is never logged.
    EXPECT_FALSE(logMentions("liveries in output/LiveriesScanned.xml"));

    // Without a last scan to keep, the same failure becomes user error 51, and no output file is
    // left behind.
    fs::remove(g_liveriesScannedXmlPath);
    try
    {
        gf_scanLiveries();
        ADD_FAILURE() << "no user error";
    }
    catch (const UserErrorException& e)
    {
        EXPECT_EQ(e.code(), 51);
        EXPECT_STREQ(e.what(),
                     "51: output/LiveriesScanned.xml could not be saved (is the disk full?), see Log.txt");
    }
    EXPECT_FALSE(fs::exists(g_liveriesScannedXmlPath));
}

TEST_F(LiveriesScanTest, PrioritizeAndDuplicates)
{
    const fs::path one = folder() / "one";
    const fs::path two = folder() / "two";
    writeFile(one / "a" / "aircraft.cfg", cfg("A320", {{"One DLH", "DLH"}}));
    writeFile(two / "a" / "aircraft.cfg", cfg("A320", {{"Two DLH", "DLH"}, {"Two BAW", "BAW"}}));
    // The missing folder in the middle is logged and skipped, and the scan goes on to "two".
    std::vector<fs::path> folders{one, folder() / "missing", two};
    // With prioritize on, "Two DLH" is left out because folder one already gives a DLH A320, while
    // "Two BAW" is kept. The log still counts 3 in total.
    LIG_PRIORITIZE.current.store(true);
    ASSERT_EQ(lf_scanLiveryFolders(folders), ScanOutcome::written);
    std::string xml = ovr::test::readFile(g_liveriesScannedXmlPath);
    EXPECT_EQ(xml.find("Two DLH"), std::string::npos);
    EXPECT_NE(xml.find("Two BAW"), std::string::npos);
    EXPECT_TRUE(logHas((folder() / "missing").string() + " does not exist, skipped!"));
    EXPECT_TRUE(logHas("3 in total"));
    LIG_PRIORITIZE.current.store(false);
    // With prioritize off, the same folders keep "Two DLH".
    ASSERT_EQ(lf_scanLiveryFolders(folders), ScanOutcome::written);
    xml = ovr::test::readFile(g_liveriesScannedXmlPath);
    EXPECT_NE(xml.find("Two DLH"), std::string::npos);

    LiveryData a;
    a.title = "T";
    a.key.airline = gf_airlineId("DLH");
    a.key.model = gf_modelId("A320");
    // The three liveries share title, airline and model; they differ only in cargo or in
    // registration.
    LiveryData cargo = a;
    cargo.key.cargo = 1;
    LiveryData reg = a;
    reg.registration = "D-ABCD";
    g_liveries = {a, cargo, reg};
    // One is removed, and the first of the two kept has cargo 0.
    EXPECT_EQ(lf_removeDuplicateLiveries(), 1U);
    ASSERT_EQ(g_liveries.size(), 2U);
    EXPECT_EQ(g_liveries[0].key.cargo, 0);
    g_liveries.clear();
}

TEST_F(LiveriesScanTest, ErrorListsAreSortedAndSummarised)
{
    // "B" sorts before "b" in byte order. The three "x" entries are written once but counted as 3.
    // g_scanFixes is written in insertion order.
    g_invalidAirlineCodes = {"b", "B"};
    g_incompleteFltsimSections = {"x", "x", "x"};
    g_scanFixes = {"z", "a"};
    lf_writeScanErrors();
    EXPECT_EQ(ovr::test::readFile(g_invalidAirlineCodesTxtPath), "B\nb\n");
    EXPECT_EQ(ovr::test::readFile(g_incompleFltsimSectionsTxtPath), "x\n");
    EXPECT_EQ(ovr::test::readFile(g_fixesTxtPath), "z\na\n");
    EXPECT_TRUE(logHas("    2 invalid airline codes, see output/errors/InvalidAirlineCodes.txt"));
    EXPECT_TRUE(logHas("    3 incomplete [fltsim.x] sections, see output/errors/IncompleFltsimSections.txt"));
    EXPECT_TRUE(logHas("    2 fixes, see output/errors/Fixes.txt"));
    // A user's own file in output/errors keeps the folder.
    writeFile(g_outputErrorsPath / "mine.txt", "x");
    lf_removeScanOutputs();
    EXPECT_TRUE(logMentions("problems with removing previous files: "));
    EXPECT_FALSE(fs::exists(g_invalidAirlineCodesTxtPath));
}

// When output/errors cannot be made, the summary names no file.
TEST_F(LiveriesScanTest, ErrorListsThatCannotBeWrittenAreNotNamed)
{
    // A file with the folder's name stops output/errors from being made.
    writeFile(g_outputErrorsPath, "a file where the folder belongs");
    g_invalidAirlineCodes = {"b"};
    g_invalidModelCodes = {"X"};
    g_scanFixes = {"z"};
    lf_writeScanErrors();
    // The counts are still logged, each without the file name.
    EXPECT_TRUE(logHas("    1 invalid airline code"));
    EXPECT_TRUE(logHas("    1 invalid model code"));
    EXPECT_TRUE(logHas("    1 fixes"));
    EXPECT_FALSE(logMentions(", see output/errors/"));
    lf_clearScanLists();
}

TEST_F(LiveriesScanTest, WalkRules)
{
    const fs::path root = folder() / "walk";
    // The "airport" folder is skipped, and "Aircraft.CFG" is read whatever the letter case.
    writeFile(root / "airport" / "aircraft.cfg", cfg("A320", {{"Skipped", "DLH"}}));
    writeFile(root / "Ok" / "Aircraft.CFG", cfg("A320", {{"Taken", "DLH"}}));
    // aircraft_old.cfg is not a name the walk reads.
    writeFile(root / "ok" / "aircraft_old.cfg", cfg("A320", {{"Old", "DLH"}}));
    lf_scanFolder4Liveries(1, root);
    ASSERT_EQ(g_liveries.size(), 1U);
    EXPECT_EQ(g_liveries.front().title, "Taken");
    g_liveries.clear();
    // A scanned folder whose own path holds "airport" gives only its own files.
    writeFile(folder() / "my-airport" / "aircraft.cfg", cfg("A320", {{"Top", "DLH"}}));
    writeFile(folder() / "my-airport" / "sub" / "aircraft.cfg", cfg("A320", {{"Below", "DLH"}}));
    lf_scanFolder4Liveries(1, folder() / "my-airport");
    ASSERT_EQ(g_liveries.size(), 1U);
    EXPECT_EQ(g_liveries.front().title, "Top");
    g_liveries.clear();
}

// A folder whose path is one byte short of the limit is entered; one of the
// limit's length is not.
TEST_F(LiveriesScanTest, WalkPathLimit)
{
    const fs::path root = folder() / "limit";
    // named builds a path under root of exactly the given number of UTF-8 bytes. It measures root
    // plus the first character, then appends 'd's for the rest.
    const auto named = [&](char first, std::size_t bytes) {
        const std::size_t used = gf_pathToUtf8(root / std::string(1, first)).size();
        return root / (std::string(1, first) + std::string(bytes - used, 'd'));
    };
    const fs::path shorter = named('a', kMaxWalkPathBytes - 1);
    // A folder at exactly kMaxWalkPathBytes is not entered, while one of a byte less is.
    const fs::path limit = named('b', kMaxWalkPathBytes);
    ASSERT_EQ(gf_pathToUtf8(shorter).size(), kMaxWalkPathBytes - 1);
    ASSERT_EQ(gf_pathToUtf8(limit).size(), kMaxWalkPathBytes);
    writeFile(shorter / "aircraft.cfg", cfg("A320", {{"Entered", "DLH"}}));
    writeFile(limit / "aircraft.cfg", cfg("A320", {{"Not entered", "DLH"}}));
    lf_scanFolder4Liveries(1, root);
    ASSERT_EQ(g_liveries.size(), 1U);
    EXPECT_EQ(describe(g_liveries.front()), "DLH||A320|0|Entered||1");
    g_liveries.clear();
}

// Links to folders are followed, but each real folder is read once: links
// back to a parent end, and a folder linked from elsewhere in the package
// gives its liveries once.
struct LinkedTreeCase
{
    const char* name;
    // Each link gives its path and its target, both relative to the root.
    std::vector<std::pair<const char*, const char*>> links; // link path -> target, both under the root
    std::vector<std::string> titles;
};

class LinkedTrees : public LiveriesScanTest, public ::testing::WithParamInterface<LinkedTreeCase>
{
};

TEST_P(LinkedTrees, EachFolderOnce)
{
    const fs::path root = folder() / "pkg";
    writeFile(root / "SimObjects" / "A" / "aircraft.cfg", cfg("A320", {{"A", "DLH"}}));
    writeFile(root / "SimObjects" / "B" / "aircraft.cfg", cfg("B738", {{"B", "CLH"}}));
    // The parent folder is made first, because create_directory_symlink needs it to exist.
    for (const auto& [link, target] : GetParam().links)
    {
        fs::create_directories((root / link).parent_path());
        fs::create_directory_symlink(root / target, root / link);
    }
    lf_scanFolder4Liveries(1, root);
    std::vector<std::string> titles;
    for (const LiveryData& livery : g_liveries)
        titles.push_back(livery.title);
    // Whatever the links, A and B appear once each and in walk order, with no entries added.
    EXPECT_EQ(titles, GetParam().titles);
    EXPECT_TRUE(g_incompleteFltsimSections.empty());
    g_liveries.clear();
}

// Long link names keep the walk of today's loops short enough to end when
// the guard is missing, so the case fails instead of hanging.
#define LONG_LINK "linked-back-to-the-package-folder-for-a-test-of-loops"
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkedTrees,
    ::testing::Values(
        LinkedTreeCase{"NoLinks", {}, {"A", "B"}},
        LinkedTreeCase{"LinkToParent", {{"SimObjects/A/" LONG_LINK, "SimObjects"}}, {"A", "B"}},
        LinkedTreeCase{"TwoLinksToParent",
                       {{"SimObjects/A/" LONG_LINK "1", "."}, {"SimObjects/A/" LONG_LINK "2", "."}},
                       {"A", "B"}},
        LinkedTreeCase{"LinkToSibling", {{"SimObjects/A/toB", "SimObjects/B"}}, {"A", "B"}},
        LinkedTreeCase{"LinkToItself", {{"SimObjects/A/self", "SimObjects/A/self"}}, {"A", "B"}}),
    caseName);
#undef LONG_LINK

TEST_F(LiveriesScanTest, AStoppedScanStaysDue)
{
    writeFile(community() / "user-aitraffic-x" / "a" / "aircraft.cfg", cfg("A320", {{"S", "DLH"}}));
    // With g_stop set, the scan writes no file, stays due and leaves the combo enabled.
    g_stop.store(1);
    gf_scanLiveries();
    g_stop.store(0);
    EXPECT_TRUE(SCAN_LIVERIES.current.load());
    EXPECT_FALSE(fs::exists(g_liveriesScannedXmlPath));
    EXPECT_TRUE(comboLastEnabled());
}

TEST_F(LiveriesScanTest, StopBetweenFoldersWritesNothing)
{
    writeFile(folder() / "s" / "a" / "aircraft.cfg", cfg("A320", {{"S", "DLH"}}));
    std::vector<fs::path> folders{folder() / "s"};
    g_stop.store(1);
    // A stop seen between folders ends the scan as stopped, before any output is written.
    EXPECT_EQ(lf_scanLiveryFolders(folders), ScanOutcome::stopped);
    EXPECT_FALSE(fs::exists(g_liveriesScannedXmlPath));
    g_stop.store(0);
}

} // namespace
} // namespace ovr::test
