// What the fake service sent: its position log (fake-rt --positions), read
// back per aircraft.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace ovr::traceplot
{

struct FeedPosition
{
    double dataTime = 0.0; // epoch s
    double lat = 0.0;
    double lon = 0.0;
    double altFt = 0.0; // true altitude
    bool onGround = false;
    // The altitude the program must show: the pressure altitude sent,
    // corrected by the QNH as the program corrects it (the true altitude
    // when the log has no pressure altitude).
    double shownAltFt = 0.0;
    // As sent, when the line carries them: the track, the ground speed and
    // the true heading (where the nose points; opposite the track in a
    // pushback).
    std::optional<double> trackDeg = std::nullopt;
    std::optional<double> groundSpeedKt = std::nullopt;
    std::optional<double> headingDeg = std::nullopt;
    // When the service first sent it (epoch s), 0 when the line does not say.
    double sentS = 0.0;
};

struct FeedAircraft
{
    std::string key; // the service's key, the ICAO address
    std::string callsign;
    std::string registration;
    std::string category; // the emitter category sent
    std::string type;     // the aircraft type sent

    // Helicopters have no flaps, and gear the program does not set. The
    // category says so, or the type.
    bool rotorcraft() const;
    // In data-time order, each data time once: the same report comes in
    // several replies (every live reply until it is renewed, the buffers).
    std::vector<FeedPosition> positions;
};

// In the order of first appearance. Lines that are not positions are
// skipped. A key whose callsign changes stays one aircraft (its latest
// callsign and registration are kept).
std::vector<FeedAircraft> readFeedPositions(std::istream& in);

} // namespace ovr::traceplot
