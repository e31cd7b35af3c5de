#include "flight_check.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/simconnect/geo.h"

namespace ovr::traceplot
{

namespace
{

using sim::detail::distanceM;

// Reports further apart than this are not joined: the truth between them
// is not known.
constexpr double kMaxReportGapS = 30.0;
// A live reply plays 30 s after it arrives and its data are a few seconds
// old then; close enough to tell two aircraft of one callsign apart.
constexpr double kNominalDelayS = 33.0;
constexpr double kLongestDelayS = 90.0;
// What a one-second step between two object tables may be.
constexpr double kLongestStepMs = 1500.0;
constexpr double kFeedAirborneAboveFt = 500.0;
constexpr double kGearUpAboveFt = 5000.0;
constexpr double kFlapsOutBelowFt = 1000.0;
constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMovingAboveMps = 3.0 * kMetresPerSecondPerKnot;
constexpr double kCrabAboveDeg = 30.0;
// In the air the nose is judged against the track above this speed: slower,
// a helicopter may fly sideways.
constexpr double kAirCrabAboveMps = 50.0 * kMetresPerSecondPerKnot;
// A change of speed from one second to the next that no aircraft in flight
// makes: 29 kt in a second, one and a half g.
constexpr double kSurgeMps = 15.0;
// The moment of an object's position in a table lies up to two frames
// (70 ms) before the table's: a one-second speed is off by up to 7 % and the
// change between two of them by up to 14 %. A stall of a quarter of a second
// is more.
constexpr double kSurgeShareOfSpeed = 0.25;
// The program asks the simulator for the objects within its range and
// 10 km more.
constexpr double kNearbyBeyondRangeM = 10000.0;
// Within this much of the range's edge the aircraft may be on either side.
constexpr double kRangeEdgeNm = 1.0;
// The program removes an aircraft on the ground that comes within the
// clearance of the user's aircraft (the sum of their half wingspans and
// 15 %): at most this far for the widest two.
constexpr double kUserClearanceM = 100.0;
// It creates no aircraft whose data is on the ground this near the user's
// aircraft: such an aircraft is not late.
constexpr double kUserGroundHoldM = 150.0;
// It removes one standing on a stand that an arriving aircraft is given: the
// other comes to the same place within a minute.
constexpr double kSamePlaceM = 30.0;
constexpr double kTakesThePlaceWithinMs = 60000.0;
constexpr double kMetresPerNm = 1852.0;
// Further off than this the aircraft moves backwards: a pushback.
constexpr double kPushbackAboveDeg = 150.0;
// The ground judgments. A report below this speed stands; a nose more than
// a right angle off its track backs; without a heading only this speed says
// forward, as no pushback or tow is that fast.
constexpr double kStillBelowKt = 0.5;
constexpr double kBackingAboveDeg = 90.0;
constexpr double kSurelyForwardKt = 5.0;
// The way round is taken from the reports this long either side of the
// moment, so that the play moments' spread does not judge the turn from a
// pushback to a taxi.
constexpr double kDirectionWindowS = 15.0;
// Rolling faster than this, an object shows which way round it moves.
constexpr double kDirectedAboveMps = 1.0;
constexpr double kWrongWayAboveDeg = 90.0;
// Standing is judged once the feed has stood for a while (an aircraft that
// rolls into its stop a little late is not creeping) and stands on; without
// a reported speed its positions must stay this close; its nose stays.
constexpr double kStoodForS = 15.0;
constexpr double kStandsOnS = 5.0;
constexpr double kStillWithinM = 10.0;
constexpr double kSameNoseDeg = 5.0;
// A pilot sees a standing aircraft creep at 1 kt or turn 2 degrees a second.
constexpr double kCreepAboveMps = 0.5;
constexpr double kTurnAboveDegPerS = 2.0;
// Rolling, the nose swings when over five seconds either side it turns
// this much more than it ends up turned.
constexpr std::size_t kWeaveHalfWindow = 5;
constexpr double kWeaveAboveDeg = 40.0;
// A turn in one second that counts towards a swing's back and forth.
constexpr double kWeaveTurnDeg = 2.0;
constexpr double kTouchdownWindowMs = 10000.0;
// The simulator keeps this many characters of a tail number.
constexpr std::size_t kAtcIdChars = 12;
constexpr double kGravity = 9.80665;
constexpr double kDegree = std::numbers::pi / 180.0;
// The feed rolls on the ground faster than this.
constexpr double kRollingAboveMps = kMovingAboveMps;
// How long a feed's positions that went another way than its speeds leave
// where it is in doubt.
constexpr double kContradictionWindowS = 60.0;
// A move of the feed over 10 s, 5 s either side, that an aircraft standing
// all the while has not flown.
constexpr double kMoveWindowS = 5.0;
constexpr double kMovedBeyondM = 10.0;
// The nose at the start of a backward move is judged over these first
// seconds of it, or where the object first shows during it. A stand is the
// one the aircraft stood on when it stood this close to it.
constexpr double kBackingStartS = 8.0;
constexpr double kLongestBackingS = 120.0;
constexpr double kOnStandWithinM = 40.0;
// The way of a move without a heading: the first report this far from where
// it stood.
constexpr double kMoveShowsBeyondM = 5.0;
// The nose holds its course while it turns at less than this share of the
// rate that its bank turns an aircraft at its speed.
constexpr double kHoldsCourseShare = 0.25;
constexpr double kTouchdownBankWindowMs = 2000.0;
// Speeds this close to the feed's are never far off it: a helicopter that
// hovers against one that creeps.
constexpr double kOffSpeedFloorMps = 10.0 * kMetresPerSecondPerKnot;
// An object's first steps in the air: it may wait for its first position.
constexpr std::size_t kSettlingSteps = 2;
// In a stop of the feed, the object may roll into it a little late and
// leave it a little early.
constexpr double kStopSettleS = 5.0;
constexpr double kStopLeaveS = 2.0;
// A change of speed from one second to the next on the ground that no
// aircraft makes, beyond the write moments' spread (as for a surge).
constexpr double kGroundLeapMps = 10.0;
constexpr double kGroundLeapShareOfSpeed = 0.25;
// The span of the mean speeds whose change is an acceleration.
constexpr std::size_t kMeanHalfSpan = 2;
// Taxiing: on the ground at this speed; the throttle that a pilot sees as
// more than a taxi needs.
constexpr double kTaxiFromMps = 3.0 * kMetresPerSecondPerKnot;
constexpr double kTaxiUpToMps = 30.0 * kMetresPerSecondPerKnot;
constexpr double kTaxiThrottleAbovePercent = 50.0;
constexpr double kTaxiStaysSlowMs = 10000.0;
constexpr double kTaxiStaysBelowMps = 40.0 * kMetresPerSecondPerKnot;
// A delay fitted to one aircraft needs this many airborne seconds.
constexpr std::size_t kOwnDelaySamples = 20;

struct FeedState
{
    double lat = 0.0;
    double lon = 0.0;
    double altFt = 0.0;
    bool airborne = false; // at both reports around the moment
    bool ground = false;
    double shownAltFt = 0.0;
};

std::optional<FeedState> lf_feedAt(const FeedAircraft& a, double t)
{
    const std::vector<FeedPosition>& p = a.positions;
    const auto after =
        std::lower_bound(p.begin(), p.end(), t, [](const FeedPosition& x, double v) { return x.dataTime < v; });
    if (after == p.end())
        return std::nullopt;
    if (after->dataTime == t)
        return FeedState{after->lat, after->lon, after->altFt, !after->onGround, after->onGround, after->shownAltFt};
    if (after == p.begin())
        return std::nullopt;
    const FeedPosition& b = *after;
    const FeedPosition& a0 = *(after - 1);
    if (b.dataTime - a0.dataTime > kMaxReportGapS)
        return std::nullopt;
    const double f = (t - a0.dataTime) / (b.dataTime - a0.dataTime);
    return FeedState{a0.lat + (b.lat - a0.lat) * f,
                     a0.lon + (b.lon - a0.lon) * f,
                     a0.altFt + (b.altFt - a0.altFt) * f,
                     !a0.onGround && !b.onGround,
                     a0.onGround && b.onGround,
                     a0.shownAltFt + (b.shownAltFt - a0.shownAltFt) * f};
}

// The feed's speed over the ground at a data time in m/s: as reported (the
// speeds of the reports around it) or as travelled (the way between their
// positions over their time); none where the feed does not say or the
// truth is not known.
std::optional<double> lf_feedSpeedAt(const FeedAircraft& a, double t, bool reported)
{
    const std::vector<FeedPosition>& p = a.positions;
    auto after = std::lower_bound(p.begin(), p.end(), t,
                                  [](const FeedPosition& x, double v) { return x.dataTime < v; });
    if (after == p.end())
        return std::nullopt;
    if (reported && after->dataTime == t)
        return after->groundSpeedKt ? std::optional<double>(*after->groundSpeedKt * kMetresPerSecondPerKnot)
                                    : std::nullopt;
    if (after == p.begin())
        return std::nullopt;
    const FeedPosition& b = *after;
    const FeedPosition& a0 = *(after - 1);
    const double span = b.dataTime - a0.dataTime;
    if (span > kMaxReportGapS)
        return std::nullopt;
    if (!reported)
        return distanceM(a0.lat, a0.lon, b.lat, b.lon) / span;
    if (!a0.groundSpeedKt || !b.groundSpeedKt)
        return std::nullopt;
    const double f = (t - a0.dataTime) / span;
    return (*a0.groundSpeedKt + (*b.groundSpeedKt - *a0.groundSpeedKt) * f) * kMetresPerSecondPerKnot;
}

// The feed's time of what the program shows at a trace moment.
double lf_feedTime(const Sample& s, double epochMsAtZero, double delayS)
{
    return (epochMsAtZero + s.tMs) / 1000.0 - delayS;
}

double lf_nearestRank(std::vector<double>& sorted, double share)
{
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

ErrorFigures lf_figures(std::vector<double> errors)
{
    ErrorFigures f;
    f.count = errors.size();
    if (errors.empty())
        return f;
    std::sort(errors.begin(), errors.end());
    f.medianM = lf_nearestRank(errors, 0.5);
    f.p90M = lf_nearestRank(errors, 0.9);
    f.worstM = errors.back();
    return f;
}

struct Errors
{
    std::vector<double> airborne;
    std::vector<double> ground;
    std::vector<double> airborneAltitude; // feet
    // On the ground while the feed moves: the moments that tell the delay
    // where nothing flies (standing, every delay fits).
    std::vector<double> groundMoving;
};

void lf_collectErrors(const TracedObject& o, const FeedAircraft& feed, double epochMs, double delayS, Errors& out)
{
    for (const Sample& s : o.samples)
    {
        const double t = lf_feedTime(s, epochMs, delayS);
        const std::optional<FeedState> f = lf_feedAt(feed, t);
        if (!f)
            continue;
        const double error = distanceM(s.lat, s.lon, f->lat, f->lon);
        if (f->airborne)
        {
            out.airborne.push_back(error);
            out.airborneAltitude.push_back(std::fabs(s.altFt - f->shownAltFt));
        }
        else if (f->ground)
        {
            out.ground.push_back(error);
            if (lf_feedSpeedAt(feed, t, false).value_or(0.0) > kMovingAboveMps)
                out.groundMoving.push_back(error);
        }
    }
}

double lf_median(std::vector<double> values)
{
    if (values.empty())
        return std::numeric_limits<double>::infinity();
    std::sort(values.begin(), values.end());
    return lf_nearestRank(values, 0.5);
}

bool lf_sameTail(const std::string& atcId, const std::string& name)
{
    if (atcId.empty() || name.empty())
        return false;
    return atcId == name || (atcId.size() == kAtcIdChars && name.size() > kAtcIdChars && name.starts_with(atcId));
}

const FeedAircraft* lf_match(const TracedObject& o, const std::vector<FeedAircraft>& feed, double epochMs)
{
    const FeedAircraft* best = nullptr;
    double bestMedian = std::numeric_limits<double>::infinity();
    for (const FeedAircraft& a : feed)
    {
        if (!lf_sameTail(o.callsign, a.callsign) && !lf_sameTail(o.callsign, a.registration))
            continue;
        Errors e;
        lf_collectErrors(o, a, epochMs, kNominalDelayS, e);
        // In the air the height counts too: the service may send one flight
        // under two transponder ids, a few hundred feet apart over the same
        // ground.
        for (std::size_t i = 0; i < e.airborne.size(); ++i)
            e.airborne[i] = std::hypot(e.airborne[i], e.airborneAltitude[i] * kMetresPerFoot);
        e.airborne.insert(e.airborne.end(), e.ground.begin(), e.ground.end());
        const double median = lf_median(std::move(e.airborne));
        if (best == nullptr || median < bestMedian)
        {
            best = &a;
            bestMedian = median;
        }
    }
    return best;
}

// The delay in whole seconds whose airborne errors (ground errors when there
// are none) have the smallest median.
std::optional<double> lf_bestDelay(const std::vector<std::pair<const TracedObject*, const FeedAircraft*>>& pairs,
                                   double epochMs, std::size_t fewest)
{
    std::optional<double> best;
    double bestMedian = std::numeric_limits<double>::infinity();
    for (double d = 0.0; d <= kLongestDelayS; d += 1.0)
    {
        Errors e;
        for (const auto& [o, a] : pairs)
            lf_collectErrors(*o, *a, epochMs, d, e);
        std::vector<double>& used = !e.airborne.empty()               ? e.airborne
                                    : e.groundMoving.size() >= fewest ? e.groundMoving
                                                                      : e.ground;
        if (used.size() < fewest)
            continue;
        const double median = lf_median(std::move(used));
        if (median < bestMedian)
        {
            best = d;
            bestMedian = median;
        }
    }
    return best;
}

// Degrees from north, for the short steps between two tables.
double lf_courseDeg(const Sample& from, const Sample& to)
{
    const double north = to.lat - from.lat;
    const double east = (to.lon - from.lon) * std::cos(from.lat * kDegree);
    return std::atan2(east, north) / kDegree;
}

double lf_offDeg(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}

void lf_touchdowns(const TracedObject& o, AircraftCheck& c)
{
    const std::vector<Sample>& s = o.samples;
    for (const std::size_t i : o.touchdowns())
    {
        std::size_t first = i;
        while (first > 0 && s[first - 1].tMs >= s[i].tMs - kTouchdownWindowMs)
            --first;
        if (first == i)
            continue;
        Touchdown t;
        t.tMs = s[i].tMs;
        t.gearDown = s[i].gearDown;
        t.sinkFpm = (s[first].altFt - s[i].altFt) / (s[i].tMs - s[first].tMs) * 60000.0;
        for (std::size_t j = first + 1; j <= i; ++j)
        {
            const double seconds = std::max(1.0, (s[j].tMs - s[j - 1].tMs) / 1000.0);
            t.largestDropFt = std::max(t.largestDropFt, (s[j - 1].altFt - s[j].altFt) / seconds);
        }
        for (std::size_t j = first; j <= i; ++j)
        {
            if (s[j].tMs >= t.tMs - kTouchdownBankWindowMs)
                t.bankDeg = std::max(t.bankDeg, std::fabs(s[j].bankDeg));
        }
        c.touchdowns.push_back(t);
    }
}

// The speed of the one-second step that ends at sample i, none when it is
// no such step.
std::optional<double> lf_stepSpeed(const std::vector<Sample>& s, std::size_t i)
{
    if (i == 0 || i >= s.size())
        return std::nullopt;
    const double dtMs = s[i].tMs - s[i - 1].tMs;
    if (dtMs <= 0.0 || dtMs > kLongestStepMs)
        return std::nullopt;
    return distanceM(s[i - 1].lat, s[i - 1].lon, s[i].lat, s[i].lon) / (dtMs / 1000.0);
}

bool lf_groundStep(const std::vector<Sample>& s, std::size_t i)
{
    return lf_stepSpeed(s, i).has_value() && s[i - 1].onGround && s[i].onGround;
}

// The bank while the nose holds its course in the air: the longest run of
// seconds banked beyond 10 degrees while the nose turns at less than a
// quarter of the rate that bank turns an aircraft at its speed.
void lf_bankedStraight(const std::vector<Sample>& s, AircraftCheck& c)
{
    int run = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
    {
        const std::optional<double> speed = lf_stepSpeed(s, i);
        bool straight = false;
        if (speed && !s[i - 1].onGround && !s[i].onGround && *speed > kAirCrabAboveMps &&
            std::fabs(s[i].bankDeg) > kBankedAboveDeg)
        {
            const double seconds = (s[i].tMs - s[i - 1].tMs) / 1000.0;
            const double turnDegPerS = lf_offDeg(s[i].headingDeg, s[i - 1].headingDeg) / seconds;
            const double bankTurnDegPerS =
                kGravity * std::tan(std::fabs(s[i].bankDeg) * kDegree) / *speed / kDegree;
            straight = turnDegPerS < kHoldsCourseShare * bankTurnDegPerS;
        }
        run = straight ? run + 1 : 0;
        c.bankedStraightS = std::max(c.bankedStraightS, run);
    }
}

bool lf_isGroundLeap(double before, double now)
{
    const double change = std::fabs(now - before);
    return change > kGroundLeapMps && change > kGroundLeapShareOfSpeed * std::max(before, now);
}

void lf_addSpeedLeap(AircraftCheck& c, double tMs, double fromMps, double toMps, const char* where)
{
    if (c.speedLeaps++ > 0)
        return;
    c.speedLeapAtMs = tMs;
    c.speedLeapFromMps = fromMps;
    c.speedLeapToMps = toMps;
    c.speedLeapWhere = where;
}

// The speed on the ground: leaps from one second to the next, the change
// of the 4-s mean speeds per second, and the throttle while taxiing.
void lf_groundSpeedChanges(const std::vector<Sample>& s, AircraftCheck& c)
{
    for (std::size_t i = 2; i < s.size(); ++i)
    {
        if (!lf_groundStep(s, i - 1) || !lf_groundStep(s, i))
            continue;
        const double before = *lf_stepSpeed(s, i - 1);
        const double now = *lf_stepSpeed(s, i);
        if (lf_isGroundLeap(before, now))
        {
            c.groundLeapAtMs = c.groundLeaps == 0 ? s[i].tMs : c.groundLeapAtMs;
            ++c.groundLeaps;
        }
    }
    // The two seconds in which the wheels leave the ground or touch it are
    // neither all on the ground nor all in the air: a leap there is judged
    // as on the ground.
    for (std::size_t i = 2; i < s.size(); ++i)
    {
        const std::optional<double> before = lf_stepSpeed(s, i - 1);
        const std::optional<double> now = lf_stepSpeed(s, i);
        const bool wheelsChange = s[i - 2].onGround != s[i - 1].onGround || s[i - 1].onGround != s[i].onGround;
        if (before && now && wheelsChange && lf_isGroundLeap(*before, *now))
            lf_addSpeedLeap(c, s[i].tMs, *before, *now, s[i - 2].onGround ? "lift-off" : "touchdown");
    }
    // The mean speed over the steps within two seconds either side of a
    // sample, all on the ground (across the wheels' change: any).
    const auto mean = [&s](std::size_t i, bool ground) -> std::optional<double>
    {
        if (i < kMeanHalfSpan || i + kMeanHalfSpan >= s.size())
            return std::nullopt;
        for (std::size_t k = i - kMeanHalfSpan + 1; k <= i + kMeanHalfSpan; ++k)
        {
            if (ground ? !lf_groundStep(s, k) : !lf_stepSpeed(s, k))
                return std::nullopt;
        }
        const Sample& from = s[i - kMeanHalfSpan];
        const Sample& to = s[i + kMeanHalfSpan];
        return distanceM(from.lat, from.lon, to.lat, to.lon) / ((to.tMs - from.tMs) / 1000.0);
    };
    for (std::size_t i = 2 * kMeanHalfSpan; i + 2 * kMeanHalfSpan < s.size(); ++i)
    {
        bool wheelsChange = false;
        for (std::size_t k = i - 2 * kMeanHalfSpan + 1; k <= i + 2 * kMeanHalfSpan; ++k)
            wheelsChange = wheelsChange || s[k].onGround != s[k - 1].onGround;
        const std::optional<double> before = mean(i - kMeanHalfSpan, !wheelsChange);
        const std::optional<double> after = mean(i + kMeanHalfSpan, !wheelsChange);
        if (!before || !after)
            continue;
        const double seconds = (s[i + kMeanHalfSpan].tMs - s[i - kMeanHalfSpan].tMs) / 1000.0;
        const double accel = std::fabs(*after - *before) / seconds;
        double& largest = wheelsChange ? c.wheelsAccelMps2 : c.groundAccelMps2;
        if (accel > largest)
        {
            largest = accel;
            (wheelsChange ? c.wheelsAccelAtMs : c.groundAccelAtMs) = s[i].tMs;
        }
    }
    // A take-off roll passes through taxi speeds at full throttle: a second
    // taxis when the aircraft stays slow over the next ones.
    const auto staysSlow = [&s](std::size_t i)
    {
        for (std::size_t k = i; k < s.size() && s[k].tMs - s[i].tMs <= kTaxiStaysSlowMs; ++k)
        {
            if (lf_groundStep(s, k) && *lf_stepSpeed(s, k) > kTaxiStaysBelowMps)
                return false;
        }
        return true;
    };
    for (std::size_t i = 1; i < s.size(); ++i)
    {
        if (!lf_groundStep(s, i))
            continue;
        const double speed = *lf_stepSpeed(s, i);
        if (speed < kTaxiFromMps || speed > kTaxiUpToMps || !staysSlow(i))
            continue;
        ++c.taxiS;
        c.taxiThrottleS += s[i].throttlePercent > kTaxiThrottleAbovePercent ? 1 : 0;
    }
}

// What needs the object alone: its steps, its ground track, its
// configuration, its touchdowns.
void lf_ownFigures(const TracedObject& o, AircraftCheck& c)
{
    const std::vector<Sample>& s = o.samples;
    // The speed of the step before, in the air and on the ground; none (below
    // 0) before the object first moves in the air (a new object waits for its
    // first position) or after a gap.
    constexpr double kNone = -1.0;
    double airSpeedBefore = kNone;
    double groundSpeedBefore = kNone;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const double aglFt = s[i].altFt - s[i].groundFt;
        // An object's first snapshot may come before the program has learned
        // its id and so before it could set the gear: the simulator's
        // default for a new object is not the program's doing.
        if (i > 0 && s[i].gearDown && aglFt > kGearUpAboveFt)
            ++c.gearDownHighS;
        if (i == 0)
            continue;
        const Sample& p = s[i - 1];
        const double dtMs = s[i].tMs - p.tMs;
        if (dtMs <= 0.0 || dtMs > kLongestStepMs)
        {
            airSpeedBefore = groundSpeedBefore = kNone;
            continue;
        }
        const double speed = distanceM(p.lat, p.lon, s[i].lat, s[i].lon) / (dtMs / 1000.0);
        if (!p.onGround && !s[i].onGround && (airSpeedBefore >= 0.0 || speed > 0.0))
        {
            if (airSpeedBefore >= 0.0)
            {
                ++c.airborneStepsS;
                c.surgeS += isSurge(airSpeedBefore, speed) ? 1 : 0;
            }
            airSpeedBefore = speed;
        }
        else
            airSpeedBefore = kNone;
        if (!p.onGround && !s[i].onGround && speed > kAirCrabAboveMps)
        {
            ++c.fastAirborneS;
            c.airCrabS += lf_offDeg(s[i].headingDeg, lf_courseDeg(p, s[i])) > kCrabAboveDeg ? 1 : 0;
        }
        if (p.onGround && s[i].onGround)
        {
            const double change = groundSpeedBefore >= 0.0 ? std::fabs(speed - groundSpeedBefore) : 0.0;
            if (change > c.largestGroundChangeMps)
            {
                c.largestGroundChangeMps = change;
                c.largestGroundChangeAtMs = s[i].tMs;
            }
            groundSpeedBefore = speed;
        }
        else
            groundSpeedBefore = kNone;
        if (speed > c.fastestStepMps)
        {
            c.fastestStepMps = speed;
            c.fastestStepAtMs = s[i].tMs;
        }
        if (p.onGround && s[i].onGround && speed > kMovingAboveMps)
        {
            const double off = lf_offDeg(s[i].headingDeg, lf_courseDeg(p, s[i]));
            if (off <= kPushbackAboveDeg)
            {
                ++c.movingGroundS;
                c.crabS += off > kCrabAboveDeg ? 1 : 0;
            }
        }
    }
    // Descending: lower than five seconds before by more than 25 ft (300 fpm).
    // An object's first five seconds cannot show it, nor the configuration
    // that the program gives a new object 200 passes after its creation.
    constexpr std::size_t kBack = 5;
    constexpr double kDescendingFt = 25.0;
    for (std::size_t i = kBack; i < s.size(); ++i)
    {
        if (!s[i].onGround && s[i].altFt - s[i].groundFt < kFlapsOutBelowFt && s[i].flapsPercent <= 0.0 &&
            s[i - kBack].altFt - s[i].altFt > kDescendingFt)
            ++c.flapsUpLowS;
    }
    lf_touchdowns(o, c);
    lf_bankedStraight(s, c);
    lf_groundSpeedChanges(s, c);
}

// The error on the ground at the moments of the feed's reports while it
// rolls: between reports far apart the way is not known (a take-off roll
// speeds up, a taxi turns corners). Where the feed's positions went another
// way than its speeds say over the last minute (positions that froze and
// caught up, a feed that contradicts itself), the object cannot be asked to
// be nearer than by that much: the error counts beyond it.
ErrorFigures lf_rollingErrors(const TracedObject& o, const FeedAircraft& feed, double epochMs, double delayS)
{
    std::vector<double> errors;
    const std::vector<FeedPosition>& p = feed.positions;
    const std::vector<Sample>& s = o.samples;
    // The way the positions went beyond the way the speeds say, per pair of
    // reports on the ground, with the later one's time.
    std::deque<std::pair<double, double>> beyond;
    double beyondSum = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k)
    {
        if (k > 0 && p[k].onGround && p[k - 1].onGround && p[k].groundSpeedKt && p[k - 1].groundSpeedKt &&
            p[k].dataTime - p[k - 1].dataTime <= kMaxReportGapS)
        {
            const double seconds = p[k].dataTime - p[k - 1].dataTime;
            const double said =
                (*p[k].groundSpeedKt + *p[k - 1].groundSpeedKt) / 2.0 * kMetresPerSecondPerKnot * seconds;
            beyond.emplace_back(p[k].dataTime,
                                distanceM(p[k - 1].lat, p[k - 1].lon, p[k].lat, p[k].lon) - said);
            beyondSum += beyond.back().second;
        }
        while (!beyond.empty() && beyond.front().first < p[k].dataTime - kContradictionWindowS)
        {
            beyondSum -= beyond.front().second;
            beyond.pop_front();
        }
        if (!p[k].onGround || !p[k].groundSpeedKt ||
            *p[k].groundSpeedKt * kMetresPerSecondPerKnot <= kRollingAboveMps)
            continue;
        const double tMs = (p[k].dataTime + delayS) * 1000.0 - epochMs;
        const auto after =
            std::lower_bound(s.begin(), s.end(), tMs, [](const Sample& x, double v) { return x.tMs < v; });
        if (after == s.begin() || after == s.end() || after->tMs - (after - 1)->tMs > kLongestStepMs)
            continue;
        const Sample& a = *(after - 1);
        const Sample& b = *after;
        const double f = (tMs - a.tMs) / (b.tMs - a.tMs);
        const double error =
            distanceM(a.lat + (b.lat - a.lat) * f, a.lon + (b.lon - a.lon) * f, p[k].lat, p[k].lon);
        errors.push_back(std::max(0.0, error - std::fabs(beyondSum)));
    }
    return lf_figures(std::move(errors));
}

void lf_feedFigures(const TracedObject& o, const FeedAircraft& feed, double epochMs, double delayS,
                    AircraftCheck& c, Errors& all)
{
    Errors e;
    lf_collectErrors(o, feed, epochMs, delayS, e);
    all.airborne.insert(all.airborne.end(), e.airborne.begin(), e.airborne.end());
    all.ground.insert(all.ground.end(), e.ground.begin(), e.ground.end());
    all.airborneAltitude.insert(all.airborneAltitude.end(), e.airborneAltitude.begin(), e.airborneAltitude.end());
    c.airborne = lf_figures(std::move(e.airborne));
    c.ground = lf_figures(std::move(e.ground));
    c.airborneAltitude = lf_figures(std::move(e.airborneAltitude));
    int offRun = 0;
    const std::vector<Sample>& samples = o.samples;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const Sample& s = samples[i];
        const double t = lf_feedTime(s, epochMs, delayS);
        const std::optional<FeedState> f = lf_feedAt(feed, t);
        if (!f)
        {
            offRun = 0;
            continue;
        }
        if (s.onGround && f->airborne && f->altFt - s.groundFt > kFeedAirborneAboveFt)
            ++c.groundWhileFeedAirborneS;
        if (!s.onGround && f->ground)
            ++c.airborneWhileFeedGroundS;
        // Far off the feed's speed: off the reported one and off the way its
        // positions go, each of which a feed may get wrong for a while (a
        // speed that sticks, positions that freeze).
        const std::optional<double> speed = lf_stepSpeed(samples, i);
        const bool flying = speed && !samples[i - 1].onGround && !s.onGround;
        const std::optional<double> reported = lf_feedSpeedAt(feed, t, true);
        const std::optional<double> travelled = lf_feedSpeedAt(feed, t, false);
        const auto farOff = [&speed](std::optional<double> v)
        { return !v || std::fabs(*speed - *v) > std::max(kOffSpeedShare * *v, kOffSpeedFloorMps); };
        const bool off =
            flying && f->airborne && (reported || travelled) && farOff(reported) && farOff(travelled);
        offRun = off ? offRun + 1 : 0;
        if (offRun > c.offSpeedS)
        {
            c.offSpeedS = offRun;
            c.offSpeedAtMs = samples[i + 1 - static_cast<std::size_t>(offRun)].tMs;
            c.offSpeedKt = *speed / kMetresPerSecondPerKnot;
            c.offSpeedFeedKt = reported.value_or(*travelled) / kMetresPerSecondPerKnot;
        }
    }
    c.rollingGround = lf_rollingErrors(o, feed, epochMs, delayS);
}

