// The labels painted on the options panel. Each lies on a row of the grid,
// left of or right of its control, and has the room up to the next control,
// label or line of its row; the painter cuts a text at the end of its room,
// so that none runs under a control. A label whose text
// changes lists its widest text here. The check of the Windows build
// (windows/wine_check.cpp) measures every text of this table in the font the
// window paints with and reports each that does not fit its room.
#pragma once

#include <array>
#include <string_view>

namespace ovr
{

struct OptionLabel
{
    std::string_view text;
    int x;
    int y;
    int right; // the column where the next neighbour begins: the text ends at or before it
};

// The end of the room of a text whose next neighbour starts at column x.
constexpr int gf_roomBefore(int x)
{
    return x;
}

// The right edge of the window's client area.
inline constexpr int kLabelsEdge = 880;
// The vertical line between the options and the meta settings.
inline constexpr int kMetaLine = 642;

// Row 147
inline constexpr OptionLabel kScanLiveriesLabel{"Scan for liveries", 25, 147, gf_roomBefore(217)};
inline constexpr OptionLabel kAutomaticLabel{"Automatic:", 237, 147, gf_roomBefore(323)};
inline constexpr OptionLabel kPrioritizeLabel{"Prioritize", 556, 147, gf_roomBefore(kMetaLine)};
inline constexpr OptionLabel kMetaLabel{"Meta:", 652, 147, gf_roomBefore(748)};
inline constexpr OptionLabel kStayOnTopLabel{"Stay on top", 768, 147, gf_roomBefore(kLabelsEdge)};
// Row 175
inline constexpr OptionLabel kScanAirportsLabel{"Scan for addon airports", 25, 175, gf_roomBefore(217)};
inline constexpr OptionLabel kNewAirportsLabel{"New airports found: please send tblo.zip in", 303, 175,
                                               gf_roomBefore(kMetaLine)};
inline constexpr OptionLabel kOidListLabel{"Oid list", 672, 175, gf_roomBefore(748)};
inline constexpr OptionLabel kNavLightsLabel{"Nav lights", 768, 175, gf_roomBefore(kLabelsEdge)};
// Row 203
inline constexpr OptionLabel kMatchingDepthLabel{"Max aircraft matching depth", 5, 203, gf_roomBefore(217)};
inline constexpr OptionLabel kOptionalLabel{"Optional:", 258, 203, gf_roomBefore(323)};
inline constexpr OptionLabel kLightAircraftLabel{"Light aircraft", 343, 203, gf_roomBefore(430)};
inline constexpr OptionLabel kHelicoptersLabel{"Helicopters", 450, 203, gf_roomBefore(536)};
inline constexpr OptionLabel kFighterJetsLabel{"FighterJets", 556, 203, gf_roomBefore(kMetaLine)};
inline constexpr OptionLabel kGuidChangesLabel{"GUID changes", 768, 203, gf_roomBefore(kLabelsEdge)};
// Row 231
inline constexpr OptionLabel kTrafficInjectionLabel{"Traffic injection", 5, 231, gf_roomBefore(163)};
inline constexpr OptionLabel kRadiusLabel{"Radius:", 163, 231, gf_roomBefore(217)};
inline constexpr OptionLabel kRadiusUnitLabel{"nm, or", 270, 231, gf_roomBefore(323)};
inline constexpr OptionLabel kAutoRadiusLabel{"Auto radius", 343, 231, gf_roomBefore(430)};
inline constexpr OptionLabel kAboveHeightLabel{"Ah:", 430, 231, gf_roomBefore(455)};
inline constexpr OptionLabel kAboveHeightUnitLabel{"ft", 536, 231, gf_roomBefore(572)};
inline constexpr OptionLabel kAirOnlyLabel{"AirOnly", 592, 231, gf_roomBefore(kMetaLine)};
inline constexpr OptionLabel kTimeShiftLabel{"Time shift:", 652, 231, gf_roomBefore(748)};
inline constexpr OptionLabel kDaysLabel{"days", 798, 231, gf_roomBefore(kLabelsEdge)};
// Row 259
inline constexpr OptionLabel kBlockCallsignLabel{"Block callsign:", 5, 259, gf_roomBefore(107)};
inline constexpr OptionLabel kSimTimeLabel{"Sim Time", 672, 259, gf_roomBefore(748)};
inline constexpr OptionLabel kHoursLabel{"hours", 798, 259, gf_roomBefore(kLabelsEdge)};
// Row 287
inline constexpr OptionLabel kCollisionLabel{"Collision avoidance", 5, 287, gf_roomBefore(217)};
inline constexpr OptionLabel kUserGroundLabel{"User ground", 237, 287, gf_roomBefore(323)};
inline constexpr OptionLabel kUserAirLabel{"User air", 343, 287, gf_roomBefore(430)};
inline constexpr OptionLabel kLiveParkedLabel{"Live X parked", 450, 287, gf_roomBefore(kMetaLine)};
inline constexpr OptionLabel kKeepLabel{"Keep", 672, 287, gf_roomBefore(748)};
inline constexpr OptionLabel kMinutesLabel{"minutes", 798, 287, gf_roomBefore(kLabelsEdge)};
// Row 315
inline constexpr OptionLabel kAirportParkingLabel{"Airport parking", 5, 315, gf_roomBefore(111)};
inline constexpr OptionLabel kMaxParkLabel{"Max park (static+live):", 171, 315, gf_roomBefore(323)};
inline constexpr OptionLabel kMaxLiveLabel{"Max live (park incl):", 401, 315, gf_roomBefore(536)};
inline constexpr OptionLabel kStraightPushbacksLabel{"Straight push backs only", 672, 315,
                                                     gf_roomBefore(kLabelsEdge)};
// Row 343
inline constexpr OptionLabel kNextRenewalLabel{"(next in 19 min)", 5, 343, gf_roomBefore(137)};
inline constexpr OptionLabel kNoNextRenewalLabel{"(no next ... )", 5, 343, gf_roomBefore(137)};
inline constexpr OptionLabel kDestinationLabel{"Destination:", 137, 343, gf_roomBefore(217)};
inline constexpr OptionLabel kAirportRangeLabel{"Range:", 303, 343, gf_roomBefore(353)};
inline constexpr OptionLabel kAirportRangeUnitLabel{"nm", 403, 343, gf_roomBefore(440)};
inline constexpr OptionLabel kAirportHeightLabel{"Height above gnd:", 440, 343, gf_roomBefore(566)};
inline constexpr OptionLabel kAirportHeightUnitLabel{"ft", 646, 343, gf_roomBefore(758)};
// Row 371
inline constexpr OptionLabel kInitialLoadLabel{"ILO", 25, 371, gf_roomBefore(71)};
inline constexpr OptionLabel kWeekLabel{"Week", 91, 371, gf_roomBefore(151)};
inline constexpr OptionLabel kSoftLabel{"Soft", 171, 371, gf_roomBefore(264)};
inline constexpr OptionLabel kTargetLabel{"Target: ", 264, 371, gf_roomBefore(323)};
inline constexpr OptionLabel kPercentLabel{"%", 378, 371, gf_roomBefore(506)};
inline constexpr OptionLabel kMaxFitLabel{"Max fit:", 506, 371, gf_roomBefore(566)};
inline constexpr OptionLabel kMaxFitUnitLabel{"hrs", 632, 371, gf_roomBefore(667)};
inline constexpr OptionLabel kParkTrafficOnlyLabel{"PT only", 687, 371, gf_roomBefore(758)};

inline constexpr std::array kOptionLabels{
    kScanLiveriesLabel,
    kAutomaticLabel,
    kPrioritizeLabel,
    kMetaLabel,
    kStayOnTopLabel,
    kScanAirportsLabel,
    kNewAirportsLabel,
    kOidListLabel,
    kNavLightsLabel,
    kMatchingDepthLabel,
    kOptionalLabel,
    kLightAircraftLabel,
    kHelicoptersLabel,
    kFighterJetsLabel,
    kGuidChangesLabel,
    kTrafficInjectionLabel,
    kRadiusLabel,
    kRadiusUnitLabel,
    kAutoRadiusLabel,
    kAboveHeightLabel,
    kAboveHeightUnitLabel,
    kAirOnlyLabel,
    kTimeShiftLabel,
    kDaysLabel,
    kBlockCallsignLabel,
    kSimTimeLabel,
    kHoursLabel,
    kCollisionLabel,
    kUserGroundLabel,
    kUserAirLabel,
    kLiveParkedLabel,
    kKeepLabel,
    kMinutesLabel,
    kAirportParkingLabel,
    kMaxParkLabel,
    kMaxLiveLabel,
    kStraightPushbacksLabel,
    kNextRenewalLabel,
    kNoNextRenewalLabel,
    kDestinationLabel,
    kAirportRangeLabel,
    kAirportRangeUnitLabel,
    kAirportHeightLabel,
    kAirportHeightUnitLabel,
    kInitialLoadLabel,
    kWeekLabel,
    kSoftLabel,
    kTargetLabel,
    kPercentLabel,
    kMaxFitLabel,
    kMaxFitUnitLabel,
    kParkTrafficOnlyLabel,
};

} // namespace ovr
