// The marks a callsign may carry at its end. The live-traffic service marks
// a doubled ("ghost") report of a flight with one "_" behind the flight's
// callsign; the program marks the static parked aircraft it places with one
// "*", so that the link, the lists and the log tell them from live ones. A
// callsign with its mark and without it name the same flight.
#pragma once

#include <string>
#include <string_view>

namespace ovr
{

struct CallsignMark
{
    char sign;

    // Whether the callsign ends with the mark.
    constexpr bool on(std::string_view callsign) const
    {
        return !callsign.empty() && callsign.back() == sign;
    }

    // The callsign without one mark at its end.
    constexpr std::string_view without(std::string_view callsign) const
    {
        if (on(callsign))
            callsign.remove_suffix(1);
        return callsign;
    }

    // The callsign with the mark added at its end.
    std::string with(std::string_view callsign) const
    {
        std::string marked(callsign);
        marked.push_back(sign);
        return marked;
    }

    // Whether `marked` is the callsign, which is not empty, with the mark
    // added.
    constexpr bool marks(std::string_view marked, std::string_view callsign) const
    {
        return !callsign.empty() && marked.size() == callsign.size() + 1 && marked.back() == sign &&
               marked.starts_with(callsign);
    }
};

inline constexpr CallsignMark kGhostMark{'_'};
inline constexpr CallsignMark kStaticMark{'*'};

// The callsign a static parked aircraft of this flight carries: its ghost
// marks off and one static mark on.
std::string gf_staticCallsign(std::string_view callsign);

} // namespace ovr