// A new object starts at its data's speed: its first moving step (it may
// wait for its first position) leaps off both the reported speed and the
// way the positions go there (a feed may get either wrong for a while) as
// a step on the ground may not, in the air as a surge.
void lf_creationLeap(const TracedObject& o, const FeedAircraft& feed, double epochMs, double delayS,
                     AircraftCheck& c)
{
    const std::vector<Sample>& s = o.samples;
    for (std::size_t i = 1; i < s.size() && i <= kSettlingSteps + 1; ++i)
    {
        const std::optional<double> speed = lf_stepSpeed(s, i);
        if (!speed)
            return;
        if (*speed <= 0.0)
            continue;
        const double t = (lf_feedTime(s[i - 1], epochMs, delayS) + lf_feedTime(s[i], epochMs, delayS)) / 2.0;
        const bool ground = s[i - 1].onGround || s[i].onGround;
        const auto leaps = [&](std::optional<double> v)
        { return !v || (ground ? lf_isGroundLeap(*v, *speed) : isSurge(*v, *speed)); };
        const std::optional<double> reported = lf_feedSpeedAt(feed, t, true);
        const std::optional<double> travelled = lf_feedSpeedAt(feed, t, false);
        if ((reported || travelled) && leaps(reported) && leaps(travelled))
            lf_addSpeedLeap(c, s[i].tMs, reported.value_or(*travelled), *speed, "creation");
        return;
    }
}

