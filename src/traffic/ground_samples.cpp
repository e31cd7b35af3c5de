#include "traffic/ground_samples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "airports/stand_list.h"
#include "core/loop_clock.h"
#include "traffic/motion_common.h"

namespace ovr
{

namespace
{

// A sample this close behind the nose is reached rolling back, not by
// turning round.
constexpr double kShortestBackMetres = 10.0;
// A way more than this off the nose lies behind it.
constexpr double kBehindNose = 0.75 * kPi;
// Nobody pushes or tows an aircraft backwards faster: a quicker sample
// whose nose points away from its way is a wrong heading.
constexpr double kFastestBackingKt = 10.0;
// A pushback read from the stand's heading alone, without a reported nose,
// is what a tug does: at a walking pace and out of the stand. Samples that
// roll on faster or farther (a taxi that keeps speeding up along the same
// line, for hundreds of metres) were a roll-out forwards: the tug lets go.
constexpr double kFastestInferredPushKt = 5.0;
constexpr double kLongestInferredPushMetres = 100.0;
// Where no stand is known this near (an airport without a parking file), a
// move off a standstill that its samples show going on at a tug's pace for
// so long is a pushback or a tow: a taxi under the aircraft's own power
// leaves that pace behind within a few seconds.
constexpr double kNoStandWithinNm = 1.0;
constexpr double kTugPaceLeastSeconds = 15.0;
// Rolling positions scatter by metres, which over the few metres between
// dense samples turns their bearings by tens of degrees: the path aims at
// the samples ahead within this reach, up to so many, and keeps from the
// next one only how far along it lies. A sample farther off that line than
// scatter goes is a turn of the path and is met, when the samples after it
// go on off the way it came by as much: a lone sample that they come back
// from is scatter all the same.
constexpr double kSmoothingReachMetres = 80.0;
// Faster, as on a roll-out, it reaches as far as the aircraft rolls in so
// long, but not to samples that play later.
constexpr double kSmoothingReachSeconds = 10.0;
constexpr std::size_t kSmoothingSamples = 5;
constexpr double kMostScatterMetres = 12.0;
// How far a chord may lie off the way the reported noses lead and the
// sample still count as where the aircraft rolled, and how far at least
// the noses turn (on a straight way the samples' mean way is its line).
constexpr double kNosesLeadWithinDeg = 8.0;
constexpr double kNosesTurnDeg = 10.0;

// A sample `metres` from where the smoothing starts, which plays at
// `fromPlay`, is too far ahead to say anything of the scatter there: farther
// than the reach, than what the aircraft rolls in so long at `knots`, or
// than the reach and played later than that. A sample the aircraft reaches
// only after slowing, as beyond a turn-off, is not on the line it rolls
// along now.
bool lf_beyondReach(const PositionSample& ahead, double metres, std::int64_t fromPlay, double knots)
{
    const double rolled = knots * kMetresPerNm / 3600.0 * kSmoothingReachSeconds;
    return metres > kSmoothingReachMetres &&
           (metres > rolled || static_cast<double>(ahead.playMoment - fromPlay) >
                                   kSmoothingReachSeconds * kTicksPerHour / 3600.0);
}

// Visits the rolling samples from `first` on, at most `most` of them, while
// they lie within the smoothing's reach of `from`, with their offsets
// (north, east metres) from it; returns how many it visited.
template <typename Visit>
std::size_t lf_forRollingAhead(const LiveAc& ac, std::size_t first, std::size_t most, LatLon from,
                               std::int64_t fromPlay, double speed, Visit visit)
{
    std::size_t used = 0;
    for (std::size_t i = first; i < ac.samples.size() && used < most; ++i)
    {
        const PositionSample& ahead = ac.samples[i];
        if (ahead.onGround != 0 || ahead.airborne != 0)
        {
            break;
        }
        double north = 0.0;
        double east = 0.0;
        gf_offsetMetres(from, gf_at(ahead), north, east);
        if (lf_beyondReach(ahead, std::hypot(north, east), fromPlay, speed))
        {
            break;
        }
        visit(ahead, north, east);
        ++used;
        // The aircraft stops there: the way beyond it may lead off anywhere.
        if (gf_standsAt(ahead))
        {
            break;
        }
    }
    return used;
}

// The samples after sample k (up to the smoothing's reach from `from`) lie,
// on average, farther off the way the aircraft came to `from` than scatter
// goes, to the side sample k lies `across` it (either side for one on that
// way, none): the path bends there. A sample off to one side of a bend
// that goes off to the other is scatter, as on the outside of a corner.
bool lf_pathBendsAfter(const LiveAc& ac, std::size_t k, LatLon from, std::int64_t fromPlay, double arrival,
                       std::optional<double> across)
{
    double sumAcross = 0.0;
    const std::size_t used =
        lf_forRollingAhead(ac, k + 1, kSmoothingSamples - 1, from, fromPlay, ac.samples[k].groundSpeed,
                           [&](const PositionSample&, double north, double east)
                           { sumAcross += north * std::sin(arrival) - east * std::cos(arrival); });
    // Without a sample after it there is nothing to say it is scatter.
    return used == 0 || (std::fabs(sumAcross) / static_cast<double>(used) > kMostScatterMetres &&
                         (!across || sumAcross * *across > 0.0));
}

// Sample k lies on the way the aircraft came to it (`arrival`, `across`
// it), and its record and the one before say it rolled along that way: it
// is where the aircraft rolled up to the bend after it, on neither side.
// Pulled 6 m onto the mean way of the samples after it, a sample on the
// straight before a 66-degree corner had the aircraft cut the corner and
// end its turn 5 m beside its stand's line, to swing its nose onto that
// line (DLH1646).
bool lf_rolledStraightTo(const LiveAc& ac, std::size_t k, double arrival, double across)
{
    const auto along = [arrival](const PositionSample& s)
    {
        const double way = s.headingKnown != 0 ? s.trueHeading : s.track * kDegToRad;
        return std::fabs(gf_turn(arrival, gf_wrap(way))) <= kNosesLeadWithinDeg * kDegToRad;
    };
    return std::fabs(across) <= kLeastCurveMetres && along(ac.samples[k]) && along(ac.samples[k - 1]);
}

// Whether the samples from `moved` on stay on the ground at a tug's pace
// for at least the least seconds of the move; unknown while they run out
// sooner. The move was under way at its first rolling sample, and began
// at the latest as long before it as the way from the standstill takes at
// that sample's speed: a standing report long before says nothing of when
// it set off. Seen first already rolling, it was under way at that first
// sample.
std::optional<bool> lf_goesOnAtTugPace(const LiveAc& ac, std::size_t moved)
{
    std::size_t began = moved;
    while (began > 1 && ac.samples[began - 1].onGround == 0)
    {
        --began;
    }
    const PositionSample& stood = ac.samples[began - 1];
    const PositionSample& first = ac.samples[began];
    double setOff = static_cast<double>(first.playMoment);
    double stoodUntil = static_cast<double>(stood.playMoment);
    if (!gf_standsAt(stood))
    {
        // First seen already rolling: the move was under way there. Shown
        // only then, after a standstill whose moment passed (held off near
        // the user), it set off from there as long before as the way takes
        // at that sample's speed: counted from its first sample, the pushback
        // of an aircraft standing beside the user was flown nose first.
        setOff = static_cast<double>(stood.playMoment);
        if (began == 1 && ac.passedStandMoment != 0 && stood.groundSpeed > 0.0)
        {
            setOff -= gf_distanceNm(ac.passedStandAt, gf_at(stood)) / stood.groundSpeed * kTicksPerHour;
            stoodUntil = static_cast<double>(ac.passedStandMoment);
        }
    }
    else if (first.groundSpeed > 0.0)
    {
        setOff -= gf_distanceNm(gf_at(stood), gf_at(first)) / first.groundSpeed * kTicksPerHour;
    }
    const auto least = static_cast<std::int64_t>(std::max(setOff, stoodUntil) +
                                                 kTugPaceLeastSeconds * kTicksPerHour / 3600.0);
    for (std::size_t k = began; k < ac.samples.size(); ++k)
    {
        const PositionSample& s = ac.samples[k];
        if (s.airborne != 0 || s.groundSpeed > kFastestInferredPushKt)
        {
            return false;
        }
        if (s.playMoment >= least)
        {
            return true;
        }
    }
    return std::nullopt;
}

// The first sample beyond the scatter of the first one, every sample
// before it on the ground at a tug's pace: its index; 0 when a faster or
// airborne one comes first, or none lies beyond yet (`unseen`). The first
// one counts too: an airliner first seen taxiing at 9 kt and slowing into
// a stop was taken for a pushback and rolled there tail first.
std::size_t lf_firstMoveAtTugPace(const LiveAc& ac, bool& unseen)
{
    unseen = false;
    // Rolling faster before the samples it is shown with, as a taxi slowing
    // into a stop: first seen at 7 kt, one was rolled there tail first.
    if (!gf_standsAt(ac.samples[0]) && ac.passedMoveKt > kFastestInferredPushKt)
    {
        return 0;
    }
    const LatLon from = gf_at(ac.samples[0]);
    for (std::size_t k = 0; k < ac.samples.size(); ++k)
    {
        const PositionSample& s = ac.samples[k];
        if (s.airborne != 0 || s.groundSpeed > kFastestInferredPushKt)
        {
            return 0;
        }
        if (gf_distanceNm(from, gf_at(s)) * kMetresPerNm >= kBeyondScatterMetres)
        {
            return k;
        }
    }
    unseen = true;
    return 0;
}

bool lf_standKnownNear(LatLon at)
{
    bool known = false;
    g_stands.forEachNear(at, kNoStandWithinNm, [&](const Stand&, std::size_t) { known = true; });
    return known;
}

} // namespace

void gf_offsetMetres(LatLon origin, LatLon p, double& north, double& east)
{
    north = (p.lat - origin.lat) * kMetresPerDegreeLat;
    east = (p.lon - origin.lon) * kMetresPerDegreeLat * std::cos(origin.lat * kDegToRad);
}

bool gf_standsAt(const PositionSample& s)
{
    return s.onGround != 0 || (s.airborne == 0 && s.groundSpeed <= 0.0);
}

double gf_travel(const LiveAc& ac)
{
    return ac.motion.backing != 0 ? gf_wrap(ac.cur.heading + kPi) : ac.cur.heading;
}

bool gf_movesBackwards(const PositionSample& to, double course)
{
    return to.headingKnown != 0 && to.onGround == 0 && to.airborne == 0 &&
           to.groundSpeed <= kFastestBackingKt &&
           std::fabs(gf_turn(gf_wrap(to.trueHeading), course)) > kPi / 2.0;
}

bool gf_backsTo(const LiveAc& ac, const PositionSample& to)
{
    if (to.onGround != 0 || to.airborne != 0)
    {
        return false;
    }
    const LatLon here = gf_here(ac);
    const double course = gf_bearing(here, gf_at(to));
    if (to.headingKnown != 0)
    {
        if (!gf_movesBackwards(to, course))
        {
            return false;
        }
        // One nose pointing away from its way is a stale heading (an
        // aircraft that stops at a hold may report the nose it turns to
        // next): a pushback or a tow goes on backwards, or the sample after
        // says so too.
        const bool after = ac.samples.size() >= 3 && &ac.samples[1] == &to &&
                           gf_movesBackwards(ac.samples[2], gf_bearing(gf_at(to), gf_at(ac.samples[2])));
        // Nor is a nose the aircraft already points: one created in the
        // middle of a pushback, with no sample after this one yet, is
        // pushed on, not turned round to roll forwards.
        const bool pointsSo = std::fabs(gf_turn(ac.cur.heading, gf_wrap(to.trueHeading))) <= kHeadingAgrees;
        // A stop that ends a backward move (the aircraft backs, or points as
        // the stop says while the data's own way there runs against that
        // nose) is the end of a pushback: reached backwards, not by turning
        // round to roll the last metres nose first.
        const bool endsBackwardMove = [&]
        {
            if (&ac.samples[1] != &to)
            {
                return false;
            }
            const LatLon from = gf_at(ac.samples[0]);
            return gf_distanceNm(from, gf_at(to)) * kMetresPerNm >= kBeyondScatterMetres &&
                   std::fabs(gf_turn(gf_wrap(to.trueHeading), gf_bearing(from, gf_at(to)))) > kPi / 2.0;
        }();
        if (to.groundSpeed > 0.0 ? ac.motion.backing != 0 || after || pointsSo
                                 : ac.motion.backing != 0 || (pointsSo && endsBackwardMove))
        {
            return true;
        }
    }
    if (ac.motion.pushedAlong != 0 && gf_stillBacking(ac, to, course))
    {
        return true;
    }
    const auto behind = [&](const PositionSample& p)
    { return std::fabs(gf_turn(ac.cur.heading, gf_bearing(here, gf_at(p)))) > kBehindNose; };
    const auto fewMetres = [&](const PositionSample& p)
    { return gf_distanceNm(here, gf_at(p)) * kMetresPerNm < kShortestBackMetres; };
    if (!behind(to) || !fewMetres(to))
    {
        return false;
    }
    // Unless the samples go on behind: dense samples of a way that leads off
    // behind the nose each lie a few metres back, and would be backed along
    // one after the other for as long as the way goes.
    if (ac.samples.size() >= 3 && &ac.samples[1] == &to)
    {
        const PositionSample& after = ac.samples[2];
        return after.onGround != 0 || after.airborne != 0 || !behind(after) || fewMetres(after);
    }
    return true;
}

std::optional<bool> gf_setsOffBackwardsAtTugPace(const LiveAc& ac)
{
    if (ac.samples.size() < 2 || !gf_standsAt(ac.samples[0]) || ac.motion.backing != 0 ||
        ac.motion.pushedAlong != 0)
    {
        return false;
    }
    const PositionSample& to = ac.samples[1];
    if (to.onGround != 0 || to.airborne != 0 || to.headingKnown != 0 ||
        std::fabs(gf_turn(ac.cur.heading, gf_bearing(gf_here(ac), gf_at(to)))) <= kBehindNose)
    {
        return false;
    }
    bool unseen = false;
    const std::size_t movedAt = lf_firstMoveAtTugPace(ac, unseen);
    if (unseen)
    {
        return std::nullopt;
    }
    return movedAt == 0 ? std::optional<bool>(false) : lf_goesOnAtTugPace(ac, movedAt);
}

std::optional<double> gf_standingTrackNose(const PositionSample& rolling, const PositionSample& stop,
                                           double way)
{
    const bool rolls = rolling.onGround == 0 && rolling.airborne == 0 && rolling.groundSpeed > 0.0;
    if (!rolls || stop.headingKnown != 0 ||
        std::fabs(gf_turn(way, rolling.track * kDegToRad)) > kHeadingAgrees)
    {
        return std::nullopt;
    }
    return gf_wrap(stop.track * kDegToRad);
}

std::optional<double> gf_ownPowerWayOut(const LiveAc& ac)
{
    const LatLon from = gf_at(ac.samples[0]);
    for (const PositionSample& s : ac.samples)
    {
        if (s.airborne != 0)
        {
            return std::nullopt;
        }
        if (gf_distanceNm(from, gf_at(s)) * kMetresPerNm >= kBeyondScatterMetres)
        {
            if (s.groundSpeed <= kFastestInferredPushKt)
            {
                return std::nullopt;
            }
            return gf_bearing(from, gf_at(s));
        }
    }
    return std::nullopt;
}

std::optional<double> gf_pushedOffStandNose(const LiveAc& ac)
{
    if (ac.samples.size() < 2 || ac.samples[0].airborne != 0 || ac.samples[0].headingKnown != 0)
    {
        return std::nullopt;
    }
    const LatLon from = gf_at(ac.samples[0]);
    // Seen last in its push, rolling at a tug's pace into a stop whose
    // track points against the way in, where the moving reports' track went
    // along it: a standing aircraft's track is its nose, and it was pushed
    // into that stop. Nosed along its last metres backwards, an airliner
    // turned round where it stood before it taxied.
    const PositionSample& stop = ac.samples[1];
    if (ac.samples[0].groundSpeed <= kFastestInferredPushKt && gf_standsAt(stop) && stop.airborne == 0)
    {
        const double way = gf_bearing(from, gf_at(stop));
        const std::optional<double> stopNose = gf_standingTrackNose(ac.samples[0], stop, way);
        if (stopNose && std::fabs(gf_turn(way, *stopNose)) > kBehindNose)
        {
            return stopNose;
        }
    }
    // The first move beyond the scatter, at a tug's pace.
    bool unseen = false;
    const std::size_t movedAt = lf_firstMoveAtTugPace(ac, unseen);
    if (movedAt == 0)
    {
        return std::nullopt;
    }
    const PositionSample* moved = &ac.samples[movedAt];
    const double way = gf_bearing(from, gf_at(*moved));
    std::optional<double> nose;
    if (!lf_standKnownNear(from))
    {
        if (lf_goesOnAtTugPace(ac, movedAt).value_or(false))
        {
            nose = gf_wrap(way + kPi);
        }
        return nose;
    }
    // A tug takes it no farther from its stand: samples that go on beyond,
    // as a taxi does, were no pushback from that stand.
    const auto withinTugReach = [&](LatLon at)
    {
        for (std::size_t k = 1; k < ac.samples.size(); ++k)
        {
            const PositionSample& s = ac.samples[k];
            if (s.airborne != 0 || s.groundSpeed > kFastestInferredPushKt || gf_standsAt(s))
            {
                // Beyond a stop the tug has let go.
                break;
            }
            if (gf_distanceNm(at, gf_at(s)) * kMetresPerNm > kLongestInferredPushMetres)
            {
                return false;
            }
        }
        return true;
    };
    double nearest = kLongestInferredPushMetres / kMetresPerNm;
    g_stands.forEachNear(from, nearest,
                         [&](const Stand& stand, std::size_t)
                         {
                             const LatLon at{stand.latitude, stand.longitude};
                             const double d = gf_distanceNm(at, from);
                             // Out of it backwards: away from the stand, more
                             // than a right angle off the way it faces.
                             if (d < nearest && gf_distanceNm(at, gf_at(*moved)) > d &&
                                 std::fabs(gf_turn(gf_wrap(stand.heading), way)) > kPi / 2.0 &&
                                 withinTugReach(at))
                             {
                                 nearest = d;
                                 nose = gf_wrap(stand.heading);
                             }
                         });
    return nose;
}

bool gf_setOffWayUnseen(const LiveAc& ac)
{
    if (ac.samples.size() < 2 || g_clock.load() >= ac.samples[1].playMoment)
    {
        return false;
    }
    const PositionSample& front = ac.samples[0];
    const PositionSample& next = ac.samples[1];
    if (front.airborne != 0 || front.headingKnown != 0 || !gf_standsAt(front) || next.airborne != 0 ||
        gf_standsAt(next) || lf_standKnownNear(gf_at(front)))
    {
        return false;
    }
    bool unseen = false;
    const std::size_t movedAt = lf_firstMoveAtTugPace(ac, unseen);
    return unseen || (movedAt != 0 && !lf_goesOnAtTugPace(ac, movedAt).has_value());
}

double gf_wayBeyondScatter(const LiveAc& ac)
{
    const LatLon here = gf_here(ac);
    for (std::size_t k = 1; k < ac.samples.size(); ++k)
    {
        const PositionSample& s = ac.samples[k];
        if (s.onGround != 0 || s.airborne != 0)
        {
            break;
        }
        if (gf_distanceNm(here, gf_at(s)) * kMetresPerNm >= kBeyondScatterMetres)
        {
            return gf_bearing(here, gf_at(s));
        }
    }
    return gf_bearing(here, gf_at(ac.samples[1]));
}

bool gf_stillBacking(const LiveAc& ac, const PositionSample& to, double course)
{
    if (to.headingKnown != 0)
    {
        return gf_movesBackwards(to, course);
    }
    // A tug takes an aircraft no farther than this from its stand, or, when
    // it was created in the middle of a pushback, from where it was first
    // seen.
    const auto beyondTug = [&](LatLon from)
    { return gf_distanceNm(from, gf_at(to)) * kMetresPerNm > kLongestInferredPushMetres; };
    const Stand* stand = gf_findStand(static_cast<std::int32_t>(ac.sim.standId));
    if ((stand != nullptr && beyondTug({stand->latitude, stand->longitude})) ||
        (ac.motion.pushedAlong != 0 && beyondTug(ac.motion.pushedFrom)))
    {
        return false;
    }
    // Nor does a tug let an aircraft speed up beyond its pace: samples that
    // do, with no stop before, are a taxi under the aircraft's own power.
    for (std::size_t k = 1; k < ac.samples.size(); ++k)
    {
        const PositionSample& s = ac.samples[k];
        if (s.airborne != 0 || gf_standsAt(s))
        {
            break;
        }
        if (s.groundSpeed > kFastestInferredPushKt)
        {
            return false;
        }
    }
    return to.onGround == 0 && to.airborne == 0 && to.groundSpeed <= kFastestInferredPushKt &&
           std::fabs(gf_turn(ac.cur.heading, course)) > kPi / 2.0;
}

namespace
{

// Sample k lies where the noses reported with it and with the sample
// before lead from there, and they turn: a turn's chord halves the turn.
// So it is where the aircraft rolled in its turn, however the samples
// after it go on. Smoothed onto their mean way, the few samples of a
// taxiway turn reported seconds apart were pulled 10 m inside it: the
// aircraft cut the corner, and its nose swung back out to the next (a
// real-time run: CLH2051). Judged from where the aircraft is and its own
// nose, one that had begun to cut the corner went on cutting (DLH815).
// Judged as loosely as `within` of the way halfway between the noses,
// turning at least `leastTurn`.
bool lf_whereItsNosesLead(const LiveAc& ac, std::size_t k, double leastTurn = kNosesTurnDeg * kDegToRad,
                          double within = kNosesLeadWithinDeg * kDegToRad)
{
    const PositionSample& before = ac.samples[k - 1];
    const PositionSample& s = ac.samples[k];
    if (s.headingKnown == 0 || before.headingKnown == 0 || s.airborne != 0 || before.airborne != 0)
    {
        return false;
    }
    double north = 0.0;
    double east = 0.0;
    gf_offsetMetres(gf_at(before), gf_at(s), north, east);
    const double fromNose = gf_wrap(before.trueHeading);
    const double turn = gf_turn(fromNose, gf_wrap(s.trueHeading));
    if (std::hypot(north, east) < kLeastCurveMetres || std::fabs(turn) < leastTurn)
    {
        return false;
    }
    // Along its axis either way round: a pushback's chord runs tail first.
    const double off = std::remainder(std::atan2(east, north) - (fromNose + turn / 2.0), kPi);
    return std::fabs(off) <= within;
}

// Sample k lies where the noses reported with it and with the sample after
// lead on to that one, and the sample before still lies where it was
// reported, the way from it agreeing with their noses, though too loosely
// or with too little turn to say where sample k lies: the data's positions
// and noses agree around it. Taxiing into an S-bend, a sample whose chord
// from the one before lay 9 degrees off their noses (a record between them
// came too late to be taken) was pulled 10 m onto the mean way of the bend,
// each one after it, judged from the one pulled before, 15 to 25 m, and
// where the data swung back the nose swung from side to side (SWR1074,
// THY1596); one whose nose turned 7 degrees from the one before, pulled 3 m
// aside, had the nose snap 25 degrees to it (AFR1090). A sample scattered
// off the way in whose chord on happens to fit the noses is still pulled
// (DLH5FZ's turn-off); and once the sample before is pulled, the ones after
// keep to its line: kept where it was reported after braking steps pulled
// into a turn-off, a corner was swung back to (DLH830).
bool lf_leadsOnFrom(const LiveAc& ac, std::size_t k)
{
    return ac.samples[k - 1].smoothed == 0 && lf_whereItsNosesLead(ac, k, 0.0, kHeadingAgrees) &&
           lf_whereItsNosesLead(ac, k + 1);
}

} // namespace

void gf_smoothSample(LiveAc& ac, std::size_t k)
{
    PositionSample& s = ac.samples[k];
    if (k + 1 >= ac.samples.size() || s.onGround != 0 || s.airborne != 0 || lf_whereItsNosesLead(ac, k) ||
        lf_leadsOnFrom(ac, k))
    {
        return;
    }
    const LatLon from = k == 1 ? gf_here(ac) : gf_at(ac.samples[k - 1]);
    const std::int64_t fromPlay = k == 1 ? g_clock.load() : ac.samples[k - 1].playMoment;
    double sumNorth = 0.0;
    double sumEast = 0.0;
    double sumTicks = 0.0;
    const std::size_t used =
        lf_forRollingAhead(ac, k, kSmoothingSamples, from, fromPlay, ac.samples[k].groundSpeed,
                           [&](const PositionSample& ahead, double north, double east)
                           {
                               sumNorth += north;
                               sumEast += east;
                               sumTicks += static_cast<double>(ahead.playMoment - fromPlay);
                           });
    const double length = std::hypot(sumNorth, sumEast);
    if (used < 2 || length <= 0.0)
    {
        return;
    }
    double north = 0.0;
    double east = 0.0;
    gf_offsetMetres(from, gf_at(s), north, east);
    const double ux = sumEast / length;
    const double uy = sumNorth / length;
    double along = east * ux + north * uy;
    const bool ahead = along >= kLeastCurveMetres;
    if (!ahead)
    {
        // Just off a stop, the aircraft sets off from standing: it is where
        // it is reported, not where the pace of the samples after puts it.
        const bool offStop = gf_standsAt(k == 1 ? ac.samples[0] : ac.samples[k - 1]);
        if (offStop)
        {
            return;
        }
        // Scattered back to where the aircraft is, or behind it, while the
        // samples after it go on: where its time puts it at their pace, not
        // a turn round.
        const double ticks = static_cast<double>(s.playMoment - fromPlay);
        if (sumTicks <= 0.0 || ticks <= 0.0)
        {
            return;
        }
        along = length / static_cast<double>(used) * ticks / (sumTicks / static_cast<double>(used));
    }
    // Where the path bends after it, to the side it lies, it is where the
    // aircraft turns, however near the line of the samples after it: pulled
    // a few metres onto that line, a sample in a 90-degree turn out of a
    // stand set the curve's end 40 degrees past the turn, and the nose swung
    // back on the next segment (QTR68). The way it came to `from`: along the
    // aircraft for the next sample, else from the sample before (already on
    // its line).
    const LatLon before = k == 1 ? from : (k == 2 ? gf_here(ac) : gf_at(ac.samples[k - 2]));
    const double inMetres = gf_distanceNm(before, from) * kMetresPerNm;
    const bool known = k > 1 && inMetres >= kLeastCurveMetres;
    const double arrival = known ? gf_bearing(before, from) : gf_travel(ac);
    const double across = north * std::sin(arrival) - east * std::cos(arrival);
    // Rolled straight on to it over a way in and a step that each reach
    // beyond scatter, it is where the aircraft rolled however gently the
    // path bends after it: the samples after one lay less far off that way
    // than scatter goes, so it was pulled 5 m into the bend, the next, judged
    // off the way it now came by, 12 m, and the nose swung from side to side
    // through the bend (DLH1783). Over the few metres between a slow taxi's
    // samples, lying within 2 m of the way in says nothing of the path; one
    // behind the aircraft is left to be put ahead by its time.
    const double stepMetres = std::hypot(north, east);
    const bool straight = lf_rolledStraightTo(ac, k, arrival, across);
    if ((ahead && straight && std::min(k == 1 ? stepMetres : inMetres, stepMetres) >= kBeyondScatterMetres) ||
        lf_pathBendsAfter(ac, k, from, fromPlay, arrival, straight ? std::nullopt : std::optional(across)))
    {
        return;
    }
    const LatLon on = gf_destinationPoint(from, std::atan2(ux, uy), along / kMetresPerNm * kFeetPerNm);
    s.latitude = on.lat;
    s.longitude = on.lon;
    s.smoothed = 1;
}

} // namespace ovr
