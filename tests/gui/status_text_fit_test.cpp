// How a status text is fitted into the status bar: whole on one line, broken
// at blanks, paths shortened in their middle, and only then cut.
#include <gtest/gtest.h>

#include "gui/status_text_fit.h"

namespace ovr::test
{
namespace
{

// Every character 1 unit wide: widths read as lengths.
int lf_length(std::wstring_view text)
{
    return static_cast<int>(text.size());
}

struct FitCase
{
    std::string name;
    std::wstring text;
    int width;
    std::size_t lines;
    std::vector<std::wstring> fitted;
    bool cut;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

class StatusTextFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(StatusTextFit, TheWholeTextIsReadable)
{
    const FitCase& c = GetParam();
    const FittedText fitted = gf_fitText(c.text, c.width, c.lines, lf_length);
    EXPECT_EQ(fitted.lines, c.fitted);
    EXPECT_EQ(fitted.cut, c.cut);
    for (const std::wstring& line : fitted.lines)
    {
        EXPECT_LE(lf_length(line), c.width) << std::string(line.begin(), line.end());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StatusTextFit,
    ::testing::Values(
        FitCase{"FitsOneLine", L"Time shift = 0", 20, 2, {L"Time shift = 0"}, false},
        FitCase{"ExactlyTheWidth", L"Time shift = 0", 14, 2, {L"Time shift = 0"}, false},
        // Blanks inside a line stay as written; those at a break go.
        FitCase{"BrokenAtABlank",
                L"Exit Vora first!   Then set lfolder parameters",
                30,
                2,
                {L"Exit Vora first!   Then set", L"lfolder parameters"},
                false},
        // The path loses the names in its middle, its drive and last two stay.
        FitCase{
            "PathShortenedInTheMiddle",
            L"write it into C:\\users\\JuergenMaximilianOberhuberLind\\AppData\\Roaming\\Vora\\license.txt "
            L"and start again",
            40,
            2,
            {L"write it into C:\\\u2026\\Vora\\license.txt and", L"start again"},
            false},
        FitCase{"AShortPathIsNotShortened",
                L"see C:\\Vora\\Log.txt now please, the whole of it",
                24,
                2,
                {L"see C:\\Vora\\Log.txt now", L"please, the whole of it"},
                false},
        // Nothing to break or shorten: cut at the end of the last line.
        FitCase{"CutWhenNothingElseHelps",
                L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                20,
                2,
                {L"aaaaaaaaaaaaaaaaaaaa", L"aaaaaaaaaaaaaaaaaaa\u2026"},
                true},
        FitCase{"OneLineOnly", L"one two three", 9, 1, {L"one two\u2026"}, true}),
    [](const auto& test) { return test.param.name; });

} // namespace
} // namespace ovr::test