// Seconds in the air slower than the aircraft's kind can fly, once the new
// object has had its first steps to take its first position.
void lf_slowAirborne(const std::vector<Sample>& s, AircraftCheck& c)
{
    if (c.leastFlyingKt <= 0.0)
        return;
    for (std::size_t i = kSettlingSteps + 1; i < s.size(); ++i)
    {
        const std::optional<double> speed = lf_stepSpeed(s, i);
        if (!speed || s[i - 1].onGround || s[i].onGround)
            continue;
        const double knots = *speed / kMetresPerSecondPerKnot;
        if (knots < c.leastFlyingKt)
        {
            c.slowestAirborneKt = c.slowAirborneS == 0 ? knots : std::min(c.slowestAirborneKt, knots);
            ++c.slowAirborneS;
        }
    }
}

// The user's position at a table's time: the user object is in every table.
std::optional<std::pair<double, double>> lf_userAt(const Trace& trace, double tMs)
{
    for (const TracedObject& o : trace.objects)
    {
        if (o.kind != ObjectKind::user)
            continue;
        const auto at = std::lower_bound(o.samples.begin(), o.samples.end(), tMs,
                                         [](const Sample& x, double v) { return x.tMs < v; });
        if (at != o.samples.end() && at->tMs == tMs)
            return std::make_pair(at->lat, at->lon);
    }
    return std::nullopt;
}

std::optional<double> lf_rangeNm(const Trace& trace, const CheckOptions& options)
{
    if (options.rangeNm)
        return options.rangeNm;
    if (trace.nearbyRadiusM)
        return (*trace.nearbyRadiusM - kNearbyBeyondRangeM) / kMetresPerNm;
    return std::nullopt;
}

// Whether an object last seen in this sample was removed to make way on the
// ground: for the user's aircraft, or for another live aircraft that takes
// its place.
bool lf_madeWay(const Trace& trace, const Sample& last, const std::vector<const TracedObject*>& own)
{
    if (!last.onGround)
        return false;
    const std::optional<std::pair<double, double>> user = lf_userAt(trace, last.tMs);
    if (user && distanceM(user->first, user->second, last.lat, last.lon) <= kUserClearanceM)
        return true;
    for (const TracedObject& o : trace.objects)
    {
        if (o.kind != ObjectKind::live || std::find(own.begin(), own.end(), &o) != own.end())
            continue;
        const auto from = std::lower_bound(o.samples.begin(), o.samples.end(), last.tMs,
                                           [](const Sample& x, double v) { return x.tMs < v; });
        for (auto s = from; s != o.samples.end() && s->tMs <= last.tMs + kTakesThePlaceWithinMs; ++s)
        {
            if (s->onGround && distanceM(s->lat, s->lon, last.lat, last.lon) <= kSamePlaceM)
                return true;
        }
    }
    return false;
}

