/*
 * Builds a static callsign by stripping every trailing ghost mark and then adding one static mark
 * unless it already ends in one, e.g. "AB12__" becomes "AB12*".
 */
#include "core/callsign_marks.h"

namespace ovr
{

std::string gf_staticCallsign(std::string_view callsign)
{
    while (kGhostMark.on(callsign))
    {
        callsign = kGhostMark.without(callsign);
    }
    return kStaticMark.on(callsign) ? std::string(callsign) : kStaticMark.with(callsign);
}

} // namespace ovr
