/*
 * Tests FixedCode<N> and UserErrorException. FixedCode folds letters to upper case and accepts
 * only texts of exactly N letters or digits; any other text throws std::invalid_argument quoting
 * the input. A default code is empty and reads as N blanks. Hashing is gf_fnv1a64 of the text, so
 * codes differing only in case share a slot in an unordered_set. A four-character code also
 * converts to and from a word.
 */
#include "core/fixed_code.h"

#include <unordered_set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/fnv1a.h"
#include "core/user_error.h"

namespace ovr
{
namespace
{

// Code 99 leaves the text bare; every other code shown, negative ones included, prefixes "code: ".
TEST(UserError, MessageCarriesTheCodeExceptFor99)
{
    EXPECT_STREQ(UserErrorException(99, "Complete text").what(), "Complete text");
    EXPECT_STREQ(UserErrorException(61, "No models").what(), "61: No models");
    EXPECT_STREQ(UserErrorException(-5, "T").what(), "-5: T");
    // The reference extends the temporary's life; what() read through the std::runtime_error base
    // gives the same prefixed text.
    const std::runtime_error& asBase = UserErrorException(522, "T");
    EXPECT_STREQ(asBase.what(), "522: T");
}

TEST(FixedCode, AcceptedTextsAreFoldedToUpperCase)
{
    const std::pair<std::string_view, std::string_view> four[] = {
        {"EHAM", "EHAM"}, {"eham", "EHAM"}, {"k1g4", "K1G4"}, {"0000", "0000"}};
    for (auto [in, out] : four)
        EXPECT_EQ(FixedCode<4>(in).text(), out);
    EXPECT_EQ(FixedCode<3>("a1b").text(), "A1B");
    EXPECT_EQ(FixedCode<4>("eham"), FixedCode<4>("EHAM"));
    EXPECT_EQ(FixedCode<4>("eham").hash(), FixedCode<4>("EHAM").hash());
}

TEST(FixedCode, RefusedTextsNameTheWholeInput)
{
    // Too long, too short, empty, blank, punctuation, a non-ASCII byte and a control character are
    // all refused.
    const std::string_view four[] = {"EHAMX", "EHA", "", "EH M", "EH-M", "ÉHAM", "EHA\n"};
    for (std::string_view text : four)
    {
        try
        {
            FixedCode<4> code(text);
            ADD_FAILURE() << "accepted " << text;
        }
        catch (const std::invalid_argument& e)
        {
            // Length and charset faults give one message, and the whole input is quoted, so the
            // empty text shows as ''.
            EXPECT_EQ(std::string(e.what()), fmt::format("'{}' FixedCode: invalid string (length/charset)", text));
        }
    }
    EXPECT_THROW(FixedCode<3>("AMST"), std::invalid_argument);
}

TEST(FixedCode, EmptyCodeReadsAndHashesAsBlanks)
{
    FixedCode<3> empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.text(), "   ");
    // The empty code hashes like its blank text, so its hash depends on N.
    EXPECT_EQ(empty.hash(), gf_fnv1a64("   "));
    EXPECT_EQ(FixedCode<4>().hash(), gf_fnv1a64("    "));
    EXPECT_FALSE(FixedCode<3>("AMS").empty());
}

TEST(FixedCode, HashIsFnv1aOfTheText)
{
    // FNV-1a 64 reference values
    EXPECT_EQ(gf_fnv1a64(""), 14695981039346656037ull);
    EXPECT_EQ(gf_fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(FixedCode<4>("EHAM").hash(), gf_fnv1a64("EHAM"));
    // "eham" equals "EHAM" and has the same hash, so three inserts leave two elements.
    std::unordered_set<FixedCode<4>> set{FixedCode<4>("EHAM"), FixedCode<4>("eham"), FixedCode<4>("LFPG")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(FixedCode, FourLetterCodeRoundTripsThroughAWord)
{
    FixedCode<4> code("LFPG");
    EXPECT_EQ(FixedCode<4>::fromWord(code.word()), code);
    // An empty code's word is 0.
    EXPECT_EQ(FixedCode<4>().word(), 0u);
    EXPECT_LT(FixedCode<4>("AAAA"), FixedCode<4>("AAAB"));
}

} // namespace
} // namespace ovr