// For every aircraft of the feed that the program created: the longest time
// in which none of its objects was in the simulator while its data went on
// within the range, from its first creation to the last table before the
// program closed. An absence that began as the aircraft made way on the
// ground (for the user's aircraft, or on its stand for an arriving one) is
// the program's design, not a fault.
std::vector<Absence> lf_absences(const Trace& trace,
                                 const std::vector<std::pair<const TracedObject*, const FeedAircraft*>>& pairs,
                                 double epochMs, double delayS, std::optional<double> rangeNm)
{
    std::vector<const FeedAircraft*> created;
    for (const auto& [o, a] : pairs)
    {
        if (std::find(created.begin(), created.end(), a) == created.end())
            created.push_back(a);
    }
    std::vector<Absence> out;
    for (const FeedAircraft* a : created)
    {
        std::vector<const TracedObject*> objects;
        double firstMs = std::numeric_limits<double>::infinity();
        for (const auto& [o, feed] : pairs)
        {
            if (feed == a && !o->samples.empty())
            {
                objects.push_back(o);
                firstMs = std::min(firstMs, o->samples.front().tMs);
            }
        }
        Absence longest{a->key, a->callsign, 0.0, 0.0};
        // The first table of the running absence; none (NaN) between them.
        // A plain value: g++ takes an optional's for uninitialised here.
        constexpr double kNoRun = std::numeric_limits<double>::quiet_NaN();
        double runFromMs = kNoRun;
        std::optional<Sample> lastSeen;
        bool madeWay = false;
        for (const double t : trace.tableTimesMs)
        {
            if (t < firstMs || t > trace.lastTableMs)
                continue;
            const Sample* seen = nullptr;
            for (const TracedObject* o : objects)
            {
                const auto at = std::lower_bound(o->samples.begin(), o->samples.end(), t,
                                                 [](const Sample& x, double v) { return x.tMs < v; });
                if (at != o->samples.end() && at->tMs == t)
                    seen = &*at;
            }
            if (seen != nullptr)
            {
                lastSeen = *seen;
                madeWay = false;
            }
            else if (lastSeen && lastSeen->tMs < t && !madeWay && std::isnan(runFromMs))
                madeWay = lf_madeWay(trace, *lastSeen, objects);
            const bool present = seen != nullptr || madeWay;
            const std::optional<FeedState> f = present ? std::nullopt : lf_feedAt(*a, (epochMs + t) / 1000.0 - delayS);
            std::optional<std::pair<double, double>> user = rangeNm && f ? lf_userAt(trace, t) : std::nullopt;
            const bool inRange =
                f && (!rangeNm || (user && distanceM(user->first, user->second, f->lat, f->lon) <=
                                               (*rangeNm - kRangeEdgeNm) * kMetresPerNm));
            if (!inRange)
            {
                runFromMs = kNoRun;
                continue;
            }
            if (std::isnan(runFromMs))
                runFromMs = t;
            // A table a second: the run lasts from its first table to the
            // next one after its last.
            const double seconds = (t - runFromMs) / 1000.0 + 1.0;
            if (seconds > longest.seconds)
            {
                longest.seconds = seconds;
                longest.fromMs = runFromMs;
            }
        }
        out.push_back(longest);
    }
    return out;
}

// For every aircraft of the feed: the seconds its data went on within the
// range, from when the first report the service sent of it plays (the
// buffering delay after it was sent: reports older than that, as the first
// request's buffers hold, are no reason to show it sooner) until the
// program first showed it, or to the last table when it never did.
std::vector<LateCreation>
lf_lateCreations(const Trace& trace, const std::vector<FeedAircraft>& feed,
                 const std::vector<std::pair<const TracedObject*, const FeedAircraft*>>& pairs,
                 double epochMs, double delayS, std::optional<double> rangeNm)
{
    std::vector<LateCreation> out;
    for (const FeedAircraft& a : feed)
    {
        if (a.positions.empty())
            continue;
        double firstMs = std::numeric_limits<double>::infinity();
        for (const auto& [o, match] : pairs)
        {
            if (match == &a && !o->samples.empty())
                firstMs = std::min(firstMs, o->samples.front().tMs);
        }
        const double sentS =
            std::min_element(a.positions.begin(), a.positions.end(),
                             [](const FeedPosition& x, const FeedPosition& y) { return x.sentS < y.sentS; })
                ->sentS;
        const double dueFromMs = (sentS + delayS) * 1000.0 - epochMs;
        LateCreation late{a.key, a.callsign, 0.0, 0.0, !std::isinf(firstMs)};
        // The program shows one aircraft of a callsign: one of two
        // transponders under the same callsign is not missed.
        const bool twin = !a.callsign.empty() && std::any_of(feed.begin(), feed.end(),
                                                             [&a](const FeedAircraft& b) {
                                                                 return &b != &a && b.callsign == a.callsign;
                                                             });
        for (const double t : trace.tableTimesMs)
        {
            if (twin || t < dueFromMs || t >= firstMs || t > trace.lastTableMs)
                continue;
            const std::optional<FeedState> f = lf_feedAt(a, (epochMs + t) / 1000.0 - delayS);
            if (!f)
                continue;
            const std::optional<std::pair<double, double>> user = lf_userAt(trace, t);
            if (rangeNm && (!user || distanceM(user->first, user->second, f->lat, f->lon) >
                                         (*rangeNm - kRangeEdgeNm) * kMetresPerNm))
                continue;
            if (user && f->ground && distanceM(user->first, user->second, f->lat, f->lon) <= kUserGroundHoldM)
                continue;
            late.fromMs = late.seconds == 0.0 ? t : late.fromMs;
            late.seconds += 1.0;
        }
        out.push_back(late);
    }
    return out;
}

// The aircraft with the largest figure, nullptr when none counts.
template <typename Figure>
const AircraftCheck* lf_worst(const FlightCheck& check, Figure figure)
{
    const AircraftCheck* worst = nullptr;
    for (const AircraftCheck& a : check.aircraft)
    {
        if (figure(a) > 0 && (worst == nullptr || figure(a) > figure(*worst)))
            worst = &a;
    }
    return worst;
}

// A per-aircraft count against its limit: the worst aircraft decides.
template <typename Figure>
LimitCheck lf_perAircraft(const FlightCheck& check, const char* key, std::string limit, int most,
                          Figure figure, const char* unit)
{
    const AircraftCheck* worst = lf_worst(check, figure);
    return LimitCheck{std::move(limit), worst == nullptr || figure(*worst) <= most,
                      worst == nullptr
                          ? std::string("none")
                          : fmt::format("worst {} {} ({})", figure(*worst), unit, worst->callsign),
                      key};
}

// What each aircraft must do and show: be there at all, configure for the
// approach and the touchdown, point along its track, fly where and when its
// data says (on the ground, at its altitude) and stay while its data goes on.
void lf_perAircraftLimits(FlightCheck& check)
{
    const auto matched = std::count_if(check.aircraft.begin(), check.aircraft.end(),
                                       [](const AircraftCheck& a) { return !a.feedKey.empty(); });
    check.limits.push_back(LimitCheck{"live aircraft flown and matched to the feed: at least one",
                                      matched > 0, fmt::format("{} of {}", matched, check.aircraft.size()),
                                      "matched"});
    check.limits.push_back(lf_perAircraft(
        check, "flaps-low",
        fmt::format("flaps up descending below 1,000 ft AGL: at most {} s per aircraft", kMaxFlapsUpLowS),
        kMaxFlapsUpLowS, [](const AircraftCheck& a) { return a.rotorcraft ? 0 : a.flapsUpLowS; }, "s"));
    check.limits.push_back(lf_perAircraft(
        check, "gear-touchdown", "gear up at a touchdown: never", kMaxGearUpTouchdowns,
        [](const AircraftCheck& a)
        {
            return a.rotorcraft ? 0
                                : static_cast<int>(std::count_if(a.touchdowns.begin(), a.touchdowns.end(),
                                                                 [](const Touchdown& t) { return !t.gearDown; }));
        },
        "touchdowns"));
    check.limits.push_back(lf_perAircraft(
        check, "air-crab",
        fmt::format("nose over 30 degrees off the track in the air above 50 kt: at most {} s per aircraft",
                    kMaxAirCrabS),
        kMaxAirCrabS, [](const AircraftCheck& a) { return a.airCrabS; }, "s"));
    check.limits.push_back(lf_perAircraft(
        check, "airborne-while-ground",
        fmt::format("airborne while the feed is on the ground: at most {} s per aircraft",
                    kMaxAirborneWhileFeedGroundS),
        kMaxAirborneWhileFeedGroundS, [](const AircraftCheck& a) { return a.airborneWhileFeedGroundS; },
        "s"));
    const AircraftCheck* p90Worst = nullptr;
    const AircraftCheck* altitudeWorst = nullptr;
    for (const AircraftCheck& a : check.aircraft)
    {
        if (a.airborneAltitude.count == 0)
            continue;
        if (p90Worst == nullptr || a.airborneAltitude.p90M > p90Worst->airborneAltitude.p90M)
            p90Worst = &a;
        if (altitudeWorst == nullptr || a.airborneAltitude.worstM > altitudeWorst->airborneAltitude.worstM)
            altitudeWorst = &a;
    }
    check.limits.push_back(LimitCheck{
        fmt::format(
            "altitude error in the air: p90 at most {:.0f} ft and worst at most {:.0f} ft per aircraft",
            kMaxAltitudeP90Ft, kMaxAltitudeWorstFt),
        p90Worst == nullptr || (p90Worst->airborneAltitude.p90M <= kMaxAltitudeP90Ft &&
                                altitudeWorst->airborneAltitude.worstM <= kMaxAltitudeWorstFt),
        p90Worst == nullptr ? std::string("no airborne seconds matched")
                            : fmt::format("p90 {:.0f} ft ({}), worst {:.0f} ft ({})",
                                          p90Worst->airborneAltitude.p90M, p90Worst->callsign,
                                          altitudeWorst->airborneAltitude.worstM, altitudeWorst->callsign),
        "altitude"});
    const Absence* absent = nullptr;
    for (const Absence& a : check.absences)
    {
        if (absent == nullptr || a.seconds > absent->seconds)
            absent = &a;
    }
    check.limits.push_back(LimitCheck{
        fmt::format(
            "created aircraft missing from the simulator while its data goes on in range: at most {:.0f} s",
            kMaxAbsentS),
        absent == nullptr || absent->seconds <= kMaxAbsentS,
        absent == nullptr || absent->seconds <= 0.0
            ? std::string("never")
            : fmt::format("longest {:.0f} s ({} from {:.0f} s)", absent->seconds,
                          absent->callsign.empty() ? absent->feedKey : absent->callsign,
                          absent->fromMs / 1000.0),
        "absent"});
}

// Which way round the feed has an aircraft roll on the ground.
enum class Direction
{
    unknown,
    forward,
    backward,
};

