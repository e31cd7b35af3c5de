/*
 * Tests the status line. gf_setStatus shows a message and logs it when asked. gf_setErrorStatus
 * clears the status and blocks ordinary messages until gf_clearErrorStatus. Long texts are cut to
 * 511 bytes plus "...". Ordinary messages expire after about 25 calls of gf_ageStatus, while
 * errors stay. gf_resetStatusLine clears both texts and the age counter. Every accepted change
 * calls the post hook, which the fixture counts in g_posts.
 */
#include "core/status_line.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace ovr
{
namespace
{

// Counts hook calls; zeroed in SetUp after the hook is installed.
int g_posts = 0;

class StatusLineTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The status line is global, so each test starts from a reset one.
        gf_resetStatusLine();
        gf_setStatusPostHook(
            [](UINT message)
            {
                // Every post carries the same message number.
                EXPECT_EQ(message, 0x8060u);
                ++g_posts;
            });
        g_posts = 0;
    }
    void TearDown() override
    {
        gf_setStatusPostHook(nullptr);
        gf_resetStatusLine();
    }
    // One gf_ageStatus call stands for one second.
    static void age(int seconds)
    {
        for (int i = 0; i < seconds; ++i)
            gf_ageStatus();
    }
    // Collects the lines logged while the test runs.
    test::LogCapture log;
};

TEST_F(StatusLineTest, StatusIsShownPostedAndOptionallyLogged)
{
    gf_setStatus("quiet", false);
    EXPECT_EQ(gf_statusTexts().status, "quiet");
    gf_setStatus("loud", true);
    EXPECT_EQ(gf_statusTexts().status, "loud");
    // Clearing still posts, which makes the third post, but adds no log line.
    gf_setStatus("", true); // clears, logs nothing
    EXPECT_EQ(gf_statusTexts().status, "");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"loud"});
    EXPECT_EQ(g_posts, 3);
}

// A message carrying a file's or a reply's text stays a sane length, cut at
// a character boundary.
TEST_F(StatusLineTest, LongMessagesAreCut)
{
    // The two-byte character sits at bytes 511-512, so the cut falls before it rather than
    // splitting it, and the 1 MiB tail is dropped.
    const std::string huge = std::string(511, 'x') + "\xC3\xA9" + std::string(1 << 20, 'y');
    gf_setStatus(huge, true);
    EXPECT_EQ(gf_statusTexts().status, std::string(511, 'x') + "...");
    gf_setErrorStatus(huge);
    EXPECT_EQ(gf_statusTexts().error, std::string(511, 'x') + "...");
    for (const std::string& line : log.lines())
        EXPECT_LT(line.size(), 600u);
}

TEST_F(StatusLineTest, AnErrorTakesPrecedenceUntilCleared)
{
    gf_setStatus("before", false);
    gf_setErrorStatus("disk full");
    // Setting an error empties the ordinary status.
    EXPECT_EQ(gf_statusTexts().status, "");
    EXPECT_EQ(gf_statusTexts().error, "disk full");
    // Both calls are ignored while the error stands: no text change and no post.
    gf_setStatus("ignored", true);
    gf_clearStatus();
    EXPECT_EQ(gf_statusTexts().status, "");
    EXPECT_EQ(gf_statusTexts().error, "disk full");
    EXPECT_EQ(g_posts, 2); // the ignored calls post nothing
    // Only the error is logged, with the "Error " prefix; "before" was set unlogged.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error disk full"});

    gf_clearErrorStatus();
    EXPECT_EQ(gf_statusTexts().error, "");
    gf_setStatus("after", false);
    EXPECT_EQ(gf_statusTexts().status, "after");
}

struct AgeingCase
{
    int secondsBeforeSet;
    int agedAfterSet;
    bool stillShown;
};

TEST_F(StatusLineTest, OrdinaryMessagesAgeOut)
{
    // Expiry comes 25 ages after the recorded set time. Set at 5, the message is still there after
    // 24 ages and gone after 25. Set at 0, it is recorded as 1, so it goes after 26.
    const AgeingCase cases[] = {
        // set in the first second (counter 0): recorded as 1, so it still ages out
        {0, 25, true}, {0, 26, false}, {5, 24, true}, {5, 25, false}, {5, 0, true},
    };
    for (const AgeingCase& c : cases)
    {
        gf_resetStatusLine();
        age(c.secondsBeforeSet);
        gf_setStatus("message", false);
        age(c.agedAfterSet);
        EXPECT_EQ(gf_statusTexts().status.empty(), !c.stillShown)
            << c.secondsBeforeSet << " then " << c.agedAfterSet;
    }
}

TEST_F(StatusLineTest, ErrorsDoNotAgeAndResetClearsAll)
{
    gf_setErrorStatus("stays");
    age(100);
    EXPECT_EQ(gf_statusTexts().error, "stays");
    gf_resetStatusLine();
    EXPECT_EQ(gf_statusTexts().error, "");
    EXPECT_EQ(gf_statusTexts().status, "");
    // the counters start again: a message set now lives its full time
    age(3);
    gf_setStatus("fresh", false);
    age(24);
    // After the reset, this behaves like the {5, 24} case above.
    EXPECT_EQ(gf_statusTexts().status, "fresh");
}

} // namespace
} // namespace ovr
