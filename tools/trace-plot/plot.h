// The picture of a run: a legend line; the whole area from above (left) and
// the airport from above (right), both with the live aircraft's tracks, the
// static parked aircraft, the stands, the user's aircraft and the aircraft of
// other programs; below, the live aircraft's altitude over time, on a scale
// that gives the lowest 5,000 ft most of the panel. Each live aircraft keeps
// one colour of its own in all three, carries its callsign beside its track
// (where it was last seen, where there is room) and a diamond where it
// touched down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/image.h"
#include "trace_model.h"

namespace ovr::traceplot
{

inline constexpr int kPictureWidth = 1200;
inline constexpr int kLegendHeight = 28;
inline constexpr int kPanelSize = 600;
inline constexpr int kAltitudeHeight = 260;

inline constexpr std::uint32_t kStandColour = 0x5B8FC7;
inline constexpr std::uint32_t kStaticColour = 0x303030;
inline constexpr std::uint32_t kUserColour = 0x000000;
inline constexpr std::uint32_t kOtherColour = 0x9A9A9A;

// As many live aircraft as a busy run shows get colours of their own, each
// one as far from the others (and from white and the greys above) as the
// ones before it allow; past these they repeat, and the callsigns beside the
// tracks tell them apart.
inline constexpr std::size_t kTraceColours = 64;
std::uint32_t traceColour(std::size_t index);

// A label's box on the picture, x and y its top left.
struct LabelBox
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The point a label names and the size of its text.
struct LabelWish
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Places the labels in the order given, each at the first of a few offsets
// around its point, nearest first, where its box stays inside the bounds and
// meets neither a box taken (a title), a label placed before nor the mark of
// another point. A label that finds no such place, or whose point is outside
// the bounds, is left out: a knot of aircraft keeps the labels that fit
// around it.
std::vector<std::optional<LabelBox>> placeLabels(const std::vector<LabelWish>& wishes, const LabelBox& bounds,
                                                 const std::vector<LabelBox>& taken = {});

ovr::win::Image drawTrace(const Trace& trace, const std::vector<StandPoint>& stands);

} // namespace ovr::traceplot
