/*
 * Builds a vehicle's path out of legs, each a straight line, a circular arc or a stop, and answers
 * where the vehicle is at any time. Each builder call makes a leg from the running end state
 * (position, heading, altitude, speed), appends it and moves that state to the leg's end. Legs
 * therefore join up in call order, and face and onGround affect only later legs. Speeds arrive in
 * knots and are kept in metres per second, lengths are in metres and altitudes in feet; at finds
 * the leg covering a time and evaluate interpolates within it.
 */
#include "fake-rt/flight_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ovr::fakert
{

namespace
{

constexpr double kGravity = 9.80665;
constexpr double kRad = std::numbers::pi / 180.0;
// A leg that starts and ends at standstill still has to take some time.
constexpr double kCreepSpeed = 1.0;

EastNorth offset(EastNorth p, double bearing, double distance)
{
    const EastNorth u = unitVector(bearing);
    return {p.x + u.x * distance, p.y + u.y * distance};
}

double wrap360(double deg)
{
    // fmod keeps the sign, so -90 gives -90, and adding 360 makes it 270.
    double d = std::fmod(deg, 360.0);
    return d < 0.0 ? d + 360.0 : d;
}

} // namespace

FlightPath::FlightPath(EastNorth start, double headingDeg, double altitudeFt, double speedKt, bool ground)
    : m_pos(start), m_heading(wrap360(headingDeg)), m_altitude(altitudeFt),
      m_speed(speedKt * kMetresPerSecondPerKnot), m_ground(ground)
{
}

void FlightPath::add(Leg leg)
{
    leg.t0 = m_duration;
    leg.ground = m_ground;
    if (leg.kind != Kind::Stop)
    {
        // Duration is length over mean speed, with the mean floored at 1 m/s. For example, 1000 m
        // from 0 to 20 m/s takes 100 s, while a 10 m leg from and to standstill takes 10 s.
        const double mean = std::max((leg.v0 + leg.v1) / 2.0, kCreepSpeed);
        leg.duration = leg.length / mean;
    }
    m_duration += leg.duration;
    m_legs.push_back(leg);
    // The next leg starts from this leg's evaluated end position and track, while altitude and
    // speed are taken from the targets directly.
    const PathState end = evaluate(leg, leg.duration);
    m_pos = end.pos;
    m_heading = end.trackDeg;
    m_altitude = leg.alt1;
    m_speed = leg.v1;
}

FlightPath::Leg FlightPath::next(Kind kind, double altitudeToFt, double speedToKt) const
{
    Leg leg;
    leg.kind = kind;
    leg.start = m_pos;
    leg.heading = m_heading;
    leg.alt0 = m_altitude;
    leg.alt1 = altitudeToFt;
    leg.v0 = m_speed;
    leg.v1 = speedToKt * kMetresPerSecondPerKnot;
    return leg;
}

FlightPath& FlightPath::straight(double lengthM, double altitudeToFt, double speedToKt)
{
    Leg leg = next(Kind::Line, altitudeToFt, speedToKt);
    leg.length = std::max(lengthM, 0.0);
    add(leg);
    return *this;
}

FlightPath& FlightPath::to(EastNorth target, double altitudeToFt, double speedToKt)
{
    const double d = distanceOf(m_pos, target);
    // Only a target more than 1 cm away turns the heading; a closer one keeps the current heading.
    if (d > 0.01)
    {
        m_heading = bearingOf(m_pos, target);
    }
    return straight(d, altitudeToFt, speedToKt);
}

FlightPath& FlightPath::back(double lengthM, double speedToKt)
{
    Leg leg = next(Kind::Line, m_altitude, speedToKt);
    leg.heading = wrap360(m_heading + 180.0);
    leg.length = std::max(lengthM, 0.0);
    leg.backwards = true;
    add(leg);
    // The nose still points where it did.
    m_heading = wrap360(leg.heading + 180.0);
    return *this;
}

FlightPath& FlightPath::turn(double radiusM, double angleDeg, double altitudeToFt, double speedToKt)
{
    Leg leg = next(Kind::Arc, altitudeToFt, speedToKt);
    leg.radius = std::max(radiusM, 1.0);
    leg.direction = angleDeg >= 0.0 ? 1.0 : -1.0;
    // Arc length from the angle: radius 500 m through 90° gives about 785 m, and the angle's sign
    // only picks the side.
    leg.length = leg.radius * std::fabs(angleDeg) * kRad;
    add(leg);
    return *this;
}

FlightPath& FlightPath::stop(double seconds)
{
    Leg leg = next(Kind::Stop, m_altitude, 0.0);
    leg.duration = std::max(seconds, 0.0);
    add(leg);
    return *this;
}

FlightPath& FlightPath::face(double headingDeg)
{
    m_heading = wrap360(headingDeg);
    return *this;
}

FlightPath& FlightPath::onGround(bool ground)
{
    m_ground = ground;
    return *this;
}

PathState FlightPath::evaluate(const Leg& leg, double tau) const
{
    PathState s;
    s.onGround = leg.ground;
    s.trackDeg = leg.heading;
    if (leg.backwards)
    {
        s.headingDeg = wrap360(leg.heading + 180.0);
    }
    s.pos = leg.start;
    s.altitudeFt = leg.alt0;
    if (leg.kind == Kind::Stop || leg.duration <= 0.0)
    {
        if (leg.kind != Kind::Stop)
        {
            s.altitudeFt = leg.alt1;
        }
        return s;
    }
    tau = std::clamp(tau, 0.0, leg.duration);
    // When the mean speed is below 1 m/s, distance grows evenly with time and the speed reported
    // is 1 m/s.
    double v = kCreepSpeed;
    double dist = leg.length * tau / leg.duration;
    if ((leg.v0 + leg.v1) / 2.0 >= kCreepSpeed)
    {
        // With constant acceleration, the distance v0·τ + aτ²/2 reaches (v0+v1)/2·duration, the
        // full length, at τ = duration. For example, going from 0 to 20 m/s over 100 s covers 250
        // m of 1000 at τ = 50, so altitude is a quarter of the way.
        const double accel = (leg.v1 - leg.v0) / leg.duration;
        v = leg.v0 + accel * tau;
        dist = std::min(leg.v0 * tau + accel * tau * tau / 2.0, leg.length);
    }
    const double frac = leg.length > 0.0 ? dist / leg.length : 1.0;
    s.groundSpeedKt = v / kMetresPerSecondPerKnot;
    s.altitudeFt = leg.alt0 + (leg.alt1 - leg.alt0) * frac;
    if (leg.length > 0.0)
    {
        // Feet of climb per metre of leg, times metres per second, times 60, gives feet per
        // minute.
        s.verticalRateFpm = (leg.alt1 - leg.alt0) / leg.length * v * 60.0;
    }
    if (leg.kind == Kind::Line)
    {
        s.pos = offset(leg.start, leg.heading, dist);
        return s;
    }
    const double swept = dist / leg.radius / kRad;
    // The centre lies one radius to the side chosen by direction, and the position turns round it
    // by the swept angle.
    const EastNorth centre = offset(leg.start, leg.heading + 90.0 * leg.direction, leg.radius);
    s.trackDeg = wrap360(leg.heading + swept * leg.direction);
    s.pos = offset(centre, s.trackDeg - 90.0 * leg.direction, leg.radius);
    if (!leg.ground)
    {
        // Bank angle of a level coordinated turn, atan(v²/(g·r)), signed by direction; ground legs
        // leave rollDeg unset here.
        s.rollDeg = leg.direction * std::atan(v * v / (kGravity * leg.radius)) / kRad;
    }
    return s;
}

PathState FlightPath::at(double t) const
{
    // Without legs, the start state is returned for any time.
    if (m_legs.empty())
    {
        PathState s;
        s.pos = m_pos;
        s.trackDeg = m_heading;
        s.altitudeFt = m_altitude;
        s.onGround = m_ground;
        return s;
    }
    t = std::clamp(t, 0.0, m_duration);
    for (const Leg& leg : m_legs)
    {
        // A time exactly on a boundary belongs to the earlier leg.
        if (t <= leg.t0 + leg.duration)
        {
            return evaluate(leg, t - leg.t0);
        }
    }
    // Reached only if rounding leaves t past the summed leg ends, in which case the end of the
    // last leg is returned.
    const Leg& last = m_legs.back();
    return evaluate(last, last.duration);
}

} // namespace ovr::fakert