// A report's own: a nose more than a right angle off the track backs (a
// pushback, a tow); without a heading only a speed no pushback or tow
// reaches says forward. Nothing while it stands or says nothing of speed.
Direction lf_reportDirection(const FeedPosition& p)
{
    if (!p.onGround || !p.groundSpeedKt || *p.groundSpeedKt <= kStillBelowKt)
        return Direction::unknown;
    if (p.headingDeg && p.trackDeg)
        return lf_offDeg(*p.headingDeg, *p.trackDeg) > kBackingAboveDeg ? Direction::backward
                                                                        : Direction::forward;
    return *p.groundSpeedKt >= kSurelyForwardKt ? Direction::forward : Direction::unknown;
}

// The reports in force from `from` to `to`: the last one at or before
// `from` and every one up to the first at or after `to`; empty when they do
// not cover the span without a gap in which the truth is not known.
std::span<const FeedPosition> lf_reportsOver(const FeedAircraft& a, double from, double to)
{
    const std::vector<FeedPosition>& p = a.positions;
    auto first = std::upper_bound(p.begin(), p.end(), from,
                                  [](double v, const FeedPosition& x) { return v < x.dataTime; });
    auto last = std::lower_bound(p.begin(), p.end(), to,
                                 [](const FeedPosition& x, double v) { return x.dataTime < v; });
    if (first == p.begin() || last == p.end())
        return {};
    --first;
    for (auto it = first; it != last; ++it)
    {
        if ((it + 1)->dataTime - it->dataTime > kMaxReportGapS)
            return {};
    }
    return {first, last + 1};
}

// Both ways round near the moment (a pushback that ends and a taxi that
// begins): no judgment.
Direction lf_feedDirection(const FeedAircraft& a, double t)
{
    bool forward = false;
    bool backward = false;
    for (const FeedPosition& p : lf_reportsOver(a, t - kDirectionWindowS, t + kDirectionWindowS))
    {
        const Direction d = lf_reportDirection(p);
        forward = forward || d == Direction::forward;
        backward = backward || d == Direction::backward;
    }
    if (forward == backward)
        return Direction::unknown;
    return forward ? Direction::forward : Direction::backward;
}

// The feed stands still, on the ground, since a while before the moment and
// a little after it, its nose where it was. The reported speed says so where
// there is one: positions of a standing aircraft scatter by metres.
bool lf_feedStands(const FeedAircraft& a, double t)
{
    const std::span<const FeedPosition> reports = lf_reportsOver(a, t - kStoodForS, t + kStandsOnS);
    if (reports.size() < 2)
        return false;
    const FeedPosition& first = reports.front();
    for (const FeedPosition& p : reports)
    {
        if (!p.onGround)
            return false;
        if (p.groundSpeedKt ? *p.groundSpeedKt > kStillBelowKt
                            : distanceM(first.lat, first.lon, p.lat, p.lon) > kStillWithinM)
            return false;
        if (p.headingDeg && first.headingDeg && lf_offDeg(*p.headingDeg, *first.headingDeg) > kSameNoseDeg)
            return false;
    }
    return true;
}

// The feed moves on the ground around the moment: over 10 s, 5 s either
// side, it goes more than 10 m.
bool lf_feedMoves(const FeedAircraft& a, double t)
{
    const std::optional<FeedState> before = lf_feedAt(a, t - kMoveWindowS);
    const std::optional<FeedState> after = lf_feedAt(a, t + kMoveWindowS);
    return before && after && before->ground && after->ground &&
           distanceM(before->lat, before->lon, after->lat, after->lon) > kMovedBeyondM;
}

// Seconds rolling on the ground whose nose swings from side to side: over
// the steps around them the nose turns more, both ways together, than it
// ends up turned, and turns back and forth at least twice. A turn, however
// sharp, swings one way; a turn that overshoots a sharp corner comes back
// once.
int lf_weavingSeconds(const std::vector<double>& turnsDeg, const std::vector<bool>& rolling)
{
    int weaving = 0;
    for (std::size_t i = 0; i < turnsDeg.size(); ++i)
    {
        if (!rolling[i] || i < kWeaveHalfWindow || i + kWeaveHalfWindow >= turnsDeg.size())
            continue;
        double total = 0.0;
        double net = 0.0;
        int reversals = 0;
        double lastSide = 0.0;
        bool all = true;
        for (std::size_t k = i - kWeaveHalfWindow; k <= i + kWeaveHalfWindow && all; ++k)
        {
            all = rolling[k];
            total += std::fabs(turnsDeg[k]);
            net += turnsDeg[k];
            if (std::fabs(turnsDeg[k]) >= kWeaveTurnDeg)
            {
                reversals += lastSide * turnsDeg[k] < 0.0 ? 1 : 0;
                lastSide = turnsDeg[k];
            }
        }
        weaving += all && reversals >= 2 && total - std::fabs(net) > kWeaveAboveDeg ? 1 : 0;
    }
    return weaving;
}

// The ground judgments: the nose against the feed's way round while the
// object rolls, swinging from side to side, and creeping or turning while
// the feed stands still.
void lf_groundJudgments(const TracedObject& o, const FeedAircraft& feed, double epochMs, double delayS,
                        AircraftCheck& c)
{
    const std::vector<Sample>& s = o.samples;
    // Per step on the ground, in order: the nose's turn, and whether it
    // rolled; a step that is not one breaks the run.
    std::vector<double> turns;
    std::vector<bool> rolling;
    int unflownRun = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
    {
        const Sample& p = s[i - 1];
        const double dtMs = s[i].tMs - p.tMs;
        if (!p.onGround || !s[i].onGround || dtMs <= 0.0 || dtMs > kLongestStepMs)
        {
            turns.push_back(0.0);
            rolling.push_back(false);
            unflownRun = 0;
            continue;
        }
        const double seconds = dtMs / 1000.0;
        const double speed = distanceM(p.lat, p.lon, s[i].lat, s[i].lon) / seconds;
        turns.push_back(std::remainder(s[i].headingDeg - p.headingDeg, 360.0));
        rolling.push_back(speed > kDirectedAboveMps);
        const double t = lf_feedTime(s[i], epochMs, delayS);
        unflownRun = speed <= kCreepAboveMps && lf_feedMoves(feed, t) ? unflownRun + 1 : 0;
        if (unflownRun > c.unflownMoveS)
        {
            c.unflownMoveS = unflownRun;
            c.unflownMoveAtMs = s[i + 1 - static_cast<std::size_t>(unflownRun)].tMs;
        }
        if (lf_feedStands(feed, t))
        {
            ++c.standingS;
            if (speed > kCreepAboveMps ||
                lf_offDeg(s[i].headingDeg, p.headingDeg) / seconds > kTurnAboveDegPerS)
            {
                c.creepAtMs = c.creepS == 0 ? s[i].tMs : c.creepAtMs;
                ++c.creepS;
            }
            continue;
        }
        if (speed <= kDirectedAboveMps)
            continue;
        const Direction way = lf_feedDirection(feed, t);
        if (way == Direction::unknown)
            continue;
        ++c.directedGroundS;
        const double motion = lf_courseDeg(p, s[i]);
        const double nose = way == Direction::backward ? motion + 180.0 : motion;
        if (lf_offDeg(s[i].headingDeg, nose) > kWrongWayAboveDeg)
        {
            c.wrongWayAtMs = c.wrongWayS == 0 ? s[i].tMs : c.wrongWayAtMs;
            ++c.wrongWayS;
        }
    }
    c.rollingGroundS = static_cast<int>(std::count(rolling.begin(), rolling.end(), true));
    c.weavingS = lf_weavingSeconds(turns, rolling);
}

// A report stands: its speed says so, or without one its position is where
// the report before it was.
bool lf_reportStands(const std::vector<FeedPosition>& p, std::size_t k)
{
    if (p[k].groundSpeedKt)
        return *p[k].groundSpeedKt <= kStillBelowKt;
    return k > 0 && distanceM(p[k - 1].lat, p[k - 1].lon, p[k].lat, p[k].lon) <= kStillWithinM;
}

const StandPoint* lf_standAt(const std::vector<StandPoint>& stands, double lat, double lon)
{
    const StandPoint* nearest = nullptr;
    double nearestM = kOnStandWithinM;
    for (const StandPoint& s : stands)
    {
        const double m = distanceM(lat, lon, s.lat, s.lon);
        if (s.headingDeg && m <= nearestM)
        {
            nearest = &s;
            nearestM = m;
        }
    }
    return nearest;
}

double lf_bearingDeg(double lat0, double lon0, double lat1, double lon1)
{
    Sample from;
    from.lat = lat0;
    from.lon = lon0;
    Sample to;
    to.lat = lat1;
    to.lon = lon1;
    return lf_courseDeg(from, to);
}

// The starts of the feed's backward moves on the ground (a pushback, a tow)
// after it stood, or where it comes into the feed moving backwards: the
// object's nose then must point where the aircraft's did as it stood, as
// the feed's heading says, else the stand's. Without a heading the way is
// told from the stand: a move away from its nose is backwards. Judged over
// the move's first seconds, or where the object first shows during it.
void lf_backingNoses(const TracedObject& o, const FeedAircraft& feed, double epochMs, double delayS,
                     const std::vector<StandPoint>& stands, AircraftCheck& c)
{
    const std::vector<FeedPosition>& p = feed.positions;
    for (std::size_t k = 0; k < p.size(); ++k)
    {
        if (!p[k].onGround || lf_reportStands(p, k))
            continue;
        const bool first = k == 0;
        if (!first && (!p[k - 1].onGround || !lf_reportStands(p, k - 1) ||
                       p[k].dataTime - p[k - 1].dataTime > kMaxReportGapS))
            continue;
        const FeedPosition& stood = first ? p[k] : p[k - 1];
        const StandPoint* stand = lf_standAt(stands, stood.lat, stood.lon);
        std::optional<double> nose = stood.headingDeg;
        if (!nose && stand != nullptr)
            nose = stand->headingDeg;
        if (!nose || (first && !stood.headingDeg))
            continue;
        // The way it goes: its own report's where it says, else from where it
        // stood to the first report a little way off.
        bool backward = lf_reportDirection(p[k]) == Direction::backward;
        if (!backward && !p[k].headingDeg)
        {
            for (std::size_t m = k; m < p.size() && p[m].dataTime - stood.dataTime <= kMaxReportGapS; ++m)
            {
                if (distanceM(stood.lat, stood.lon, p[m].lat, p[m].lon) > kMoveShowsBeyondM)
                {
                    backward = lf_offDeg(lf_bearingDeg(stood.lat, stood.lon, p[m].lat, p[m].lon), *nose) >
                               kBackingAboveDeg;
                    break;
                }
            }
        }
        if (!backward)
            continue;
        ++c.backwardStarts;
        // The move lasts while the reports go on moving.
        std::size_t end = k;
        while (end + 1 < p.size() && p[end + 1].onGround && !lf_reportStands(p, end + 1) &&
               p[end + 1].dataTime - p[end].dataTime <= kMaxReportGapS &&
               p[end + 1].dataTime - stood.dataTime <= kLongestBackingS)
            ++end;
        const double from = stood.dataTime;
        const double until = std::max(p[end].dataTime, from + kBackingStartS);
        std::optional<double> worst;
        double worstAtMs = 0.0;
        for (const Sample& s : o.samples)
        {
            const double t = lf_feedTime(s, epochMs, delayS);
            if (t < from || t > until)
                continue;
            // Past the first seconds only the object's first showing counts.
            if (t > from + kBackingStartS && worst)
                break;
            const double off = lf_offDeg(s.headingDeg, *nose);
            if (!worst || off > *worst)
            {
                worst = off;
                worstAtMs = s.tMs;
            }
            if (t > from + kBackingStartS)
                break;
        }
        if (worst && (!c.backingNoseOffDeg || *worst > *c.backingNoseOffDeg))
        {
            c.backingNoseOffDeg = worst;
            c.backingNoseAtMs = worstAtMs;
        }
        k = end;
    }
}

