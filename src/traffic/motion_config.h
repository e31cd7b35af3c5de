// The configuration that follows the phase and the height: lights, gear,
// flaps, spoilers and throttle; cruise cleans up, the way down takes its
// flaps step by step, a climb away from low down cleans up (a go-around
// keeps its gear until the climb holds). Main-loop thread only.
#pragma once

#include <array>
#include <cstdint>

#include "traffic/live_aircraft.h"

namespace ovr
{

// Lights in their order: nav, beacon, landing, taxi, strobes, logo, cabin.
using LightSet = std::array<std::uint32_t, 7>;
inline constexpr LightSet kAllLights{1, 1, 1, 1, 1, 1, 1};
inline constexpr LightSet kTakeOffLights{1, 1, 1, 1, 1, 1, 0};
inline constexpr LightSet kTaxiLights{1, 1, 0, 1, 0, 1, 0};

void gf_sendLights(LiveAc& aircraft, const LightSet& lights);
// The throttle levers and spoilers handle of an aircraft that lands or
// finishes its roll-out; light aircraft have neither.
void gf_sendTouchdownData(const LiveAc& aircraft, double spoilers, double throttle);
void gf_gear(LiveAc& aircraft, bool down);
// The configuration of an air segment by its height.
void lf_airConfig(LiveAc& aircraft);
// Low down: the landing begins, the approach's flaps, a climb away.
void lf_lowAirConfig(LiveAc& aircraft);
// The configuration an aircraft created in the air wants, sent at its creation.
void gf_configureAirSpawn(LiveAc& aircraft);

} // namespace ovr
