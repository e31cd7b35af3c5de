// Finding an airport's parking file, the learned file that belongs to it,
// and fetching archive files from the download service.
#include "apf_test_support.h"

#include "airports/airport_list.h"
#include "airports/apf_locate.h"
#include "airports/apf_locate_detail.h"
#include "core/globals.h"
#include "core/paths.h"

namespace ovr::test
{
namespace
{

// The code every lookup in this file uses.
const IcaoCode kEddf{"EDDF"};

// One lookup: the files written under the test folder, the stand count of an EDDF entry in
// g_airports, and the expected result.
struct FindCase
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> files; // path, content
    std::int32_t listedStands = -1;                         // -1: not in the airport list
    std::string expected;
};

class FindAirportFile : public ApfTest, public ::testing::WithParamInterface<FindCase>
{
};

TEST_P(FindAirportFile, FirstMatchWins)
{
    const FindCase& c = GetParam();
    for (const auto& [path, content] : c.files)
        writeFile(path, content);
    // Listing the airport lets the lookup fall back on the stock archive file.
    if (c.listedStands >= 0)
        g_airports.push_back(Airport{kEddf, IataCode("FRA"), 50.0, 8.5, 364.0f, c.listedStands});

    EXPECT_EQ(gf_findAirportFile(kEddf), c.expected);
    // An airport has a file when any file was written or the list gives it at least one stand;
    // EmptyLinkIsNoLink has both.
    EXPECT_EQ(gf_hasAirportFile(kEddf), !c.files.empty() || c.listedStands >= 1);
}

// The link's first line names the archive file: trailing blanks and the tab are cut, %20 stays
// encoded, and the second line is ignored.
const std::string kLink = "archive/thirdparty/Some%20Pub/EDDF.XML  \t\nsecond line\n";

// The cases cover the order of my_thirdparty and my_simaddon, a .txt and an .xml in one folder,
// links that name a .txt or nothing, a lower-case file name, and the stock fallback, which needs a
// listed stand count of at least one. Local hits come back with backslashes and archive names with
// forward slashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindAirportFile,
    ::testing::Values(
        FindCase{"ThirdpartyLinkBeforeItsFile",
                 {{"airports/my_thirdparty/EDDF.txt", kLink}, {"airports/my_thirdparty/EDDF.xml", "<root/>"}},
                 5,
                 "archive/thirdparty/Some%20Pub/EDDF.XML"},
        FindCase{"ThirdpartyFileBeforeSimaddonLink",
                 {{"airports/my_thirdparty/EDDF.xml", "<root/>"}, {"airports/my_simaddon/EDDF.txt", kLink}},
                 -1,
                 "airports\\my_thirdparty\\EDDF.xml"},
        FindCase{"LinkToATextFileIsNoLink",
                 {{"airports/my_thirdparty/EDDF.txt", "archive/stock/EDDF.txt\n"},
                  {"airports/my_simaddon/EDDF.xml", "<root/>"}},
                 -1,
                 "airports\\my_simaddon\\EDDF.xml"},
        FindCase{"EmptyLinkIsNoLink", {{"airports/my_simaddon/EDDF.txt", ""}}, 3, "archive/stock/EDDF.xml"},
        FindCase{"FileNameInOtherCase",
                 {{"airports/my_simaddon/eddf.xml", "<root/>"}},
                 -1,
                 "airports\\my_simaddon\\eddf.xml"},
        FindCase{"StockWhenListedWithStands", {}, 1, "archive/stock/EDDF.xml"},
        FindCase{"NothingWhenListedWithoutStands", {}, 0, ""}, FindCase{"NothingWhenNotListed", {}, -1, ""}),
    caseName);

TEST_F(ApfTest, ALinkNamesItsArchiveFileAfterTrailingWhiteSpaceIsCut)
{
    // name starts with text so the test shows that each call overwrites it.
    std::string name = "left over";
    writeFile("a.txt", "x.Xml \r\n");
    EXPECT_TRUE(lf_readLinkFile("a.txt", name));
    // The trailing blank and CR LF are cut, and ".Xml" in mixed case still counts as an XML name.
    EXPECT_EQ(name, "x.Xml");
    EXPECT_FALSE(lf_readLinkFile("missing.txt", name));
    // A missing file empties name and fails.
    EXPECT_EQ(name, "");
    writeFile("b.txt", "xml\n");
    // A file holding only "xml" is no link.
    EXPECT_FALSE(lf_readLinkFile("b.txt", name));
}

// One mapping from an airport file name and a publisher to its learned file.
struct LearnedCase
{
    std::string name;
    std::string file;
    std::string publisher;
    fs::path expected; // empty: no learned file
};

class LearnedPath : public ApfTest, public ::testing::WithParamInterface<LearnedCase>
{
};