// The object in the feed's stops of 10 s or more, on the ground: the
// seconds judged, past the first few (it may roll in late) and before the
// last two (it may leave early), and of those the seconds it crept or
// turned.
void lf_stopCreep(const TracedObject& o, const FeedAircraft& feed, double epochMs, double delayS,
                  AircraftCheck& c)
{
    const std::vector<FeedPosition>& p = feed.positions;
    std::vector<std::pair<double, double>> judged;
    for (std::size_t k = 0; k < p.size();)
    {
        // A stop: reports on the ground, one after the other, standing where
        // the first stood with its nose.
        const bool stands =
            p[k].onGround && (p[k].groundSpeedKt ? *p[k].groundSpeedKt <= kStillBelowKt : true);
        if (!stands)
        {
            ++k;
            continue;
        }
        std::size_t last = k;
        while (last + 1 < p.size())
        {
            const FeedPosition& n = p[last + 1];
            const bool same =
                n.onGround && n.dataTime - p[last].dataTime <= kMaxReportGapS &&
                (n.groundSpeedKt ? *n.groundSpeedKt <= kStillBelowKt
                                 : distanceM(p[k].lat, p[k].lon, n.lat, n.lon) <= kStillWithinM) &&
                (!n.headingDeg || !p[k].headingDeg ||
                 lf_offDeg(*n.headingDeg, *p[k].headingDeg) <= kSameNoseDeg);
            if (!same)
                break;
            ++last;
        }
        if (p[last].dataTime - p[k].dataTime >= kJudgedStopS)
            judged.emplace_back(p[k].dataTime + kStopSettleS, p[last].dataTime - kStopLeaveS);
        k = last + 1;
    }
    const std::vector<Sample>& s = o.samples;
    for (std::size_t i = 1; i < s.size(); ++i)
    {
        if (!lf_groundStep(s, i))
            continue;
        const double t = lf_feedTime(s[i], epochMs, delayS);
        if (std::none_of(judged.begin(), judged.end(),
                         [t](const std::pair<double, double>& j) { return t >= j.first && t <= j.second; }))
            continue;
        ++c.judgedStopS;
        const double seconds = (s[i].tMs - s[i - 1].tMs) / 1000.0;
        if (*lf_stepSpeed(s, i) > kCreepAboveMps ||
            lf_offDeg(s[i].headingDeg, s[i - 1].headingDeg) / seconds > kTurnAboveDegPerS)
        {
            c.stopCreepAtMs = c.stopCreepS == 0 ? s[i].tMs : c.stopCreepAtMs;
            ++c.stopCreepS;
        }
    }
}

void lf_groundLimits(FlightCheck& check)
{
    const AircraftCheck* wrongWorst = nullptr;
    const AircraftCheck* creepWorst = nullptr;
    const AircraftCheck* weaveWorst = nullptr;
    for (const AircraftCheck& a : check.aircraft)
    {
        if (wrongWorst == nullptr || a.wrongWayS > wrongWorst->wrongWayS)
            wrongWorst = &a;
        if (creepWorst == nullptr || a.creepS > creepWorst->creepS)
            creepWorst = &a;
        if (weaveWorst == nullptr || a.weavingS > weaveWorst->weavingS)
            weaveWorst = &a;
    }
    check.limits.push_back(LimitCheck{
        fmt::format(
            "nose the wrong way round on the ground (leading backwards, trailing forwards): at most {} s per "
            "aircraft",
            kMaxWrongWayS),
        wrongWorst == nullptr || wrongWorst->wrongWayS <= kMaxWrongWayS,
        wrongWorst == nullptr || wrongWorst->wrongWayS == 0
            ? std::string("none")
            : fmt::format("worst {} s ({} from {:.0f} s)", wrongWorst->wrongWayS, wrongWorst->callsign,
                          wrongWorst->wrongWayAtMs / 1000.0),
        "wrong-way"});
    check.limits.push_back(LimitCheck{
        fmt::format("moving or turning on the ground while the feed stands still: at most {} s per aircraft",
                    kMaxCreepS),
        creepWorst == nullptr || creepWorst->creepS <= kMaxCreepS,
        creepWorst == nullptr || creepWorst->creepS == 0
            ? std::string("none")
            : fmt::format("worst {} s ({} from {:.0f} s)", creepWorst->creepS, creepWorst->callsign,
                          creepWorst->creepAtMs / 1000.0),
        "creep"});
    check.limits.push_back(LimitCheck{
        fmt::format("nose swinging from side to side rolling on the ground: at most {} s per aircraft",
                    kMaxWeavingS),
        weaveWorst == nullptr || weaveWorst->weavingS <= kMaxWeavingS,
        weaveWorst == nullptr || weaveWorst->weavingS == 0
            ? std::string("none")
            : fmt::format("worst {} of {} s rolling ({})", weaveWorst->weavingS, weaveWorst->rollingGroundS,
                          weaveWorst->callsign),
        "weave"});
}

std::string lf_name(const AircraftCheck& a)
{
    return a.callsign.empty() ? std::string("(none)") : a.callsign;
}

// What a pilot sees beyond the figures above: where it rolls on the ground,
// which way its nose points as a pushback starts, whether it flies a move
// of its data at all, its bank in straight flight and at the touchdown, its
// speed against its data's and its kind's, how it stands in a stop, how
// its speed changes on the ground, how soon it is there and how it taxis.
void lf_pilotLimits(FlightCheck& check)
{
    const AircraftCheck* rollingWorst = nullptr;
    const AircraftCheck* rollingFarthest = nullptr;
    const AircraftCheck* backingWorst = nullptr;
    int backwardStarts = 0;
    const AircraftCheck* bankWorst = nullptr;
    const Touchdown* bankTouchdown = nullptr;
    const AircraftCheck* accelWorst = nullptr;
    const AircraftCheck* leapWorst = nullptr;
    for (const AircraftCheck& a : check.aircraft)
    {
        if (a.rollingGround.count > 0)
        {
            if (rollingWorst == nullptr || a.rollingGround.p90M > rollingWorst->rollingGround.p90M)
                rollingWorst = &a;
            if (rollingFarthest == nullptr || a.rollingGround.worstM > rollingFarthest->rollingGround.worstM)
                rollingFarthest = &a;
        }
        backwardStarts += a.backwardStarts;
        if (a.backingNoseOffDeg &&
            (backingWorst == nullptr || *a.backingNoseOffDeg > *backingWorst->backingNoseOffDeg))
            backingWorst = &a;
        for (const Touchdown& t : a.touchdowns)
        {
            if (bankTouchdown == nullptr || t.bankDeg > bankTouchdown->bankDeg)
            {
                bankWorst = &a;
                bankTouchdown = &t;
            }
        }
        if (accelWorst == nullptr || a.groundAccelMps2 > accelWorst->groundAccelMps2)
            accelWorst = &a;
        if (a.groundLeaps > 0 && (leapWorst == nullptr || a.groundLeaps > leapWorst->groundLeaps))
            leapWorst = &a;
    }
    check.limits.push_back(LimitCheck{
        fmt::format(
            "position error on the ground while the feed rolls: p90 at most {:.0f} m and worst at most "
            "{:.0f} m per aircraft",
            kMaxRollingP90M, kMaxRollingWorstM),
        rollingWorst == nullptr || (rollingWorst->rollingGround.p90M <= kMaxRollingP90M &&
                                    rollingFarthest->rollingGround.worstM <= kMaxRollingWorstM),
        rollingWorst == nullptr
            ? std::string("no rolling seconds matched")
            : fmt::format("p90 {:.0f} m ({}), worst {:.0f} m ({})", rollingWorst->rollingGround.p90M,
                          lf_name(*rollingWorst), rollingFarthest->rollingGround.worstM,
                          lf_name(*rollingFarthest)),
        "rolling-error"});
    check.limits.push_back(LimitCheck{
        fmt::format(
            "nose at the start of a backward move of the feed (pushback, tow) off the feed's heading, else "
            "the stand's: at most {:.0f} degrees",
            kMaxBackingNoseOffDeg),
        backingWorst == nullptr || *backingWorst->backingNoseOffDeg <= kMaxBackingNoseOffDeg,
        backwardStarts == 0       ? std::string("no backward moves")
        : backingWorst == nullptr ? fmt::format("{} backward moves, none shown", backwardStarts)
                                  : fmt::format("worst {:.0f} degrees ({} at {:.0f} s) of {} backward moves",
                                                *backingWorst->backingNoseOffDeg, lf_name(*backingWorst),
                                                backingWorst->backingNoseAtMs / 1000.0, backwardStarts),
        "backing-nose"});
    const AircraftCheck* unflown = lf_worst(check, [](const AircraftCheck& a) { return a.unflownMoveS; });
    check.limits.push_back(LimitCheck{
        fmt::format(
            "standing on the ground while the feed moves on (a move not flown, such as a tow): at most {} s "
            "at a time per aircraft",
            kMaxUnflownMoveS),
        unflown == nullptr || unflown->unflownMoveS <= kMaxUnflownMoveS,
        unflown == nullptr ? std::string("none")
                           : fmt::format("worst {} s ({} from {:.0f} s)", unflown->unflownMoveS,
                                         lf_name(*unflown), unflown->unflownMoveAtMs / 1000.0),
        "unflown-move"});
    check.limits.push_back(lf_perAircraft(
        check, "banked-straight",
        fmt::format(
            "bank over {:.0f} degrees while the nose holds its course, in the air above 50 kt: at most {} s "
            "at a time per aircraft",
            kBankedAboveDeg, kMaxBankedStraightS),
        kMaxBankedStraightS, [](const AircraftCheck& a) { return a.bankedStraightS; }, "s"));
    check.limits.push_back(LimitCheck{
        fmt::format("bank over the last 2 s before touchdown: at most {:.0f} degrees", kMaxTouchdownBankDeg),
        bankTouchdown == nullptr || bankTouchdown->bankDeg <= kMaxTouchdownBankDeg,
        bankTouchdown == nullptr
            ? std::string("no touchdowns")
            : fmt::format("worst {:.1f} degrees ({} at {:.0f} s)", bankTouchdown->bankDeg,
                          lf_name(*bankWorst), bankTouchdown->tMs / 1000.0),
        "touchdown-bank"});
    const AircraftCheck* off = lf_worst(check, [](const AircraftCheck& a) { return a.offSpeedS; });
    check.limits.push_back(LimitCheck{
        fmt::format(
            "speed in the air more than {:.0f} % (and 10 kt) off the feed's: at most {} s at a time per "
            "aircraft",
            kOffSpeedShare * 100.0, kMaxOffSpeedS),
        off == nullptr || off->offSpeedS <= kMaxOffSpeedS,
        off == nullptr
            ? std::string("none")
            : fmt::format("worst {} s ({} from {:.0f} s: {:.0f} kt against {:.0f} kt)", off->offSpeedS,
                          lf_name(*off), off->offSpeedAtMs / 1000.0, off->offSpeedKt, off->offSpeedFeedKt),
        "off-speed"});
    const AircraftCheck* slow = lf_worst(check, [](const AircraftCheck& a) { return a.slowAirborneS; });
    check.limits.push_back(LimitCheck{
        fmt::format("fixed-wing aircraft in the air slower than its kind flies: at most {} s per aircraft",
                    kMaxSlowAirborneS),
        slow == nullptr || slow->slowAirborneS <= kMaxSlowAirborneS,
        slow == nullptr
            ? std::string("none")
            : fmt::format("worst {} s ({}, slowest {:.0f} kt, its kind at least {:.0f} kt)",
                          slow->slowAirborneS, lf_name(*slow), slow->slowestAirborneKt, slow->leastFlyingKt),
        "slow-airborne"});
    const AircraftCheck* creep = lf_worst(check, [](const AircraftCheck& a) { return a.stopCreepS; });
    int judged = 0;
    for (const AircraftCheck& a : check.aircraft)
        judged += a.judgedStopS;
    check.limits.push_back(LimitCheck{
        fmt::format("moving or turning in a stop of the feed of {:.0f} s or more: at most {} s per aircraft",
                    kJudgedStopS, kMaxStopCreepS),
        creep == nullptr || creep->stopCreepS <= kMaxStopCreepS,
        creep == nullptr ? fmt::format("none in {} s judged", judged)
                         : fmt::format("worst {} of {} s judged ({} from {:.0f} s)", creep->stopCreepS,
                                       creep->judgedStopS, lf_name(*creep), creep->stopCreepAtMs / 1000.0),
        "stop-creep"});
    check.limits.push_back(LimitCheck{
        fmt::format(
            "speed change on the ground: at most {:.0f} m/s per second over 4-s means, and no leap of more "
            "than {:.0f} m/s and {:.0f} % from one second to the next",
            kMaxGroundAccelMps2, kGroundLeapMps, kGroundLeapShareOfSpeed * 100.0),
        (accelWorst == nullptr || accelWorst->groundAccelMps2 <= kMaxGroundAccelMps2) &&
            (leapWorst == nullptr || leapWorst->groundLeaps <= kMaxGroundLeaps),
        fmt::format(
            "{}; {}",
            accelWorst == nullptr || accelWorst->groundAccelMps2 <= 0.0
                ? std::string("no change")
                : fmt::format("largest {:.1f} m/s per second ({} at {:.0f} s)", accelWorst->groundAccelMps2,
                              lf_name(*accelWorst), accelWorst->groundAccelAtMs / 1000.0),
            leapWorst == nullptr ? std::string("no leaps")
                                 : fmt::format("{} leaps ({} from {:.0f} s)", leapWorst->groundLeaps,
                                               lf_name(*leapWorst), leapWorst->groundLeapAtMs / 1000.0)),
        "ground-accel"});
    const LateCreation* late = nullptr;
    for (const LateCreation& l : check.lateCreations)
    {
        if (l.seconds > 0.0 && (late == nullptr || l.seconds > late->seconds))
            late = &l;
    }
    check.limits.push_back(LimitCheck{
        fmt::format(
            "aircraft in range, its data going on, before the program first shows it: at most {:.0f} s",
            kMaxAbsentBeforeCreationS),
        late == nullptr || late->seconds <= kMaxAbsentBeforeCreationS,
        late == nullptr ? std::string("none")
                        : fmt::format("longest {:.0f} s ({} from {:.0f} s{})", late->seconds,
                                      late->callsign.empty() ? late->feedKey : late->callsign,
                                      late->fromMs / 1000.0, late->created ? "" : ", never shown"),
        "late-creation"});
    check.limits.push_back(lf_perAircraft(
        check, "taxi-throttle",
        fmt::format("taxiing (3 to 30 kt) with the throttle above {:.0f} %: at most {} s per aircraft",
                    kTaxiThrottleAbovePercent, kMaxTaxiThrottleS),
        kMaxTaxiThrottleS, [](const AircraftCheck& a) { return a.taxiThrottleS; }, "s"));
    const AircraftCheck* wheelsWorst = nullptr;
    for (const AircraftCheck& a : check.aircraft)
    {
        if (a.wheelsAccelMps2 > 0.0 && (wheelsWorst == nullptr || a.wheelsAccelMps2 > wheelsWorst->wheelsAccelMps2))
            wheelsWorst = &a;
    }
    const AircraftCheck* leaping = lf_worst(check, [](const AircraftCheck& a) { return a.speedLeaps; });
    check.limits.push_back(LimitCheck{
        fmt::format("speed change while the wheels leave or touch the ground as on the ground (at most {:.0f} m/s "
                    "per second over 4-s means, no leap), and in a new object's first moving second off its "
                    "data's speed no leap (in the air: no surge): at most {} leaps per aircraft",
                    kMaxGroundAccelMps2, kMaxSpeedLeaps),
        (wheelsWorst == nullptr || wheelsWorst->wheelsAccelMps2 <= kMaxGroundAccelMps2) &&
            (leaping == nullptr || leaping->speedLeaps <= kMaxSpeedLeaps),
        fmt::format(
            "{}; {}",
            wheelsWorst == nullptr ? std::string("no change")
                                   : fmt::format("largest {:.1f} m/s per second ({} at {:.0f} s)",
                                                 wheelsWorst->wheelsAccelMps2, lf_name(*wheelsWorst),
                                                 wheelsWorst->wheelsAccelAtMs / 1000.0),
            leaping == nullptr
                ? std::string("no leaps")
                : fmt::format("{} leaps ({} at {:.0f} s: {:.0f} -> {:.0f} kt at its {})", leaping->speedLeaps,
                              lf_name(*leaping), leaping->speedLeapAtMs / 1000.0,
                              leaping->speedLeapFromMps / kMetresPerSecondPerKnot,
                              leaping->speedLeapToMps / kMetresPerSecondPerKnot, leaping->speedLeapWhere)),
        "speed-leap"});
}

