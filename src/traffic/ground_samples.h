// Reading the samples of an aircraft on its wheels: which way it rolls
// (forwards, or backwards in a pushback or a tow, judged beyond the scatter
// of its positions) and the smoothing of dense positions onto the line they
// follow, so that their scatter does not swing the nose. Main-loop thread
// only.
#pragma once

#include <cstddef>
#include <optional>

#include "core/geometry.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

// A reported heading this close to the way a sample lies is where its nose
// points; farther off it is stale or wrong.
inline constexpr double kHeadingAgrees = 25.0 * kDegToRad;
// Shorter than this a segment has no direction worth turning to.
inline constexpr double kLeastCurveMetres = 2.0;
// Positions scatter by a metre or two, as far as a tug moves an aircraft
// between two reports: which way a slow aircraft goes on is read from the
// first rolling sample this far off.
inline constexpr double kBeyondScatterMetres = 8.0;

// North and east metres of `p` from `origin`, on the flat frame of a curve.
void gf_offsetMetres(LatLon origin, LatLon p, double& north, double& east);
// The sample stands: reported standing, or on the ground without a speed.
bool gf_standsAt(const PositionSample& sample);
// The way the aircraft rolls: along the nose, or against it while backing.
double gf_travel(const LiveAc& aircraft);
// The samples say the aircraft rolls backwards to `to` along `course`: its
// true heading points more than a right angle away from its way, at a speed
// a pushback or a tow goes.
bool gf_movesBackwards(const PositionSample& to, double course);
// The aircraft rolls backwards to the next sample: the sample says so with
// its nose, or, saying nothing of it, lies a few metres straight behind,
// where an aircraft that rolled a little past a stop would otherwise turn
// round to reach it.
bool gf_backsTo(const LiveAc& aircraft, const PositionSample& to);
// The nose a standing record that reports no heading gives by its track,
// where the rolling record before it reported a track along its way there
// (`way`): the feed's tracks are live then, and a standing aircraft's track
// is its nose. None otherwise.
std::optional<double> gf_standingTrackNose(const PositionSample& rolling, const PositionSample& stop,
                                           double way);
// The nose of an aircraft about to be created on the ground whose samples,
// saying nothing of its nose, lead slowly out of a stand against the
// stand's heading (a pushback seen from its middle): the stand's heading.
// Where no stand is known nearby, samples that go on at a tug's pace are a
// pushback or a tow all the same: the nose points away from their way.
std::optional<double> gf_pushedOffStandNose(const LiveAc& aircraft);
// The way an aircraft about to be created standing leaves under its own
// power: towards its first sample beyond the scatter, where that one rolls
// faster than a tug pushes. None where it is pushed or towed first, or
// where its samples do not leave.
std::optional<double> gf_ownPowerWayOut(const LiveAc& aircraft);

// Standing, no nose reported with its samples, it sets off behind its nose
// at a tug's pace for as long as a pushback takes: a pushback seen from its
// start. None while its samples do not tell yet: the intake keeps a slow
// move's records up to 15 s apart.
std::optional<bool> gf_setsOffBackwardsAtTugPace(const LiveAc& aircraft);

// An aircraft about to be created standing, its nose unreported and no
// stand known nearby, whose samples set off slowly but do not yet show
// whether it taxis or a tug moves it (none beyond the scatter, or not yet
// long enough at a tug's pace): it waits for them, until its data sets off.
bool gf_setOffWayUnseen(const LiveAc& aircraft);
// Where the rolling samples lead from here: to the first one beyond the
// scatter of the positions, else to the next.
double gf_wayBeyondScatter(const LiveAc& aircraft);
// A pushback along the samples goes on: the next one says so, or, saying
// nothing of its nose, still lies behind the aircraft, as slow and as near
// the stand as a tug takes it.
bool gf_stillBacking(const LiveAc& aircraft, const PositionSample& to, double course);
// Dense rolling samples: sample k is moved onto the line from the one
// before it (from where the aircraft is, for the next one) towards the
// samples ahead, keeping how far along it lies.
void gf_smoothSample(LiveAc& aircraft, std::size_t k);

} // namespace ovr
