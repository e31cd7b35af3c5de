/*
 * Tests reading the encrypted airport list into g_airports and g_knownAirports, and the lookups
 * built on it: by code, nearest to a position, and the first served code in a free text. Fixture
 * tests read a file from the fixtures folder and give a plain path in the scratch folder, then
 * check that no plain file stays there. The list globals are reset before and after each test, so
 * airports read from a fixture or pushed by hand never reach another test. Failing reads must
 * surface as a UserErrorException whose text starts with "88: ".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "airports/airport_list.h"
#include "airports/airport_list_detail.h"
#include "airports/supported_airports.h"
#include "airports_test_support.h"
#include "core/user_error.h"

namespace fs = std::filesystem;

namespace ovr::test
{
namespace
{

class AirportListTest : public ScratchTest
{
  protected:
    // Resetting before the test too matters because the list is read only once (see ReadsOnce): a
    // list left by an earlier test would make the fixture read do nothing.
    void SetUp() override
    {
        ScratchTest::SetUp();
        detail::resetAirportList();
    }
    void TearDown() override
    {
        detail::resetAirportList();
        // g_supportedAirports is cleared on its own here, apart from the list reset.
        g_supportedAirports.clear();
        ScratchTest::TearDown();
    }

    fs::path plainPath() const { return folder() / "airports.xml"; }
    bool readFixture(std::string_view name)
    {
        // The second argument is the plain path that each test later expects not to exist.
        return detail::readAirportList(fs::path("fixtures") / name, plainPath());
    }
    // The user error's code and text of a read that fails.
    std::string failedRead(std::string_view name)
    {
        // Returns the exception text; a read that returns normally yields "no user error", so the
        // expectation fails with a readable value.
        try
        {
            readFixture(name);
        }
        catch (const UserErrorException& e)
        {
            return e.what();
        }
        return "no user error";
    }
};

TEST_F(AirportListTest, ReadsTheAirportsSortedByCode)
{
    ASSERT_TRUE(readFixture("airports_ok.enc"));
    std::vector<std::string> codes;
    for (const Airport& a : g_airports)
        codes.push_back(a.icao.text());
    EXPECT_EQ(codes, (std::vector<std::string>{"EDDF", "EGLL", "EHAM", "LFPG"}));
    EXPECT_FALSE(fs::exists(plainPath()));
    // The log line is matched exactly, leading spaces included.
    EXPECT_TRUE(logHas("    4 airports read"));
}

TEST_F(AirportListTest, KeepsEachAirportsFields)
{
    ASSERT_TRUE(readFixture("airports_ok.enc"));
    const Airport* fra = gf_findAirport(IcaoCode("EDDF"));
    ASSERT_NE(fra, nullptr);
    EXPECT_EQ(fra->code3, IataCode("FRA"));
    EXPECT_DOUBLE_EQ(fra->latitude, 50.036521);
    EXPECT_DOUBLE_EQ(fra->longitude, 8.561268);
    EXPECT_FLOAT_EQ(fra->elevation, 364.0f);
    EXPECT_EQ(fra->stands, 1);
    // LFPG's "XXX" counts as no three-letter code (see CodePairTextTest); EGLL is kept with 0
    // stands, KJFK is not kept, and a lower-case code is still found.
    EXPECT_EQ(gf_findAirport(IcaoCode("LFPG"))->code3, IataCode("XXX"));
    EXPECT_EQ(gf_findAirport(IcaoCode("EGLL"))->stands, 0);
    EXPECT_EQ(gf_findAirport(IcaoCode("KJFK")), nullptr);
    EXPECT_TRUE(gf_isKnownAirport(IcaoCode("eham")));
    EXPECT_FALSE(gf_isKnownAirport(IcaoCode("EDDM")));
}

TEST_F(AirportListTest, WarnsAboutIncompleteAirports)
{
    ASSERT_TRUE(readFixture("airports_ok.enc"));
    EXPECT_TRUE(logHas("==> Missing stands for airport 'EGLL'"));
    EXPECT_TRUE(logHas("==> Missing alt for airport 'KJFK'"));
    EXPECT_TRUE(logHas("==> Missing latLons for airport 'EDDM'"));
    // An airport with a bad code ('H') is logged and left out while the read still succeeds,
    // unlike airports_bad_code.enc, whose bad code fails the whole read.
    EXPECT_TRUE(
        logHas("==> Error storing airport 'EDDH' 'H': 'H' FixedCode: invalid string (length/charset)"));
    EXPECT_FALSE(gf_isKnownAirport(IcaoCode("EDDH")));
}

TEST_F(AirportListTest, ReadsOnce)
{
    ASSERT_TRUE(readFixture("airports_ok.enc"));
    // The second read returns true without reading: the broken fixture raises nothing and the four
    // airports stay.
    EXPECT_TRUE(readFixture("airports_bad_code.enc"));
    EXPECT_EQ(g_airports.size(), 4u);
}

struct ListFailureCase
{
    std::string fixture;
    std::string message;
};

class AirportListFailureTest : public AirportListTest, public ::testing::WithParamInterface<ListFailureCase>
{
};

TEST_P(AirportListFailureTest, FailsWithUserError88AndNoPlainFile)
{
    // Each message is a fmt pattern; where it holds {}, the plain path fills it. fmt::runtime is
    // needed because the pattern comes from the parameter, not a literal.
    const std::string expected = "88: " + fmt::format(fmt::runtime(GetParam().message), plainPath().string());
    EXPECT_EQ(failedRead(GetParam().fixture), expected);
    EXPECT_FALSE(fs::exists(plainPath()));
    // Nothing of a failed read stays, and the next read starts afresh.
    EXPECT_TRUE(g_airports.empty());
    EXPECT_TRUE(g_knownAirports.empty());
    // A good read right after a failure proves the failed read left the read-once state unset.
    EXPECT_TRUE(readFixture("airports_ok.enc"));
    EXPECT_EQ(g_airports.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    BrokenLists, AirportListFailureTest,
    ::testing::Values(
        ListFailureCase{"airports_bad_code.enc", "'EDD' FixedCode: invalid string (length/charset)"},
        ListFailureCase{"airports_no_list.enc", "Missing <airports> root in: {}"},
        ListFailureCase{"airports_unparsable.enc", "{} not loaded: Error parsing start element tag"}));

TEST_F(AirportListTest, ADecryptionFailureIsUserError88)
{
    const fs::path enc = folder() / "airports.enc";
    // A hundred 'x' bytes cannot be decrypted.
    std::ofstream(enc, std::ios::binary) << std::string(100, 'x');
    std::string message;
    try
    {
        detail::readAirportList(enc, plainPath());
    }
    catch (const UserErrorException& e)
    {
        message = e.what();
    }
    const std::string text =
        "could not decrypt " + enc.string() +
        ": it is damaged; Vora fetches it again at its next start when its update service "
        "can be reached; else install Vora again";
    EXPECT_EQ(message, "88: " + text);
    EXPECT_FALSE(fs::exists(plainPath()));
    const auto lines = logLines();
    // Exactly two log lines: the decryption exception, whose text after the prefix is not fixed,
    // and the readAirports line carrying the same user text as the exception.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("gf_streamDecrypt exception: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "==> gf_readAirports exception : " + text);
}

// A missing file is said to be missing, with what the user can do.
TEST_F(AirportListTest, AMissingFileIsSaidToBeMissing)
{
    // No file is written at this path, so the read finds it missing.
    const fs::path enc = folder() / "airports.enc";
    std::string message;
    try
    {
        detail::readAirportList(enc, plainPath());
    }
    catch (const UserErrorException& e)
    {
        message = e.what();
    }
    EXPECT_EQ(message,
              "88: " + enc.string() +
                  " is missing: Vora fetches it again at its next start when its update service can be "
                  "reached; else install Vora again");
}

TEST(CodePairTextTest, ShowsTheThreeLetterCodeWhenThereIsOne)
{
    // "XXX" is shown as no code at all, and an empty four-letter code is shown as "?".
    EXPECT_EQ(lf_codePairText(IcaoCode("EDDF"), IataCode("FRA")), "EDDF (FRA)");
    EXPECT_EQ(lf_codePairText(IcaoCode("EDDF"), IataCode("XXX")), "EDDF");
    EXPECT_EQ(lf_codePairText(IcaoCode(), IataCode("FRA")), "? (FRA)");
}

// Airports at a given distance north of a point on the equator, in list
// order (the list is sorted by code, so the codes fix the order).
class ClosestAirportTest : public ScratchTest
{
  protected:
    void TearDown() override
    {
        detail::resetAirportList();
        ScratchTest::TearDown();
    }
    // One minute of latitude is one nautical mile, so northNm / 60 degrees puts the airport that
    // many miles north of the query point (0, 10).
    void addAirport(std::string_view code, double northNm)
    {
        Airport airport;
        airport.icao = IcaoCode(code);
        airport.code3 = IataCode("XXX");
        airport.latitude = northNm / 60.0;
        airport.longitude = 10.0;
        g_airports.push_back(airport);
    }
    std::string closest() const
    {
        const Airport* a = gf_findClosestAirport(0.0, 10.0);
        return a ? a->icao.text() : "none";
    }
};

// AAAA (4 nm) is met first; BBBB (3 nm) improves on it, and the log names the replaced AAAA as the
// neighbour.
TEST_F(ClosestAirportTest, TheLastImprovementReplacesTheNeighbour)
{
    addAirport("AAAA", 4.0);
    addAirport("BBBB", 3.0);
    EXPECT_EQ(closest(), "BBBB");
    EXPECT_TRUE(logHas("Airport BBBB is closest, neighbour is AAAA"));
}

// When the first airport met is already the nearest, nothing replaces it and nothing is logged.
TEST_F(ClosestAirportTest, ANearerAirportMetFirstLeavesNoNeighbour)
{
    addAirport("AAAA", 3.0);
    addAirport("BBBB", 4.0);
    EXPECT_EQ(closest(), "AAAA");
    EXPECT_TRUE(logLines().empty());
}

struct RangeCase
{
    double northNm;
    bool found;
};

class ClosestAirportRangeTest : public ClosestAirportTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(ClosestAirportRangeTest, CountsAirportsWithinFiveMiles)
{
    addAirport("EDDF", GetParam().northNm);
    EXPECT_EQ(closest(), GetParam().found ? "EDDF" : "none");
}

// Five nautical miles is an inclusive limit: 5.0 is found, 5.01 is not.
INSTANTIATE_TEST_SUITE_P(Distances, ClosestAirportRangeTest,
                         ::testing::Values(RangeCase{0.0, true}, RangeCase{5.0, true},
                                           RangeCase{5.01, false}));

struct TextCase
{
    std::string text;
    std::string expected; // "" for none
};

class AirportCodeInTextTest : public ::testing::TestWithParam<TextCase>
{
  protected:
    // EDDF and EHAM are both supported and known, KSFO is only supported, and LFPG is only known.
    void SetUp() override
    {
        for (const char* code : {"EDDF", "EHAM", "KSFO"})
            g_supportedAirports.insert(IcaoCode(code));
        for (const char* code : {"EDDF", "EHAM", "LFPG"})
            g_knownAirports.insert(IcaoCode(code));
    }
    void TearDown() override
    {
        g_supportedAirports.clear();
        detail::resetAirportList();
    }
};

TEST_P(AirportCodeInTextTest, FindsTheNamedAirport)
{
    const auto code = gf_findAirportCodeInText(GetParam().text);
    EXPECT_EQ(code ? code->text() : "", GetParam().expected);
}

// The cases fix the rules: case does not matter; a code inside a longer word ("XEDDFX") is not
// taken; a code that is both known and supported wins over an earlier supported-only one ("KSFO
// then EHAM"); a supported-only code is taken when it is the only one; a known-only code is not;
// and of two full matches, the first wins.
INSTANTIATE_TEST_SUITE_P(Texts, AirportCodeInTextTest,
                         ::testing::Values(TextCase{"FLIGHT TO EDDF", "EDDF"},
                                           TextCase{"flight to eddf", "EDDF"}, TextCase{"XEDDFX", ""},
                                           TextCase{"KSFO then EHAM", "EHAM"}, TextCase{"KSFO only", "KSFO"},
                                           TextCase{"LFPG is known but not served", ""},
                                           TextCase{"EDDF/EHAM scenery", "EDDF"}, TextCase{"", ""},
                                           TextCase{"ABCD KSFO WXYZ", "KSFO"}));

// A long text of candidates is read once, not once per candidate.
TEST_F(AirportCodeInTextTest, ALongTextOfCandidatesIsReadOnce)
{
    // 250,000 characters of unsupported words come before the single match at the end.
    std::string text;
    for (int i = 0; i < 50000; ++i)
        text += "ABCD ";
    text += "EHAM";
    const auto code = gf_findAirportCodeInText(text);
    EXPECT_EQ(code ? code->text() : "", "EHAM");
}

} // namespace
} // namespace ovr::test