void lf_limits(FlightCheck& check)
{
    const AircraftCheck* groundWorst = nullptr;
    const AircraftCheck* stepWorst = nullptr;
    const AircraftCheck* sinkWorst = nullptr;
    const Touchdown* sinkTouchdown = nullptr;
    const AircraftCheck* dropWorst = nullptr;
    const Touchdown* dropTouchdown = nullptr;
    int moving = 0;
    int crab = 0;
    int gear = 0;
    const AircraftCheck* gearWorst = nullptr;
    int airborneSteps = 0;
    int surges = 0;
    for (const AircraftCheck& a : check.aircraft)
    {
        if (groundWorst == nullptr || a.groundWhileFeedAirborneS > groundWorst->groundWhileFeedAirborneS)
            groundWorst = &a;
        if (stepWorst == nullptr || a.fastestStepMps > stepWorst->fastestStepMps)
            stepWorst = &a;
        for (const Touchdown& t : a.touchdowns)
        {
            if (sinkTouchdown == nullptr || t.sinkFpm > sinkTouchdown->sinkFpm)
            {
                sinkWorst = &a;
                sinkTouchdown = &t;
            }
            if (dropTouchdown == nullptr || t.largestDropFt > dropTouchdown->largestDropFt)
            {
                dropWorst = &a;
                dropTouchdown = &t;
            }
        }
        moving += a.movingGroundS;
        crab += a.crabS;
        gear += a.gearDownHighS;
        if (gearWorst == nullptr || a.gearDownHighS > gearWorst->gearDownHighS)
            gearWorst = &a;
        airborneSteps += a.airborneStepsS;
        surges += a.surgeS;
    }
    const auto whose = [](const AircraftCheck* a) { return a == nullptr ? std::string("none") : a->callsign; };
    check.limits.push_back(LimitCheck{
        fmt::format("on the ground while the feed is airborne above 500 ft: at most {} s per aircraft",
                    kMaxGroundWhileFeedAirborneS),
        groundWorst == nullptr || groundWorst->groundWhileFeedAirborneS <= kMaxGroundWhileFeedAirborneS,
        groundWorst == nullptr || groundWorst->groundWhileFeedAirborneS == 0
            ? std::string("none")
            : fmt::format("worst {} s ({})", groundWorst->groundWhileFeedAirborneS, whose(groundWorst)),
        "ground-while-airborne"});
    check.limits.push_back(LimitCheck{
        fmt::format("one-second step: at most {:.0f} m/s", kMaxStepMps),
        stepWorst == nullptr || stepWorst->fastestStepMps <= kMaxStepMps,
        stepWorst == nullptr ? std::string("no steps")
                             : fmt::format("fastest {:.0f} m/s ({} at {:.0f} s)", stepWorst->fastestStepMps,
                                           whose(stepWorst), stepWorst->fastestStepAtMs / 1000.0),
        "step"});
    check.limits.push_back(LimitCheck{
        fmt::format("sink rate over the last 10 s before touchdown: at most {:.0f} fpm",
                    kMaxTouchdownSinkFpm),
        sinkTouchdown == nullptr || sinkTouchdown->sinkFpm <= kMaxTouchdownSinkFpm,
        sinkTouchdown == nullptr ? std::string("no touchdowns")
                                 : fmt::format("worst {:.0f} fpm ({} at {:.0f} s)", sinkTouchdown->sinkFpm,
                                               whose(sinkWorst), sinkTouchdown->tMs / 1000.0),
        "sink"});
    check.limits.push_back(
        LimitCheck{fmt::format("one-second drop in the last 10 s before touchdown: at most {:.0f} ft",
                               kMaxTouchdownDropFt),
                   dropTouchdown == nullptr || dropTouchdown->largestDropFt <= kMaxTouchdownDropFt,
                   dropTouchdown == nullptr
                       ? std::string("no touchdowns")
                       : fmt::format("worst {:.1f} ft ({} at {:.0f} s)", dropTouchdown->largestDropFt,
                                     whose(dropWorst), dropTouchdown->tMs / 1000.0),
                   "drop"});
    const double share = moving > 0 ? static_cast<double>(crab) / static_cast<double>(moving) : 0.0;
    check.limits.push_back(LimitCheck{
        fmt::format(
            "nose over 30 degrees off the track on the ground: at most {:.0f} % of moving seconds (or {} s)",
            kMaxCrabShare * 100.0, kLeastShareS),
        share <= kMaxCrabShare || crab <= kLeastShareS,
        fmt::format("{} of {} s ({:.1f} %)", crab, moving, share * 100.0), "crab"});
    const double surgeShare = airborneSteps > 0 ? static_cast<double>(surges) / static_cast<double>(airborneSteps) : 0.0;
    check.limits.push_back(
        LimitCheck{fmt::format("speed off the second before by more than {:.0f} m/s and {:.0f} % of it, in "
                               "the air: at most {:.0f} % "
                               "of airborne seconds (or {} s)",
                               kSurgeMps, kSurgeShareOfSpeed * 100.0, kMaxSurgeShare * 100.0, kLeastShareS),
                   surgeShare <= kMaxSurgeShare || surges <= kLeastShareS,
                   fmt::format("{} of {} s ({:.1f} %)", surges, airborneSteps, surgeShare * 100.0), "surge"});
    check.limits.push_back(LimitCheck{
        "gear down above 5,000 ft AGL: never", gear <= kMaxGearDownHighS,
        gear == 0 ? std::string("none")
                  : fmt::format("{} s (most: {}, {} s)", gear, whose(gearWorst), gearWorst->gearDownHighS),
        "gear-high"});
    check.limits.push_back(LimitCheck{
        fmt::format("airborne error: median at most {:.0f} m, p90 at most {:.0f} m", kMaxAirborneMedianErrorM,
                    kMaxAirborneP90ErrorM),
        check.airborne.medianM <= kMaxAirborneMedianErrorM && check.airborne.p90M <= kMaxAirborneP90ErrorM,
        check.airborne.count == 0
            ? std::string("no airborne seconds matched")
            : fmt::format("median {:.0f} m, p90 {:.0f} m", check.airborne.medianM, check.airborne.p90M),
        "airborne-error"});
    lf_perAircraftLimits(check);
}

