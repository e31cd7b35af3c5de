// How a reported pressure altitude becomes the altitude the program flies:
// the local QNH's difference from the standard pressure, 27 ft a hectopascal.
// The flight check (tools/trace-plot) sets the program's altitudes against
// the same rule.
#pragma once

namespace ovr
{

inline constexpr double kStandardPressureHpa = 1013.25;
inline constexpr double kFeetPerHectopascal = 27.0;

constexpr double gf_qnhCorrectedFt(double pressureAltitudeFt, double qnhHpa)
{
    return (qnhHpa - kStandardPressureHpa) * kFeetPerHectopascal + pressureAltitudeFt;
}

} // namespace ovr