TEST_P(LearnedPath, OneMappingForReaderAndSaver)
{
    // The reader and the saver get the same path from these two inputs.
    EXPECT_EQ(gf_learnedPathFor(GetParam().file, GetParam().publisher), GetParam().expected);
}

// Root of every expected path.
const fs::path kLearned = g_airportsLearnedPath;

// Archive thirdparty names take the publisher from their folder, decoded and trimmed, and ignore
// the publisher argument. Local my_thirdparty names need a publisher, whose slashes become blanks.
// These give no learned file: a name that leaves its folder, a blank or missing folder, a name
// that is not XML, a colon or control character, or a path outside airports and archive.
INSTANTIATE_TEST_SUITE_P(
    Cases, LearnedPath,
    ::testing::Values(
        LearnedCase{"ArchiveStock", "archive/stock/EDDF.xml", "stock", kLearned / "stock" / "EDDF.xml"},
        LearnedCase{"ArchiveSimaddon", "archive/simaddon/EDDF.xml", "", kLearned / "simaddon" / "EDDF.xml"},
        LearnedCase{"ArchiveThirdpartyWithBlank", "archive/thirdparty/Some%20Pub/EDDF.xml", "ignored",
                    kLearned / "thirdparty" / "Some Pub" / "EDDF.xml"},
        LearnedCase{"ArchiveThirdpartyTrimmed", "archive\\thirdparty\\%20Pub%20\\EDDF.xml", "",
                    kLearned / "thirdparty" / "Pub" / "EDDF.xml"},
        LearnedCase{"ArchiveThirdpartyBlankFolder", "archive/thirdparty/%20/EDDF.xml", "Pub", {}},
        LearnedCase{"ArchiveThirdpartyWithoutFolder", "archive/thirdparty/EDDF.xml", "Pub", {}},
        LearnedCase{"ArchiveThirdpartyDotDot", "archive/thirdparty/../EDDF.xml", "", {}},
        LearnedCase{"UpperCaseExtension", "archive/stock/EDDF.XML", "", kLearned / "stock" / "EDDF.XML"},
        LearnedCase{"NotAnXmlFile", "archive/stock/EDDF.txt", "", {}},
        LearnedCase{"EmptyName", "", "Pub", {}},
        LearnedCase{"LocalStock", "airports\\stock\\EDDF.xml", "", kLearned / "stock" / "EDDF.xml"},
        LearnedCase{"LocalSimaddonGoesWhereTheSaverWrites", "airports\\my_simaddon\\EDDF.xml", "",
                    kLearned / "simaddon" / "EDDF.xml"},
        LearnedCase{"LocalThirdpartyWithoutPublisher", "airports\\my_thirdparty\\EDDF.xml", "", {}},
        LearnedCase{"LocalThirdpartyBlankPublisher", "airports\\my_thirdparty\\EDDF.xml", "   ", {}},
        LearnedCase{"LocalThirdparty", "airports/my_thirdparty/EDDF.xml", "Some Pub",
                    kLearned / "thirdparty" / "Some Pub" / "EDDF.xml"},
        LearnedCase{"LocalThirdparty2024", "airports\\my_thirdparty2024\\EDDF.xml", " A/B\\C ",
                    kLearned / "thirdparty" / "A B C" / "EDDF.xml"},
        LearnedCase{"PublisherDotDot", "airports\\my_thirdparty\\EDDF.xml", "..", {}},
        LearnedCase{"PublisherSlashesAndDots", "airports\\my_thirdparty\\EDDF.xml", "/../", {}},
        LearnedCase{"PublisherWithColon", "airports\\my_thirdparty\\EDDF.xml", "C:evil", {}},
        LearnedCase{"PublisherWithControlCharacter", "airports\\my_thirdparty\\EDDF.xml", "Pub\tX", {}},
        LearnedCase{"OtherLocalFolder", "airports\\mine\\EDDF.xml", "", kLearned / "mine" / "EDDF.xml"},
        LearnedCase{"OtherLocalFolderLeavingUp", "airports\\..\\..\\EDDF.xml", "", {}},
        LearnedCase{"AnyOtherName", "C:\\sceneries\\EDDF.xml", "", {}}),
    caseName);

TEST_F(ApfTest, AThirdpartyFileWithoutPublisherIsLoggedOncePerFile)
{
    // Both calls for the same file without a publisher give no path.
    EXPECT_TRUE(gf_learnedPathFor("airports\\my_thirdparty\\EHAM.xml", "").empty());
    EXPECT_TRUE(gf_learnedPathFor("airports\\my_thirdparty\\EHAM.xml", "").empty());
    std::size_t lines = 0;
    for (const std::string& line : logLines())
        lines += line.find("EHAM.xml") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
}

