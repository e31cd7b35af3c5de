// Turns on the ground: a turn is rolled along a quadratic curve that leaves
// along the nose and, into a stand, arrives along the stand's heading; a way
// that lies behind the nose is met by turning where the aircraft stands
// first; the nose follows the curve's tangent at the rate wheels turn it.
// Main-loop thread only.
#pragma once

#include "core/geometry.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// Below this the nose turns onto the next segment as it rolls along it. A
// curve that leaves along the nose arrives as far off the other way: over
// the small bends of a straight taxiway it swung the nose from side to side
// for ever.
inline constexpr double kCurveAbove = 12.0 * kDegToRad;

// An aircraft turns round on a radius at this speed (knots) at most.
inline constexpr double kTurnRoundKt = 8.0;

// The segment under way ends where the way turns back behind the nose, as
// where a feed shows an aircraft turning round within one report.
bool gf_turnsRoundAfter(const LiveAc& aircraft);
// The way on to the next sample: a curve, a turn where the aircraft stands
// first, or a direct turn of the nose as it rolls.
void gf_turnOnTheMove(LiveAc& aircraft);
// A turn curve from the current position through the second sample's
// corner to the third sample; the corner sample leaves the stream.
void lf_setupCurve(LiveAc& aircraft);
// The control point of a turn that leaves `here` along the nose and, where
// the geometry allows, arrives at `end` along `endHeading`: where the two
// lines meet. NaN when they do not meet ahead of both ends.
LatLon gf_meetingPoint(LatLon here, double nose, LatLon end, double endHeading);
// A turn curve from where the aircraft is, through a control point, to an end.
void gf_curveVia(LiveAc& aircraft, LatLon control, LatLon end);
// The pace of a curve rolled forwards over `ticks`: along its length, slowed
// in its tight bends and quicker elsewhere to end in that time; the ticks it
// takes (more where its bends take longer).
std::int64_t gf_planCurvePace(LiveAc& aircraft, std::int64_t ticks);
// The share of its planned pace a curve so rolled begins at (1 for any other).
double gf_curveEntryShare(const LiveAc& aircraft);
// Per tick: along the curve, the nose on its tangent.
void gf_curveTick(LiveAc& aircraft);
// Turns the aircraft where it stands, as quickly as wheels turn it, or, one
// that was rolling, on a radius as it planned.
void gf_pivotTowards(LiveAc& aircraft, double target);
// The speed (knots) a turn round on a radius ends at; 0 for a turn where the
// aircraft stands.
double gf_turnRoundEndKt(const LiveAc& aircraft);
// Where the roll of the segment begins: the end of a turn round on a
// radius, else where the aircraft is.
LatLon gf_rollsFrom(const LiveAc& aircraft);
// Towards a standing sample: the nose turns where the aircraft stands to
// the heading the sample reports.
void gf_turnWhereItStands(LiveAc& aircraft);
// Turns the nose towards the heading as it rolls, at the turn step.
void gf_turnTowards(LiveAc& aircraft, double target);

} // namespace ovr
