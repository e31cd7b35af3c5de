/*
 * Gives the log texts of situations, phases and causes, and makes each phase change through
 * gf_movePhase. gf_movePhase checks the move against the table, logs it unless the cause is a
 * quiet one, records the situation being left and marks a departure.
 */
#include "traffic/flight_phase.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "core/log.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

namespace
{

// A move the table does not hold is a fault of the program, not of the
// data: it is logged, and a build with assertions (the tests') stops there.
void lf_refuse(const LiveAc& ac, Phase to, PhaseCause cause)
{
    // The text names the function, the callsign, both phases and the cause, so a log reader can
    // find the missing table row.
    const std::string text =
        fmt::format("{} {}: no phase move from {} to {} ({})", "gf_movePhase", ac.callsign,
                    gf_phaseText(ac.phase), gf_phaseText(to), gf_causeText(cause));
    gf_logWarning(text);
#ifndef NDEBUG
    std::fprintf(stderr, "%s\n", text.c_str());
    // Only a build without NDEBUG stops here. Otherwise this returns and the caller goes on.
    std::abort();
#endif
}

} // namespace

std::string_view gf_situationText(Situation situation)
{
    // The texts must stay in the order of the Situation values 0 to 7. Situation::parked is 6, so
    // it reads "parked".
    static constexpr std::array<std::string_view, 8> texts{
        "pushing_back", "pushed_back", "taxi", "take_off", "flying", "parking", "parked", "birth"};
    const auto index = static_cast<std::size_t>(situation);
    // A value outside the enum gets "?" instead of reading past the array.
    return index < texts.size() ? texts[index] : "?";
}

std::string_view gf_phaseText(Phase phase)
{
    // There are kPhaseCount entries, in the order Phase declares them. flare2 is value 17, which
    // gives "flare 2".
    static constexpr std::array<std::string_view, kPhaseCount> texts{
        "birth",    "parked",        "pull-out", "pushback",     "pushback turn",   "pushed back",
        "taxi",     "take-off roll", "roll-out", "touch-and-go", "into stand",      "held on ground",
        "rotation", "climb-out",     "air",      "approach",     "flare 1",         "flare 2",
        "flare 3",  "flare 4",       "lift-off", "hover",        "vertical descent"};
    const auto index = static_cast<std::size_t>(phase);
    return index < texts.size() ? texts[index] : "?";
}

std::string_view gf_causeText(PhaseCause cause)
{
    switch (cause)
    {
    case PhaseCause::spawnedInAir:
        return "spawned in the air";
    case PhaseCause::spawnedOnStand:
        return "spawned on a stand";
    case PhaseCause::spawnedRolling:
        return "spawned on its wheels";
    case PhaseCause::respawned:
        return "respawned";
    case PhaseCause::routeChanged:
        return "route changed";
    case PhaseCause::seenLeaving:
        return "seen leaving";
    case PhaseCause::pushedOff:
        return "pushed off";
    case PhaseCause::pullsOut:
        return "pulls out";
    case PhaseCause::tailSwings:
        return "tail swings";
    case PhaseCause::tugLetsGo:
        return "tug lets go";
    case PhaseCause::rollsOn:
        return "rolls on";
    case PhaseCause::rollBegins:
        return "roll begins";
    case PhaseCause::rotates:
        return "rotates";
    case PhaseCause::rotationEnds:
        return "rotation ends";
    case PhaseCause::climbSettles:
        return "climb settles";
    case PhaseCause::landingBegins:
        return "landing begins";
    case PhaseCause::flareStage:
        return "flare stage";
    case PhaseCause::climbsAway:
        return "climbs away";
    case PhaseCause::touchdown:
        return "touchdown";
    case PhaseCause::touchAndGo:
        return "touch-and-go";
    case PhaseCause::turnsOff:
        return "turns off";
    case PhaseCause::parks:
        return "parks";
    case PhaseCause::arrives:
        return "arrives";
    case PhaseCause::standLost:
        return "stand lost";
    case PhaseCause::leavesStand:
        return "leaves the stand";
    case PhaseCause::groundReported:
        return "ground reported";
    case PhaseCause::createdOnGround:
        return "created on the ground";
    case PhaseCause::downWithoutTouchdown:
        return "down without a touchdown";
    case PhaseCause::liftsOff:
        return "lifts off";
    case PhaseCause::rotorSegment:
        return "rotorcraft segment";
    }
    // This is reached only for a value that no case names.
    return "?";
}

void gf_movePhase(LiveAc& ac, Phase to, PhaseCause cause)
{
    const Phase from = ac.phase;
    // Staying in the same phase returns before the check, so nothing is logged and
    // previousSituation keeps its value.
    if (from == to)
    {
        return;
    }
    if (!gf_moveAllowed(from, to, cause))
    {
        // After a refused move in a build with NDEBUG, the phase still changes below.
        lf_refuse(ac, to, cause);
    }
    if (gf_moveLogged(cause))
    {
        gf_log(fmt::format("          {:8} {} -> {} ({})", ac.callsign, gf_phaseText(from), gf_phaseText(to),
                           gf_causeText(cause)));
    }
    // previousSituation changes only when the move crosses situations. pushback to pushbackTurn
    // stays pushingBack, so it keeps its value. pushedBack to taxi sets it to pushedBack.
    const Situation was = gf_situationOf(from);
    if (gf_situationOf(to) != was)
    {
        ac.previousSituation = was;
    }
    ac.phase = to;
    // The take-off's mark outlasts its phases: it holds until the climb
    // leaves the landing's heights.
    if (to == Phase::takeOffRoll || to == Phase::rotation)
    {
        // Nothing here clears the mark. A later phase, climbOut or air for example, leaves it at
        // 1.
        ac.departing = 1;
    }
}

} // namespace ovr
