#include "core/callsign_marks.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace ovr
{
namespace
{

struct MarkCase
{
    std::string_view callsign;
    bool ghost;              // a ghost mark at its end
    std::string_view real;   // without one ghost mark
    bool isStatic;           // a static mark at its end
    std::string_view base;   // without one static mark
    std::string_view placed; // the static parked aircraft's callsign
};

TEST(CallsignMarks, OneRuleForEachMark)
{
    const std::vector<MarkCase> cases{
        {"DLH123", false, "DLH123", false, "DLH123", "DLH123*"},
        {"DLH123_", true, "DLH123", false, "DLH123_", "DLH123*"},
        // Only one mark goes at a time; the static form drops every ghost mark.
        {"DLH123__", true, "DLH123_", false, "DLH123__", "DLH123*"},
        {"DLH123*", false, "DLH123*", true, "DLH123", "DLH123*"},
        {"DLH123**", false, "DLH123**", true, "DLH123*", "DLH123**"},
        {"_", true, "", false, "_", "*"},
        {"", false, "", false, "", "*"},
    };
    for (const MarkCase& c : cases)
    {
        SCOPED_TRACE(c.callsign);
        EXPECT_EQ(kGhostMark.on(c.callsign), c.ghost);
        EXPECT_EQ(kGhostMark.without(c.callsign), c.real);
        EXPECT_EQ(kStaticMark.on(c.callsign), c.isStatic);
        EXPECT_EQ(kStaticMark.without(c.callsign), c.base);
        EXPECT_EQ(gf_staticCallsign(c.callsign), c.placed);
        EXPECT_EQ(kGhostMark.with(c.callsign).back(), '_');
        EXPECT_EQ(kGhostMark.without(kGhostMark.with(c.callsign)), c.callsign);
    }
}

TEST(CallsignMarks, MarkedFormOfACallsign)
{
    EXPECT_TRUE(kStaticMark.marks("ABC*", "ABC"));
    EXPECT_TRUE(kGhostMark.marks("ABC_", "ABC"));
    EXPECT_FALSE(kStaticMark.marks("ABC", "ABC"));
    EXPECT_FALSE(kStaticMark.marks("ABD*", "ABC"));
    EXPECT_FALSE(kStaticMark.marks("ABC**", "ABC"));
    EXPECT_FALSE(kStaticMark.marks("ABC_", "ABC")) << "the other mark";
    EXPECT_FALSE(kStaticMark.marks("*", "")) << "no callsign, nothing marked";
}

} // namespace
} // namespace ovr
