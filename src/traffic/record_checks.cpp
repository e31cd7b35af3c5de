// Each further record of a live aircraft is judged against its neighbours,
// not only the last one taken, in this order:
//
//   1  too soon after the last record: dropped;
//   2  a landed aircraft reported in the air far from where it rolls: the
//      airframe's next flight, a new appearance (removed, created anew);
//   3  a report that repeats the last taken place while claiming to move
//      (in the air, or rolling on the ground) is a frozen position and adds
//      nothing: the aircraft stays taken to be where it was first reported
//      there, at that time, so that the catching up after it is one
//      aircraft going on, not a jump;
//   4  the last taken record lies well off the way between the one taken
//      before it and this one, which follow each other without it: that lone
//      record is taken back out of the stream, and this one is taken;
//   5  it follows the last taken record (believable speeds, a place within
//      reach in the time since, not backwards against its track): taken;
//      a way shorter than its speed flies is no reason to refuse it: the
//      aircraft waited, slowed or circled, or its positions froze a while;
//   6  it follows the record refused before it: a place the aircraft
//      cannot have reached since the last taken one is confirmed, so it is
//      created anew there; a refused record the next one confirms within
//      reach is taken;
//   7  otherwise it is refused and kept for step 6.
//
// The first two are the ones a pilot notices most: an aircraft that turns
// back for one bad report, or one that leaves the final empty because a
// frozen position made its catching up look like a jump.

#include "traffic/record_checks.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/flight_text.h"
#include "core/geometry.h"
#include "core/log.h"
#include "core/loop_clock.h"

