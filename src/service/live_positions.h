// The positions of the service's live aircraft array that the decoder reads,
// named for what the service sends there. The reply reader keeps exactly
// these elements of each array (kLivePositions, made from the names), and a
// decoder reads one only through its name (LiveSlot), which is checked when
// the program is compiled: a position the reader does not keep cannot be
// read, where it would otherwise read as absent without a word.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace ovr
{

// A live aircraft array has this many elements; the others are not read.
inline constexpr std::size_t kLiveArraySize = 48;

enum class LivePosition : std::uint8_t
{
    hexId = 0,            // transponder address, hexadecimal text
    latitude = 1,         // degrees
    longitude = 2,        // degrees
    track = 3,            // degrees
    pressureAltitude = 4, // feet on the standard pressure
    groundSpeed = 5,      // knots
    aircraftType = 8,     // ICAO aircraft type designator
    registration = 9,
    dataTime = 10, // epoch seconds of the position
    origin = 11,   // three-letter code
    destination = 12,
    callsign = 13,
    onGround = 14,        // 1 on the ground, 0 in the air
    verticalRate = 15,    // feet per minute
    source = 17,          // source of the position; "adsb_icao" makes trueHeading valid
    trueAirspeed = 20,    // knots
    roll = 23,            // degrees
    trueHeading = 25,     // degrees
    emitterCategory = 28, // ADS-B emitter category
};

// The elements a live array keeps, every name above in order.
inline constexpr std::array kLivePositions{
    LivePosition::hexId,
    LivePosition::latitude,
    LivePosition::longitude,
    LivePosition::track,
    LivePosition::pressureAltitude,
    LivePosition::groundSpeed,
    LivePosition::aircraftType,
    LivePosition::registration,
    LivePosition::dataTime,
    LivePosition::origin,
    LivePosition::destination,
    LivePosition::callsign,
    LivePosition::onGround,
    LivePosition::verticalRate,
    LivePosition::source,
    LivePosition::trueAirspeed,
    LivePosition::roll,
    LivePosition::trueHeading,
    LivePosition::emitterCategory,
};

static_assert(std::is_sorted(kLivePositions.begin(), kLivePositions.end()) &&
                  std::adjacent_find(kLivePositions.begin(), kLivePositions.end()) == kLivePositions.end(),
              "each kept position once, in the order of the array");
static_assert(static_cast<std::size_t>(kLivePositions.back()) < kLiveArraySize);

// Where a kept position's element is kept; no constant for one that is not
// kept, so that a read of it does not compile.
consteval std::size_t gf_keptLiveIndex(LivePosition position)
{
    const auto* found = std::find(kLivePositions.begin(), kLivePositions.end(), position);
    if (found == kLivePositions.end())
        throw "the reply reader does not keep this position of a live array";
    return static_cast<std::size_t>(found - kLivePositions.begin());
}

// A kept position of a live array, as a decoder names it.
class LiveSlot
{
  public:
    // Not explicit: a decoder writes the position's name.
    consteval LiveSlot(LivePosition position)
        : m_position(static_cast<std::uint8_t>(position)),
          m_index(static_cast<std::uint8_t>(gf_keptLiveIndex(position)))
    {
    }

    constexpr std::size_t position() const { return m_position; }
    constexpr std::size_t index() const { return m_index; }

  private:
    std::uint8_t m_position;
    std::uint8_t m_index;
};

} // namespace ovr
