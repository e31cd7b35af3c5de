// An aircraft flown pass by pass over flat ground with the simulator's
// ground reports fed back, near a park airport of its own.
#pragma once

#include <mutex>

#include "airports/park_airport.h"
#include "core/geometry.h"
#include "core/loop_clock.h"
#include "simlink/object_events.h"
#include "traffic/adding_stack.h"
#include "traffic/motion_model.h"
#include "motion_fixture.h"

namespace ovr::test
{

inline constexpr double kGroundFt = 100.0;

// The park airport a few miles east of 52N 4E, at kGroundFt.
class FlightTest : public MotionTest
{
  protected:
    void SetUp() override
    {
        MotionTest::SetUp();
        const std::lock_guard lock(g_parkAirportsMutex);
        g_parkAirport.icao = IcaoCode("EHAM");
        g_parkAirport.latitude = 52.0;
        g_parkAirport.longitude = 4.1;
        g_parkAirport.elevation = static_cast<float>(kGroundFt);
    }
    void TearDown() override
    {
        {
            const std::lock_guard lock(g_parkAirportsMutex);
            g_parkAirport = Airport{};
        }
        MotionTest::TearDown();
    }

    // One pass of the aircraft g_liveAircraft[0] over flat ground at
    // kGroundFt: its segment and tick, then the simulator's ground report.
    static void pass()
    {
        LiveAc& ac = g_liveAircraft.front();
        g_clock.fetch_add(1);
        motionTick(ac);
        const bool onGround = ac.cur.altitude <= kGroundFt + ac.staticCgHeight + 1.0;
        gf_pushSimEvent(SimEvent{ac.sim.objectId, onGround ? 1u : 0u, 0, kSimEventGroundData, kGroundFt,
                                 ac.cur.altitude - kGroundFt});
        lf_onGroundSlots();
    }
};

inline LatLon ahead(double nm)
{
    return gf_destinationPoint({52.0, 4.0}, kPi / 2.0, nm * kFeetPerNm);
}

inline LiveAc flyingEast(double aboveGroundFt)
{
    LiveAc ac = airliner();
    ac.cur.latitude = 52.0;
    ac.cur.longitude = 4.0;
    ac.cur.heading = kPi / 2.0;
    ac.cur.altitude = kGroundFt + aboveGroundFt;
    ac.aboveGround = aboveGroundFt;
    return ac;
}

} // namespace ovr::test