struct BaseNameCase
{
    std::string name;
    std::string expected;
};

// A miss in a folder that has not changed does not list it again; a name
// added later is found.
TEST_F(ApfTest, ACaseBlindLookUpListsAnUnchangedFolderOnce)
{
    // A relative folder under the test's working directory.
    const fs::path folder = "airports/my_simaddon";
    writeFile(folder / "Eddf.XML", "x");
    // The folder's time is set an hour back, so adding a file later changes it visibly.
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(gf_existingCaseBlind(folder / "EDDF.xml"), folder / "Eddf.XML");
    // The number of folder listings after the first lookup, which listed the folder.
    const std::uint64_t listings = detail::caseBlindListings();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gf_existingCaseBlind(folder / "EHAM.xml"), fs::path());
    EXPECT_EQ(gf_existingCaseBlind(folder / "eddf.xml"), folder / "Eddf.XML");
    // Five misses and another hit in the unchanged folder did not list it again.
    EXPECT_EQ(detail::caseBlindListings(), listings);

    writeFile(folder / "eham.XML", "x");
    // Writing eham.XML changed the folder's time, so the earlier miss is not kept and the new name
    // is found.
    EXPECT_EQ(gf_existingCaseBlind(folder / "EHAM.xml"), folder / "eham.XML");
}

// A stem longer than four letters is cut to four and a shorter one is kept; the folder part and
// the extension stay.
TEST(ApfBaseName, TheStemIsCutToTheCode)
{
    for (const BaseNameCase& c :
         {BaseNameCase{"EDD.xml", "EDD.xml"}, BaseNameCase{"EDDF.xml", "EDDF.xml"},
          BaseNameCase{"airports\\my_simaddon\\EDDF_v2.xml", "airports\\my_simaddon\\EDDF.xml"},
          BaseNameCase{"archive/stock/EDDF2.xml", "archive/stock/EDDF.xml"}})
        EXPECT_EQ(lf_apfBaseName(c.name), c.expected) << c.name;
}

TEST(ApfNames, CodesAndFileNames)
{
    // The code is upper-cased, an empty code gives four blanks, and the suffix loses its dots.
    EXPECT_EQ(gf_icaoXmlName(IcaoCode("eddf")), "EDDF.xml");
    EXPECT_EQ(gf_icaoXmlPath(IcaoCode()), fs::path("    .xml"));
    EXPECT_EQ(gf_icaoTxtPath(IcaoCode("EDDF")), fs::path("EDDF.txt"));
    EXPECT_EQ(gf_icaoNamedFile(IcaoCode("EDDF"), "v1.2.3.zip"), "EDDFv123zip");
    EXPECT_EQ(lf_trimBlanks("  a b  "), "a b");
    EXPECT_EQ(lf_trimBlanks("   "), "");
}

TEST_F(ApfTest, ArchiveFilesComeFromTheSimulatorsFolderOfTheService)
{
    DownloadServer server;
    // The two files differ in their sim attribute, so the test can see which folder served each.
    const std::string file2020 = "<root><parkpositions sim=\"2020\"/></root>";
    const std::string file2024 = "<root><parkpositions sim=\"2024\"/></root>";
    server.put("/downloads/MSFS/archive/stock/EDDF.xml", file2020);
    // The server sees the address decoded.
    server.put("/downloads/MSFS2024/archive/thirdparty/Some Pub/EDDF.xml", file2024);

    // An empty message means success, and the file is written under the target name.
    EXPECT_EQ(gf_downloadAirportFile("archive/stock/EDDF.xml", "a.xml"), "");
    EXPECT_EQ(readFile("a.xml"), file2020);
    // With this flag at 0, the MSFS2024 folder is used.
    g_simIs2020 = 0;
    EXPECT_EQ(gf_downloadAirportFile("archive/thirdparty/Some%20Pub/EDDF.xml", "b.xml"), "");
    EXPECT_EQ(readFile("b.xml"), file2024);
}

TEST_F(ApfTest, AFailedDownloadLeavesNothingBehind)
{
    DownloadServer server;
    // An earlier file at the target, which a failed download must not keep.
    writeFile("airports/park_airport.xml", "the airport read before");

    const std::string message = gf_downloadAirportFile("archive/stock/XXXX.xml", "airports/park_airport.xml");

    EXPECT_EQ(message, "failed to download: '" + server.base() + "MSFS/archive/stock/XXXX.xml'");
    EXPECT_TRUE(logHas(message));
    // The target and its .part file are both gone.
    EXPECT_FALSE(fs::exists("airports/park_airport.xml"));
    EXPECT_FALSE(fs::exists("airports/park_airport.xml.part"));
}

} // namespace
} // namespace ovr::test