std::string lf_errorText(const ErrorFigures& e)
{
    if (e.count == 0)
        return "-";
    return fmt::format("{:.0f}/{:.0f}/{:.0f}", e.medianM, e.p90M, e.worstM);
}

std::string lf_touchdownText(const std::vector<Touchdown>& touchdowns)
{
    if (touchdowns.empty())
        return "-";
    std::string text;
    for (const Touchdown& t : touchdowns)
        text += fmt::format("{}{:.0f}/{:.0f}{}", text.empty() ? "" : " ", t.sinkFpm, t.largestDropFt,
                            t.gearDown ? "" : " gear up");
    return text;
}

// The least speed over the ground at which an aircraft of the emitter
// category flies, in knots, with room for a strong headwind; 0 for a
// rotorcraft.
double lf_leastFlyingSpeedKt(const std::string& category)
{
    // The stall speeds of each kind with the flaps out, less a headwind of
    // 20 kt or so: light aircraft and gliders (A1), turboprops and business
    // jets (A2), airliners (A3), the 757 (A4), wide-bodies (A5), fast jets
    // (A6). Unknown: as light as an aircraft comes.
    if (category == "A7")
        return 0.0;
    if (category == "A2")
        return 70.0;
    if (category == "A3")
        return 95.0;
    if (category == "A4")
        return 100.0;
    if (category == "A5")
        return 105.0;
    if (category == "A6")
        return 110.0;
    return 35.0;
}

} // namespace

bool isSurge(double speedBeforeMps, double speedMps)
{
    const double change = std::fabs(speedMps - speedBeforeMps);
    return change > kSurgeMps && change > kSurgeShareOfSpeed * std::max(speedBeforeMps, speedMps);
}

bool FlightCheck::passed() const
{
    return std::all_of(limits.begin(), limits.end(), [](const LimitCheck& l) { return l.pass; });
}

FlightCheck checkFlights(const Trace& trace, const std::vector<FeedAircraft>& feed, const CheckOptions& options)
{
    const std::optional<double> epoch = options.epochMsAtZero ? options.epochMsAtZero : trace.epochMsAtZero;
    if (!epoch)
        throw std::runtime_error("the trace does not say when its time 0 was (no clock record): give it");
    std::vector<std::pair<const TracedObject*, const FeedAircraft*>> pairs;
    FlightCheck check;
    for (const TracedObject& o : trace.objects)
    {
        if (o.kind != ObjectKind::live)
            continue;
        AircraftCheck c;
        c.id = o.id;
        c.callsign = o.callsign;
        if (const FeedAircraft* match = lf_match(o, feed, *epoch))
        {
            c.feedKey = match->key;
            c.rotorcraft = match->rotorcraft();
            c.leastFlyingKt = c.rotorcraft ? 0.0 : lf_leastFlyingSpeedKt(match->category);
            pairs.emplace_back(&o, match);
            c.ownDelayS = lf_bestDelay({{&o, match}}, *epoch, kOwnDelaySamples);
        }
        lf_ownFigures(o, c);
        check.aircraft.push_back(std::move(c));
    }
    check.delayEstimated = !options.delayS.has_value();
    check.delayS = options.delayS ? *options.delayS : lf_bestDelay(pairs, *epoch, 1).value_or(kNominalDelayS);
    Errors all;
    std::size_t next = 0;
    for (AircraftCheck& c : check.aircraft)
    {
        if (c.feedKey.empty())
            continue;
        const auto& [o, match] = pairs[next++];
        lf_feedFigures(*o, *match, *epoch, check.delayS, c, all);
        lf_groundJudgments(*o, *match, *epoch, check.delayS, c);
        lf_slowAirborne(o->samples, c);
        lf_backingNoses(*o, *match, *epoch, check.delayS, options.stands, c);
        lf_stopCreep(*o, *match, *epoch, check.delayS, c);
        lf_creationLeap(*o, *match, *epoch, check.delayS, c);
    }
    check.airborne = lf_figures(std::move(all.airborne));
    check.ground = lf_figures(std::move(all.ground));
    check.airborneAltitude = lf_figures(std::move(all.airborneAltitude));
    check.absences = lf_absences(trace, pairs, *epoch, check.delayS, lf_rangeNm(trace, options));
    check.lateCreations =
        lf_lateCreations(trace, feed, pairs, *epoch, check.delayS, lf_rangeNm(trace, options));
    lf_limits(check);
    lf_groundLimits(check);
    lf_pilotLimits(check);
    return check;
}

std::string checkText(const FlightCheck& check)
{
    std::ostringstream out;
    const auto matched = std::count_if(check.aircraft.begin(), check.aircraft.end(),
                                       [](const AircraftCheck& a) { return !a.feedKey.empty(); });
    out << fmt::format("Flight check: {} live aircraft, {} matched to the feed; delay {:.0f} s{}\n",
                       check.aircraft.size(), matched, check.delayS, check.delayEstimated ? " (best fit)" : "");
    out << "  error m (altitude ft, against the altitude the program must show): median/p90/worst; step: fastest 1-s\n"
           "  step m/s; gchg: largest change of it on the ground m/s; gnd>500: s on the ground while the feed flies above\n"
           "  500 ft; air<gnd: s airborne while the feed is on the ground; crab: s nose >30 deg off/moving ground s;\n"
           "  acrab: the same in the air above 50 kt; gear: s down above 5,000 ft AGL; flap: s flaps up descending below\n"
           "  1,000 ft AGL; surge: airborne s whose speed is off the second before by >15 m/s and >25 %/airborne s;\n"
           "  touchdowns: sink fpm over 10 s/largest 1-s drop ft\n";
    out << fmt::format("  {:<12} {:<7} {:>5} {:>15} {:>15} {:>15} {:>5} {:>5} {:>7} {:>7} {:>9} {:>9} {:>4} {:>4} {:>8}  {}\n",
                       "aircraft", "feed", "delay", "air error", "altitude error", "ground error", "step", "gchg", "gnd>500",
                       "air<gnd", "crab", "acrab", "gear", "flap", "surge", "touchdowns");
    for (const AircraftCheck& a : check.aircraft)
    {
        out << fmt::format(
            "  {:<12} {:<7} {:>5} {:>15} {:>15} {:>15} {:>5.0f} {:>5.0f} {:>7} {:>7} {:>9} {:>9} {:>4} {:>4} {:>8}  {}\n",
            a.callsign.empty() ? "(none)" : a.callsign, a.feedKey.empty() ? "-" : a.feedKey,
            a.ownDelayS ? fmt::format("{:.0f}", *a.ownDelayS) : "-", lf_errorText(a.airborne),
            lf_errorText(a.airborneAltitude), lf_errorText(a.ground), a.fastestStepMps, a.largestGroundChangeMps,
            a.groundWhileFeedAirborneS, a.airborneWhileFeedGroundS, fmt::format("{}/{}", a.crabS, a.movingGroundS),
            fmt::format("{}/{}", a.airCrabS, a.fastAirborneS), a.gearDownHighS, a.flapsUpLowS,
            fmt::format("{}/{}", a.surgeS, a.airborneStepsS), lf_touchdownText(a.touchdowns));
    }
    for (const Absence& a : check.absences)
    {
        if (a.seconds > 0.0)
            out << fmt::format("  {} ({}) missing from the simulator in range while its data went on: {:.0f} s from "
                               "{:.0f} s\n",
                               a.callsign.empty() ? "(none)" : a.callsign, a.feedKey, a.seconds, a.fromMs / 1000.0);
    }
    for (const AircraftCheck& a : check.aircraft)
    {
        if (a.rollingGroundS > 0 || a.standingS > 0)
            out << fmt::format(
                "  on the ground {:<12} wrong way round {}/{} s moving, swinging {}/{} s rolling, "
                "creeping {}/{} s standing\n",
                a.callsign.empty() ? "(none)" : a.callsign, a.wrongWayS, a.directedGroundS, a.weavingS,
                a.rollingGroundS, a.creepS, a.standingS);
    }
    out << "  roll err: error m while the feed rolls on the ground, median/p90/worst; back nose: largest "
           "degrees off at\n"
           "  the starts of backward moves/moves; unflown: longest s standing while the feed moves; banked: "
           "longest s\n"
           "  banked >10 deg holding course; off spd: longest airborne s >30 % off the feed's speed; slow: "
           "airborne s\n"
           "  below the least kt of its kind; stop creep: s creeping/s judged in stops >=10 s; accel: "
           "largest m/s per s\n"
           "  on the ground, leaps; taxi thr: taxiing s above 50 % throttle/taxiing s\n";
    out << fmt::format("  {:<12} {:>15} {:>9} {:>7} {:>6} {:>7} {:>8} {:>10} {:>9} {:>9}\n", "aircraft",
                       "roll err", "back nose", "unflown", "banked", "off spd", "slow", "stop creep", "accel",
                       "taxi thr");
    for (const AircraftCheck& a : check.aircraft)
    {
        if (a.feedKey.empty())
            continue;
        out << fmt::format(
            "  {:<12} {:>15} {:>9} {:>7} {:>6} {:>7} {:>8} {:>10} {:>9} {:>9}\n", lf_name(a),
            lf_errorText(a.rollingGround),
            a.backwardStarts == 0 ? std::string("-")
            : a.backingNoseOffDeg ? fmt::format("{:.0f}/{}", *a.backingNoseOffDeg, a.backwardStarts)
                                  : fmt::format("-/{}", a.backwardStarts),
            a.unflownMoveS, a.bankedStraightS, a.offSpeedS,
            a.rotorcraft ? std::string("-") : fmt::format("{}<{:.0f}", a.slowAirborneS, a.leastFlyingKt),
            fmt::format("{}/{}", a.stopCreepS, a.judgedStopS),
            fmt::format("{:.1f} {}", a.groundAccelMps2, a.groundLeaps),
            fmt::format("{}/{}", a.taxiThrottleS, a.taxiS));
    }
    for (const LateCreation& l : check.lateCreations)
    {
        if (l.seconds > 0.0)
            out << fmt::format(
                "  {} ({}) in range, its data going on, before it was first shown: {:.0f} s from {:.0f} "
                "s{}\n",
                l.callsign.empty() ? "(none)" : l.callsign, l.feedKey, l.seconds, l.fromMs / 1000.0,
                l.created ? "" : " (never shown)");
    }
    out << fmt::format("  overall: airborne error {} m ({} s), altitude {} ft; ground error {} m ({} s)\n",
                       lf_errorText(check.airborne), check.airborne.count, lf_errorText(check.airborneAltitude),
                       lf_errorText(check.ground), check.ground.count);
    int broken = 0;
    for (const LimitCheck& l : check.limits)
    {
        out << fmt::format("  {}  {}: {}\n", l.pass ? "PASS" : "FAIL", l.limit, l.found);
        broken += l.pass ? 0 : 1;
    }
    out << (broken == 0 ? std::string("Flight check: PASS\n")
                        : fmt::format("Flight check: FAIL ({} of {} limits broken)\n", broken, check.limits.size()));
    return out.str();
}

} // namespace ovr::traceplot
