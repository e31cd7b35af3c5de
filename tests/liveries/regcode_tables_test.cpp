// The registration tables: in-line registrations of the scanned liveries,
// the AIG list and the user's lists merged in that order, and their reports.

#include <fstream>

#include <gtest/gtest.h>

#include "liveries/livery_tables.h"
#include "liveries/regcode_tables.h"
#include "tables_fixture.h"

namespace fs = std::filesystem;

namespace ovr::test
{
namespace
{

using Lines = std::vector<std::string>;

// Fixture on top of TablesTest with two readers for the results: one looks a registration up in
// the title table, the other splits a report file into lines.
class RegcodeTablesTest : public TablesTest
{
  protected:
    std::string titleOf(std::string_view registration) const
    {
        const auto found = g_regcodeTitles.find(registration);
        return found == g_regcodeTitles.end() ? "<none>" : std::string(found->second);
    }
    static Lines lines(const fs::path& file)
    {
        Lines result;
        // Binary mode keeps any '\r' in each line, so a report written with Windows line ends
        // would fail the comparison. A missing file gives an empty vector, because the first
        // getline already fails.
        std::ifstream in(file, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }
};

// Two kinds of clash are traced here. D-AIZB is claimed by both A320 titles, and the first in scan
// order keeps it. The title "A321 one" comes with D-AIDA and then with D-AIDB: the title keeps
// D-AIDA, yet D-AIDB still points to it. Each kind has its own report format.
TEST_F(RegcodeTablesTest, TheFirstLiveryKeepsAnInlineRegistrationAndEachClashIsReported)
{
    writeScanned({livery("DLH", "A320", "A320 one", "D-AIZB"), livery("DLH", "A320", "A320 two", "D-AIZB"),
                  livery("DLH", "A321", "A321 one", "D-AIDA"), livery("KLM", "A321", "A321 one", "D-AIDB")});
    gf_processScannedLiveries();
    EXPECT_EQ(titleOf("D-AIZB"), "A320 one");
    EXPECT_EQ(titleOf("D-AIDB"), "A321 one");
    // g_titleRegistrations is keyed by the title's index, so it holds the first registration a
    // title was given.
    EXPECT_EQ(g_titleRegistrations.at(lf_findLiveryTitle("A321 one")), "D-AIDA");
    EXPECT_EQ(lines("output/errors/InlineRegcodes.txt"),
              (Lines{"D-AIZB 'A320 two' => already in use by 'A320 one'",
                     "A321 one 'D-AIDB' => already in use by 'D-AIDA'"}));
    EXPECT_EQ(logLinesWith("in-line"),
              Lines{"    2 in-line regcode clashes, see 'output/errors/InlineRegcodes.txt'"});
}

TEST_F(RegcodeTablesTest, WithoutClashesNoInlineFileIsWritten)
{
    writeScanned({livery("DLH", "A320", "A320 one", "D-AIZB")});
    gf_processScannedLiveries();
    EXPECT_FALSE(fs::exists("output/errors/InlineRegcodes.txt"));
    EXPECT_TRUE(logLinesWith("in-line").empty());
}

// A plain file named output/errors makes creating that folder fail. The table is still built, one
// warning is logged and the run is counted once.
TEST_F(RegcodeTablesTest, AnErrorsFolderThatCannotBeMadeIsAWarningAndTheBuildGoesOn)
{
    writeScanned({livery("DLH", "A320", "A320 one", "D-AIZB"), livery("DLH", "A320", "A320 two", "D-AIZB")});
    std::ofstream("output/errors") << "a file where the folder belongs";
    gf_processScannedLiveries();
    // g_scannedLiveriesProcessed is atomic and goes from 0 to 1 after a single pass.
    EXPECT_EQ(g_scannedLiveriesProcessed.load(), 1);
    EXPECT_EQ(titleOf("D-AIZB"), "A320 one");
    EXPECT_EQ(logLinesWith("==> could not create output/errors").size(), 1u);
    // The log names no file that was not written.
    EXPECT_EQ(logLinesWith("in-line"), Lines{"    1 in-line regcode clashes"});
}

// Trace of the list from writeAig. D-AIZB moves from A320 one to A320 two, which counts as 1
// replaced. D-AIZC, D-AIDA and D-AIDB are 3 new. The s="true" line for A321 one is 1 special, and
// "Not installed" counts for nothing because that title was not scanned. The user list then takes
// D-AIDB over for A321 KLM (1 replaced) and adds D-AIZD (1 new). Both of its lines count as
// special.
TEST_F(RegcodeTablesTest, OfflineListsReplaceInlineRegistrationsAndTheUsersListsWinOverTheAigList)
{
    writeScanned({livery("DLH", "A320", "A320 one", "D-AIZB"), livery("DLH", "A320", "A320 two"),
                  livery("DLH", "A321", "A321 one"), livery("KLM", "A321", "A321 KLM")});
    writeAig(R"(<l t="A320 two" r="D-AIZB,D-AIZC"/><l t="A321 one" r="D-AIDA,D-AIDB" s="true"/>)"
             R"(<l t="Not installed" r="D-XXXX" s="true"/><l t="A321 KLM"/>)");
    // The upper-case extension shows that the user's file is still read.
    writeMyRegcodes("mine.TXT", "A321 KLM;D-AIDB\nA320 one;D-AIZD;#\n");
    gf_processScannedLiveries();

    EXPECT_EQ(titleOf("D-AIZB"), "A320 two");
    EXPECT_EQ(titleOf("D-AIZC"), "A320 two");
    EXPECT_EQ(titleOf("D-AIDA"), "A321 one");
    EXPECT_EQ(titleOf("D-AIDB"), "A321 KLM");
    EXPECT_EQ(titleOf("D-AIZD"), "A320 one");
    EXPECT_EQ(titleOf("D-XXXX"), "<none>");
    // D-AIDA comes from the s="true" line. D-AIDB and D-AIZD are the two from the user's list,
    // which are also the only unique ones.
    EXPECT_EQ(g_specialRegcodes, (std::set<std::string, std::less<>>{"D-AIDA", "D-AIDB", "D-AIZD"}));
    EXPECT_EQ(g_uniqueRegcodes, (std::set<std::string, std::less<>>{"D-AIDB", "D-AIZD"}));
    EXPECT_EQ(std::vector<std::string>(g_boundTitles.begin(), g_boundTitles.end()),
              (Lines{"A321 one", "A321 KLM", "A320 one"}));
    EXPECT_EQ(lines("output/info/OfflineRegcodes.txt"),
              (Lines{"Processing file input/AIG-regcodes.xml",
                     "   regcode D-AIZB for 'A320 two', instead of the same for 'A320 one'",
                     "3 new regcodes added, 1 regcode replaced, 1 regcode defined as special",
                     "Processing files in input/my_regcodes",
                     "   regcode D-AIDB for 'A321 KLM', instead of the same for 'A321 one'",
                     "1 new regcode added, 1 regcode replaced, 2 regcodes defined as special"}));
    EXPECT_EQ(logLinesWith("special liveries"), Lines{"    3 special liveries"});
    EXPECT_EQ(logLinesWith("unique liveries"), Lines{"    2 unique liveries"});
    EXPECT_EQ(
        logLinesWith("Offline regcode files processed"),
        Lines{"Offline regcode files processed, results can be found in 'output/info/OfflineRegcodes.txt'"});
    // The plain XML made from the list is removed once it has been read.
    EXPECT_FALSE(fs::exists("input/AIG-regcodes.xml"));
}

// With nothing replaced or special, those parts are left out of the summary line, and no
// special-liveries line is logged.
TEST_F(RegcodeTablesTest, ASingleNewRegistrationIsSummedUpInTheSingular)
{
    writeScanned({livery("DLH", "A320", "A320 one")});
    writeAig(R"(<l t="A320 one" r="D-AIZB"/>)");
    gf_processScannedLiveries();
    EXPECT_EQ(lines("output/info/OfflineRegcodes.txt"),
              (Lines{"Processing file input/AIG-regcodes.xml", "1 new regcode added"}));
    EXPECT_TRUE(logLinesWith("special liveries").empty());
}

// A report that cannot be written (a full disk: here a folder where its
// temporary file would go) leaves the last one as it was.
TEST_F(RegcodeTablesTest, AReportThatCannotBeWrittenKeepsTheLastOne)
{
    writeScanned({livery("DLH", "A320", "A320 one")});
    writeAig(R"(<l t="A320 one" r="D-AIZB"/>)");
    // This also creates output/info, which the next line needs for its write.
    fs::create_directories("output/info/OfflineRegcodes.txt.tmp/blocked");
    std::ofstream("output/info/OfflineRegcodes.txt") << "the last report\n";
    gf_processScannedLiveries();
    EXPECT_EQ(lines("output/info/OfflineRegcodes.txt"), Lines{"the last report"});
    EXPECT_EQ(logLinesWith("==> could not write output/info/OfflineRegcodes.txt").size(), 1u);
}

// Without the list only a warning naming the .enc file is logged, and the report holds just the
// user section.
TEST_F(RegcodeTablesTest, AMissingAigListIsLoggedAndTheUsersListsAreStillRead)
{
    writeScanned({livery("DLH", "A320", "A320 one")});
    writeMyRegcodes("mine.txt", "A320 one;D-AIZB\n");
    gf_processScannedLiveries();
    EXPECT_EQ(titleOf("D-AIZB"), "A320 one");
    EXPECT_EQ(logLinesWith("==> input/AIG-regcodes.enc not read").size(), 1u);
    EXPECT_EQ(lines("output/info/OfflineRegcodes.txt"),
              (Lines{"Processing files in input/my_regcodes",
                     "1 new regcode added, 1 regcode defined as special"}));
}

// Without the meta block nothing from the list is applied, no plain copy is left behind and the
// report carries the error line and a zero count.
TEST_F(RegcodeTablesTest, ABrokenAigListLeavesNoPlainCopyAndReportsItsErrors)
{
    writeScanned({livery("DLH", "A320", "A320 one")});
    writeAigDocument("<root><aig><l t=\"A320 one\" r=\"D-AIZB\"/></aig></root>"); // no meta block
    gf_processScannedLiveries();
    EXPECT_EQ(titleOf("D-AIZB"), "<none>");
    EXPECT_FALSE(fs::exists("input/AIG-regcodes.xml"));
    EXPECT_EQ(
        lines("output/info/OfflineRegcodes.txt"),
        (Lines{"Processing file input/AIG-regcodes.xml",
               "There were errors processing the AIG-regcode file 'input/AIG-regcodes.xml', see Log.txt",
               "0 new regcodes added"}));
}

// A report left over from a previous run is deleted when this run has nothing to report.
TEST_F(RegcodeTablesTest, ALeftoverReportIsRemovedWhenThereIsNothingToReport)
{
    writeScanned({livery("DLH", "A320", "A320 one")});
    fs::create_directories("output/info");
    std::ofstream("output/info/OfflineRegcodes.txt") << "old\n";
    gf_processScannedLiveries();
    EXPECT_FALSE(fs::exists("output/info/OfflineRegcodes.txt"));
}

} // namespace
} // namespace ovr::test