namespace ovr
{

namespace
{

constexpr double kMinUpdateSeconds = 1.0;
constexpr double kSlowKt = 5.0;
constexpr double kJumpFactor = 10.0;
constexpr double kStandStillJumpKt = 80.0;
constexpr double kFastAirborneKt = 120.0;
constexpr double kAirTrackTolerance = 1.0;           // degrees
constexpr double kAirSpacingNm = 0.2429805615550756; // 450 m
constexpr double kSlowGroundKt = 30.0;
constexpr double kGroundTrackTolerance = 2.0;
constexpr double kGroundSpacingNm = 0.010799136069114472; // 20 m
constexpr double kGroundWaitSeconds = 15.0;
// Reported speeds lag and positions carry their own errors: a place is out
// of reach only well beyond the faster of the two speeds.
constexpr double kReachFactor = 1.5;
constexpr double kReachMarginKt = 100.0;
constexpr double kLeastReachKt = 250.0;
// Positions scatter by tens of metres: a way shorter than this says nothing
// of its direction.
constexpr double kDirectionNm = 0.15;
// An aircraft this fast cannot go backwards or stall in the air; a pushback
// or tow is slow.
constexpr double kDirectionKt = 60.0;
// Off both tracks by more than this: backwards (a turn between two reports
// leaves the way between them near the middle of their tracks).
constexpr double kBackwardsDeg = 120.0;
// A record that replaces the last taken one as a lone bad record must
// follow the one taken before that closely: at least this share of the way
// the slower speed flies in the time. A stale position sent with a new
// time lies a short way from the record before the last (the two
// agree) while the last one that it would replace was right.
constexpr double kCloseShare = 0.5;
// A record this far off the way between its neighbours (and more than this
// share of that way) is a lone bad one; a turn between reports bends the way
// by less (by half of it only in a half circle between them).
constexpr double kOffTheWayNm = 0.3;
constexpr double kOffTheWayShare = 0.5;
// Same place: a frozen position repeats its report to the metre, or, at a
// speed that carries an aircraft farther between two reports, stays within
// the scatter of the positions about it. (An aircraft circling between its
// reports comes back near a place now and then, not report after report.)
constexpr double kSamePlaceDeg = 1e-5;
constexpr double kFrozenLeastKt = 30.0;
constexpr double kFrozenScatterNm = 0.016198704103671708; // 30 m
// Reports within this of where the aircraft came to rest, and slow, keep
// it at rest.
constexpr double kRestNm = 0.010799136069114472; // 20 m
// A landed aircraft reported in the air farther than this is its next
// flight when the report lies behind it or beyond a take-off from there.
constexpr double kNewFlightNm = 1.0;

LatLon lf_at(const PositionSample& s)
{
    return LatLon{s.latitude, s.longitude};
}

double lf_trackDifference(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

bool lf_samePlace(const PositionSample& a, const PositionSample& b)
{
    return std::fabs(a.latitude - b.latitude) < kSamePlaceDeg &&
           std::fabs(a.longitude - b.longitude) < kSamePlaceDeg;
}

// The record repeats the last taken place while its speed says the
// aircraft moves on: its position froze (exactly, or within its scatter).
bool lf_frozen(const PositionSample& taken, const PositionSample& next)
{
    if (next.groundSpeed <= kSlowKt)
    {
        return false;
    }
    if (lf_samePlace(taken, next))
    {
        return true;
    }
    return next.groundSpeed >= kFrozenLeastKt && gf_distanceNm(lf_at(taken), lf_at(next)) < kFrozenScatterNm;
}

// The data time of a taken record (an aircraft made without one counts from
// its newest record).
double lf_timeOf(const PositionSample& s, double fallback)
{
    return s.feedTime > 0.0 ? s.feedTime : fallback;
}

// A record that adds nothing: too close behind the last taken one on the
// same track.
bool lf_redundant(const LiveAc& ac, const PositionSample& last, const PositionSample& next, double dt)
{
    if (ac.extrapolationCount >= 1)
    {
        return false;
    }
    const double turn = lf_trackDifference(next.track, last.track);
    if (next.airborne != 0 && next.groundSpeed > kFastAirborneKt && turn <= kAirTrackTolerance &&
        dt <= kAirSpacingNm / (next.groundSpeed / 3600.0))
    {
        return true;
    }
    // A report of standing after a rolling one says when the aircraft
    // stopped.
    const bool stops = next.groundSpeed <= 0.0 && last.groundSpeed > 0.0;
    if (next.airborne == 0 && next.groundSpeed <= kSlowGroundKt && turn <= kGroundTrackTolerance && !stops)
    {
        const double wait = next.groundSpeed > 0.0
                                ? std::min(kGroundSpacingNm / (next.groundSpeed / 3600.0), kGroundWaitSeconds)
                                : kGroundWaitSeconds;
        return dt <= wait;
    }
    return false;
}

// The record follows the earlier one, reported `seconds` before it.
bool lf_follows(const PositionSample& earlier, const PositionSample& next, double seconds)
{
    return gf_speedsAgree(earlier.groundSpeed, next.groundSpeed) && gf_placesAgree(earlier, next, seconds) &&
           gf_wayAgrees(earlier, next);
}

// The record follows the earlier one as an aircraft going on along its
// way, not merely within reach of it: it lies at least half the way the
// slower speed flies in the time.
bool lf_followsClosely(const PositionSample& earlier, const PositionSample& next, double seconds)
{
    if (!lf_follows(earlier, next, seconds))
    {
        return false;
    }
    if (earlier.groundSpeed < kDirectionKt || next.groundSpeed < kDirectionKt)
    {
        return true;
    }
    const double flown = std::min(earlier.groundSpeed, next.groundSpeed) * std::max(0.0, seconds) / 3600.0;
    return flown < 2.0 * kDirectionNm || gf_distanceNm(lf_at(earlier), lf_at(next)) >= kCloseShare * flown;
}

// Takes the record back out of the stream while it is still ahead of the
// aircraft; the one being flown towards stays.
void lf_takeBack(LiveAc& ac, const PositionSample& bad)
{
    for (std::size_t i = ac.samples.size(); i-- > 1;)
    {
        if (ac.samples[i].feedTime == bad.feedTime)
        {
            ac.samples.erase(ac.samples.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// How far the middle record lies off the way between its neighbours, at the
// point of that way its time gives.
double lf_offTheWayNm(const PositionSample& before, const PositionSample& middle, const PositionSample& after)
{
    const double span = after.feedTime - before.feedTime;
    const double f = span > 0.0 ? std::clamp((middle.feedTime - before.feedTime) / span, 0.0, 1.0) : 0.5;
    const LatLon expected{before.latitude + (after.latitude - before.latitude) * f,
                          before.longitude + (after.longitude - before.longitude) * f};
    return gf_distanceNm(expected, lf_at(middle));
}

void lf_take(IntakeRefs& refs, const PositionSample& next)
{
    refs.refusedHeld = 0;
    if (refs.restingSince == 0 || next.groundSpeed > kSlowKt ||
        gf_distanceNm(LatLon{refs.restLatitude, refs.restLongitude}, lf_at(next)) > kRestNm)
    {
        refs.restLatitude = next.latitude;
        refs.restLongitude = next.longitude;
        refs.restingSince = std::max<std::int64_t>(1, g_clock.load());
    }
    refs.before = refs.taken;
    refs.beforeHeld = 1;
    refs.taken = next;
}

// The last taken record lies well off the way between the one taken before
// it and the new one, which follows that one directly.
bool lf_loneBetween(const LiveAc& ac, const PositionSample& next)
{
    const IntakeRefs& refs = ac.intake;
    if (refs.beforeHeld == 0 || lf_samePlace(refs.taken, next) ||
        !lf_followsClosely(refs.before, next, next.feedTime - lf_timeOf(refs.before, ac.lastDataTime)))
    {
        return false;
    }
    const double off = lf_offTheWayNm(refs.before, refs.taken, next);
    return off > std::max(kOffTheWayNm, kOffTheWayShare * gf_distanceNm(lf_at(refs.before), lf_at(next)));
}

// The last taken record is the lone one its neighbours contradict: it goes,
// and the one before it is the last taken again.
void lf_dropLoneRecord(LiveAc& ac, const PositionSample& next)
{
    IntakeRefs& refs = ac.intake;
    gf_log(fmt::format("{} {} record {:.1f} NM off its way dropped", "gf_recordFits", gf_flightText(ac),
                       lf_offTheWayNm(refs.before, refs.taken, next)));
    lf_takeBack(ac, refs.taken);
    refs.taken = refs.before;
    refs.beforeHeld = 0;
}

// A landed aircraft reported in the air far from where it rolls: behind its
// nose, or farther than a take-off from there could have flown since.
bool lf_nextFlightAfterLanding(const LiveAc& ac, const PositionSample& next, double seconds)
{
    if (next.airborne == 0 || !ac.groundMode() || (!ac.touchdownMark() && ac.parkedDurationMark == 0))
    {
        return false;
    }
    const LatLon here{ac.cur.latitude, ac.cur.longitude};
    const double d = gf_distanceNm(here, lf_at(next));
    if (d <= kNewFlightNm)
    {
        return false;
    }
    const double off =
        lf_trackDifference(gf_bearing(here, lf_at(next)) * kRadToDeg, ac.cur.heading * kRadToDeg);
    const double takeOffNm =
        (ac.intake.taken.groundSpeed + next.groundSpeed) / 2.0 * std::max(0.0, seconds) / 3600.0;
    return off > 90.0 || d > kNewFlightNm + takeOffNm;
}

} // namespace

bool gf_speedsAgree(double lastKt, double nextKt)
{
    if ((lastKt > kSlowKt && nextKt >= kJumpFactor * lastKt) ||
        (nextKt > kSlowKt && lastKt >= kJumpFactor * nextKt))
    {
        return false;
    }
    return !((lastKt <= kSlowKt && nextKt >= kStandStillJumpKt) ||
             (nextKt <= kSlowKt && lastKt >= kStandStillJumpKt));
}

bool gf_placesAgree(const PositionSample& last, const PositionSample& next, double seconds)
{
    if (!(seconds > 0.0))
    {
        return true;
    }
    const double impliedKt = gf_distanceNm(lf_at(last), lf_at(next)) / (seconds / 3600.0);
    const double fastest = std::max(last.groundSpeed, next.groundSpeed);
    return impliedKt <= std::max(kLeastReachKt, kReachFactor * fastest + kReachMarginKt);
}

bool gf_wayAgrees(const PositionSample& last, const PositionSample& next)
{
    if (last.groundSpeed < kDirectionKt || next.groundSpeed < kDirectionKt)
    {
        return true;
    }
    const double d = gf_distanceNm(lf_at(last), lf_at(next));
    if (d < kDirectionNm)
    {
        return true;
    }
    const double way = gf_bearing(lf_at(last), lf_at(next)) * kRadToDeg;
    return lf_trackDifference(way, last.track) <= kBackwardsDeg ||
           lf_trackDifference(way, next.track) <= kBackwardsDeg;
}

bool gf_recordFits(LiveAc& ac, const TrafficRecord& record)
{
    PositionSample next = record.sample;
    next.feedTime = record.dataTime;
    const double dt = record.dataTime - ac.lastDataTime;
    if (dt == 0.0 || dt <= kMinUpdateSeconds)
    {
        return false;
    }
    IntakeRefs& refs = ac.intake;
    const double sinceTaken = record.dataTime - lf_timeOf(refs.taken, ac.lastDataTime);
    if (lf_nextFlightAfterLanding(ac, next, sinceTaken))
    {
        gf_log(fmt::format("{} {} landed and is reported {:.1f} NM away in the air, created again there",
                           "gf_recordFits", gf_flightText(ac),
                           gf_distanceNm(LatLon{ac.cur.latitude, ac.cur.longitude}, lf_at(next))));
        removeAircraftFromSim(ac);
        return false;
    }
    if (lf_frozen(refs.taken, next))
    {
        return false;
    }
    if (lf_loneBetween(ac, next))
    {
        lf_dropLoneRecord(ac, next);
        lf_take(refs, next);
        return true;
    }
    if (lf_follows(refs.taken, next, sinceTaken))
    {
        if (lf_redundant(ac, refs.taken, next, dt))
        {
            return false;
        }
        lf_take(refs, next);
        return true;
    }
    const double sinceRefused = record.dataTime - refs.refusedTime;
    if (refs.refusedHeld != 0 && sinceRefused > kMinUpdateSeconds &&
        lf_follows(refs.refused, next, sinceRefused))
    {
        if (!gf_placesAgree(refs.taken, next, sinceTaken))
        {
            // Confirmed somewhere it cannot have flown to, and the old track
            // did not resume: it appears there anew rather than crossing. A
            // way behind it within reach is one it circled round to.
            refs.refusedHeld = 0;
            gf_log(fmt::format("{} {} moved {:.1f} NM in {:.0f} s, created again there", "gf_recordFits",
                               gf_flightText(ac), gf_distanceNm(lf_at(refs.taken), lf_at(next)), dt));
            removeAircraftFromSim(ac);
            return false;
        }
        lf_take(refs, next);
        return true;
    }
    refs.refused = next;
    refs.refusedTime = record.dataTime;
    refs.refusedHeld = 1;
    return false;
}

} // namespace ovr
