// The working fields of the motion model that a live aircraft carries
// between passes, grouped by the phase (and file) that owns them.
#pragma once

#include <cstdint>
#include <limits>

#include "core/geometry.h"

namespace ovr
{

struct MotionState
{
    // Ground and taxi (motion_ground.cpp).
    // The turn curve of the running segment, in its parameter u (0..1); the
    // control point is not-a-number while no curve is set.
    CurveRecord curve{0.0,
                      0.0,
                      0.0,
                      0.0,
                      0.0,
                      1.0,
                      std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::quiet_NaN()};
    double curveU = 0.0;
    double curveStep = 0.0; // u per tick
    double turnAngle = 0.0; // degrees, of the curve or the direct turn
    std::uint8_t directTurn = 0;
    // Where the direct turn takes the nose (radians).
    double noseTo = 0.0;
    // Ticks the aircraft turns where it stands, towards pivotTo (radians),
    // before it rolls: its way lay behind the nose.
    std::int64_t pivotTicks = 0;
    double pivotTo = 0.0;
    // The tick the turn where it stands begins (0: at once).
    std::int64_t pivotFrom = 0;
    // Rolling, it turns round on a radius instead: from where the turn
    // began, along the nose, braking from the first speed to the second
    // (knots), to the side `pivotSide` (1 right, -1 left); 0 speeds: where
    // it stands.
    LatLon pivotStart;
    LatLon pivotEnd;
    double pivotStartHeading = 0.0;
    double pivotFromKt = 0.0;
    double pivotToKt = 0.0;
    double pivotSide = 0.0;
    std::int64_t pivotTurned = 0;
    double pivotTurnedRad = 0.0;
    // The nose follows the curve's tangent (the curve left along the nose,
    // or the nose has caught up with it).
    std::uint8_t onTangent = 0;
    // The curve is rolled along its length (a roll-out's turn-off), braking
    // from the first speed to the second (knots; 0: evenly), not evenly in
    // its parameter; the share of its time gone.
    std::uint8_t evenCurve = 0;
    double curveFromKt = 0.0;
    double curveToKt = 0.0;
    double curveTime = 0.0;
    // Rolled forwards, the curve is stepped along its length, slowed where
    // its tangent would swing quicker than the nose may at more than
    // `curveSlowAbove` (metres a tick; 0: stepped evenly in its parameter);
    // the roll is planned over `curveSpanMetres`, its length with each
    // slowed metre counted as long as it takes.
    double curveSlowAbove = 0.0;
    double curveSpanMetres = 0.0;
    // The pace (metres a tick) it entered the curve at.
    double curveEnters = 0.0;
    // The running segment rolls backwards (a pushback or a tow): the nose
    // trails the path.
    std::uint8_t backing = 0;
    // The samples show the aircraft leaving its stand: the pushback or the
    // pull-out follows them instead of a path of its own.
    std::uint8_t leavesAlongData = 0;
    // Created in the middle of a pushback that its samples show without a
    // nose: it goes on backing along them as a tug takes it.
    std::uint8_t pushedAlong = 0;
    // Where its first sample stood when it was created so: a tug takes it
    // no farther from there than out of a stand.
    LatLon pushedFrom;
    std::uint8_t turnSide = 0; // 1 turns clockwise (to the right of the heading)
    std::uint8_t turnSideKnown = 0;
    LatLon pushEndLeft;
    LatLon pushEndRight;
    double pushedBackDistance = 0.0;

    // Take-off (motion_takeoff.cpp).
    // Ticks since the rotation began.
    std::int32_t sinceRotation = 0;
    std::uint8_t gearUpDone = 0;
    std::uint8_t climbConfigDone = 0;

    // Air (motion_air.cpp).
    // The altitude the running air segment aims at, and the bank it flies.
    double targetAltitude = 0.0;
    double bankTarget = 0.0;
    // The speed over the ground the last segment in the air or rolling on
    // the ground was flown at, in knots (0 when it ended standing), and the
    // moment on g_clock it was to end.
    double segmentSpeedKt = 0.0;
    std::int64_t segmentEnd = 0;
    // The speed through a segment rolled on the ground (ground_step.cpp):
    // from the speed it rolled at (knots) it changes over the ramp's ticks
    // from the roll's start on to the one it holds; the steps are scaled by
    // it over the mean (0: no ramp, the steps as set). The speed of the
    // last tick is where the next segment starts from.
    double rollKt = 0.0;
    double rollFromKt = 0.0;
    double rollToKt = 0.0;
    double rollMeanKt = 0.0;
    double rollRampTicks = 0.0;
    std::int64_t rollStart = 0;
    // Into a turn round it brakes over its last ticks to the turn's speed.
    double rollEndKt = 0.0;
    double rollEndTicks = 0.0;
    double rollTicks = 0.0;
    // Turning towards a sample far off the nose before flying on to it:
    // the speed it flies meanwhile (knots), its turn per tick (radians) and
    // how far it has turned; 1 while it flies straight on to widen its way
    // to a sample inside the turn; 1 (right) or 2 (left) while, early for
    // the sample, it flies one more circle; 1 while it flies the turn its
    // data turns through the sample, never widened (2 once the sample lies
    // within 90 degrees of the nose).
    std::uint8_t turnFirst = 0;
    double turnFirstSpeedKt = 0.0;
    double turnFirstStep = 0.0;
    double turnFirstTurned = 0.0;
    std::uint8_t turnFirstWidens = 0;
    std::uint8_t turnFirstCircles = 0;
    std::uint8_t turnFirstArc = 0;
    // 1 (right) or -1 (left) while, circling between samples a circle
    // apart, it turns round to the sample the way it circles; else 0.
    std::int8_t turnFirstSide = 0;

    // Approach and landing (motion_landing.cpp).
    // The flare's pitch change, on a count of its own: the ground report
    // and the touchdown read only the rotation's and the nose lowering's.
    std::int32_t flareTicksLeft = 0;
    double flarePitchStep = 0.0; // radians per tick

    // Configuration (motion_config.cpp).
    // The height above the ground at which a go-around's climb began: its
    // gear comes up once the climb holds.
    double climbFromFt = 0.0;
    // The cabin lights as last sent (the activation turns them on).
    std::uint8_t cabin = 1;
    // The gear as this model last set it: 0 up, 1 down, 2 as the simulator
    // created the object (down, also in the air) until the model sets it.
    std::uint8_t gearDown = 2;

    // Creation (live_spawn.cpp): created in the air inside the terrain and
    // raised out of it; written so until it becomes active.
    std::uint8_t raisedAtCreation = 0;
};

} // namespace ovr
