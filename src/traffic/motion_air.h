// Flying between samples: the timing and speed of an air segment, its
// climb or descent, the heading turning to the course with a matching
// bank, a sample far off the nose turned to first at a believable rate, and
// samples the aircraft is past not flown back to. A rotorcraft that hovers
// or creeps flies its samples' own time and points where the feed says its
// nose is. Main-loop thread only.
#pragma once

#include <cstdint>

#include "traffic/live_aircraft.h"

namespace ovr
{

// The timing of an air segment at its start: the next sample's play moment
// and the speed it is flown at.
void lf_airStep(LiveAc& aircraft);
// The steps of an air segment of `ticks`: climb or descent, heading and
// bank, and the configuration for its height.
void lf_airSegment(LiveAc& aircraft, std::int64_t ticks);

// Per-tick parts, called by the per-tick step.
void gf_airHeadingTick(LiveAc& aircraft);
// Turning towards a sample far off the nose, at a believable rate, before
// flying on to it.
void gf_turnFirstTick(LiveAc& aircraft);
void gf_bankTick(LiveAc& aircraft);
// Outside rotation, flare and nose lowering the pitch eases towards the
// attitude of the rate flown (feet per minute).
void gf_pitchTick(LiveAc& aircraft, double fpm);

double lf_descentRate(const LiveAc& aircraft);
// The climb (+) or descent (-) of the segment being flown, feet per minute:
// the reported rate of the sample it flies to, or what the altitudes of the
// next few seconds' samples imply when the feed gives none.
double gf_segmentRateFpm(const LiveAc& aircraft);
// The pitch (radians, nose up negative) of an aircraft climbing or
// descending at that rate (feet per minute).
double gf_pitchForRate(double fpm);
// The pitch of a rotorcraft at that speed: a little nose up in the hover,
// a little nose down in cruise, whatever its climb.
double gf_rotorPitch(double speedKt);
// Half the turn the data makes from one sample to the next where it turns
// steadily through them, as a glider circling in a thermal does (radians,
// positive to the right); else 0.
double gf_steadyHalfTurn(const PositionSample& from, const PositionSample& to);
// The bank (radians, positive to the right) that turns by the heading change
// (radians) over the ticks at the aircraft's speed, within its maximum bank.
double lf_bankFor(const LiveAc& aircraft, double headingChange, double ticks);

} // namespace ovr
