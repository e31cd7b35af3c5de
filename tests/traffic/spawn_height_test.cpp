// Where a live aircraft appears in virtual time: an aircraft reported in the
// air below the terrain under it (a pressure altitude a little low over a
// hill the program knows nothing of) is out of the ground at once, not only
// when it becomes active two seconds later.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "virtual_session.h"

namespace ovr::test
{
namespace
{

using namespace std::chrono_literals;

constexpr double kHillFt = 900.0;

class SpawnHeightTest : public VirtualSession
{
};

TEST_F(SpawnHeightTest, AnAircraftCreatedBelowTheTerrainIsLiftedOutOfItAtOnce)
{
    sim::Scenario simulator = airborneUser();
    simulator.terrain.discs.push_back(sim::ElevationDisc{52.52, 3.05, 8000.0, kHillFt});
    // 20 ft below the hill's top.
    start(simulator, trackScenario({straightTrack("3c4b01", "DLH9X1", "A320", "D-AIXA", {52.52, 3.0}, {52.52, 3.1},
                                                  kHillFt - 20.0, 150.0, 0.0, 120.0)}));
    int passesBelow = 0;
    bool seen = false;
    runFor(60s,
           [&](std::int64_t)
           {
               for (const sim::ObjectState& o : world().objects())
               {
                   if (o.atcId == "DLH9X1")
                   {
                       seen = true;
                       passesBelow += o.altFt < kHillFt ? 1 : 0;
                   }
               }
           });
    ASSERT_TRUE(seen);
    // The created report comes a few frames after the creation: up to half
    // a second, not the two seconds until the aircraft becomes active.
    EXPECT_LE(passesBelow, 50);
}

} // namespace
} // namespace ovr::test
