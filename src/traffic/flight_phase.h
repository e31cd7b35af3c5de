// What a live aircraft is doing, as one value: its phase. The phases group
// as an aircraft's life does, and every move from one to another is a row
// of one table (kPhaseMoves) with its cause; gf_movePhase (live_aircraft.h)
// is the only way a phase changes, and it refuses a move the table does not
// hold. The flight situations of the log lines, the ground mode (the
// simulator holds the object on the terrain) and the marks of the landing,
// the take-off and the pull-out are read off the phase; docs/motion.md
// shows the table and what each phase does.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ovr
{

// Flight situations of a live aircraft; their texts appear in log lines
// (gf_situationText), in this order.
enum class Situation : std::uint8_t
{
    pushingBack = 0,
    pushedBack = 1,
    taxi = 2,
    takeOff = 3,
    flying = 4,
    parking = 5,
    parked = 6,
    birth = 7,
};

enum class Phase : std::uint8_t
{
    // Received, not yet placed: the spawn decides where it begins, and a
    // respawn comes back here to be placed anew.
    birth,
    // On its stand, and leaving it: seen moving off (pull-out), pushed back
    // straight and then with its tail swinging round, standing where the tug
    // left it.
    parked,
    pullOut,
    pushback,
    pushbackTurn,
    pushedBack,
    // Rolling on its wheels: taxiing (or standing between its samples), the
    // take-off roll, the landing's roll-out, a touch-and-go's roll (landed
    // while still departing), driving into a stand, and down without a
    // landing (the simulator reported the ground under an aircraft that was
    // not landing: a rotorcraft coming down, one created low).
    taxi,
    takeOffRoll,
    rollOut,
    touchAndGo,
    intoStand,
    heldOnGround,
    // Leaving the ground: the rotation on the runway, the climb-out until
    // the climb settles.
    rotation,
    climbOut,
    // In the air: flying its samples, the approach, the flare's four stages.
    air,
    approach,
    flare1,
    flare2,
    flare3,
    flare4,
    // A rotorcraft: lifting off straight up, hovering or creeping, coming
    // down onto a place on the ground.
    liftOff,
    hover,
    verticalDescent,
};

inline constexpr std::size_t kPhaseCount = static_cast<std::size_t>(Phase::verticalDescent) + 1;

// Why a phase changes: each row of the table names one.
enum class PhaseCause : std::uint8_t
{
    spawnedInAir,         // created where its first sample flies
    spawnedOnStand,       // created parked on a stand
    spawnedRolling,       // created on its wheels away from the stands
    respawned,            // to be created anew with another livery
    routeChanged,         // its flight changed while it stood off a stand
    seenLeaving,          // its samples move off the stand
    pushedOff,            // a tug pushes it back
    pullsOut,             // it rolls out of the stand forwards
    tailSwings,           // the straight part of a pushback ends
    tugLetsGo,            // the pushback ends
    rollsOn,              // from where it stood it taxis
    rollBegins,           // the take-off roll starts
    rotates,              // the nose comes up
    rotationEnds,         // the pitch goes on up to the climb-out's
    climbSettles,         // high enough, the climb-out is over
    landingBegins,        // descending towards a runway
    flareStage,           // the next height of the flare
    climbsAway,           // a landing that climbs away: a go-around
    touchdown,            // the simulator reported the ground under it
    touchAndGo,           // landed, its samples climb away again
    turnsOff,             // the roll-out ends off the runway's heading
    parks,                // a stand is given to it
    arrives,              // it stands on its stand
    standLost,            // its stand went, or it stopped short of it
    leavesStand,          // driving in, its samples go away again
    groundReported,       // the simulator reported the ground, no landing was under way
    createdOnGround,      // created anew where its samples have come down
    downWithoutTouchdown, // its samples roll on the ground
    liftsOff,             // a rotorcraft leaves the ground
    rotorSegment,         // a rotorcraft's next segment hovers, flies or comes down
};

constexpr Situation gf_situationOf(Phase phase)
{
    switch (phase)
    {
    case Phase::birth:
        return Situation::birth;
    case Phase::parked:
    case Phase::pullOut:
        return Situation::parked;
    case Phase::pushback:
    case Phase::pushbackTurn:
        return Situation::pushingBack;
    case Phase::pushedBack:
        return Situation::pushedBack;
    case Phase::taxi:
    case Phase::takeOffRoll:
    case Phase::rollOut:
    case Phase::touchAndGo:
        return Situation::taxi;
    case Phase::intoStand:
        return Situation::parking;
    case Phase::rotation:
    case Phase::climbOut:
        return Situation::takeOff;
    case Phase::heldOnGround:
    case Phase::air:
    case Phase::approach:
    case Phase::flare1:
    case Phase::flare2:
    case Phase::flare3:
    case Phase::flare4:
    case Phase::liftOff:
    case Phase::hover:
    case Phase::verticalDescent:
        return Situation::flying;
    }
    return Situation::birth;
}

// The simulator holds the object on the terrain: its altitude is the
// ground's plus its height on its wheels.
constexpr bool gf_onGround(Phase phase)
{
    switch (phase)
    {
    case Phase::parked:
    case Phase::pullOut:
    case Phase::pushback:
    case Phase::pushbackTurn:
    case Phase::pushedBack:
    case Phase::taxi:
    case Phase::takeOffRoll:
    case Phase::rollOut:
    case Phase::touchAndGo:
    case Phase::intoStand:
    case Phase::heldOnGround:
        return true;
    default:
        return false;
    }
}

// The flare's stage, 1 to 4; 0 outside it.
constexpr std::uint8_t gf_flareStage(Phase phase)
{
    switch (phase)
    {
    case Phase::flare1:
        return 1;
    case Phase::flare2:
        return 2;
    case Phase::flare3:
        return 3;
    case Phase::flare4:
        return 4;
    default:
        return 0;
    }
}

// The phase of a flare stage 1 to 4.
constexpr Phase gf_flarePhase(std::uint8_t stage)
{
    return stage <= 1   ? Phase::flare1
           : stage == 2 ? Phase::flare2
           : stage == 3 ? Phase::flare3
                        : Phase::flare4;
}

// From the approach to the end of the roll-out.
constexpr bool gf_landing(Phase phase)
{
    return phase == Phase::approach || gf_flareStage(phase) != 0 || phase == Phase::rollOut ||
           phase == Phase::touchAndGo;
}

// On the runway after a touchdown, the landing's configuration still out.
constexpr bool gf_rollingOut(Phase phase)
{
    return phase == Phase::rollOut || phase == Phase::touchAndGo;
}

// From the take-off roll to the end of the climb-out.
constexpr bool gf_takingOff(Phase phase)
{
    return phase == Phase::takeOffRoll || phase == Phase::touchAndGo || phase == Phase::rotation ||
           phase == Phase::climbOut;
}

// Leaving its stand: seen moving off, or pushed back.
constexpr bool gf_leavingStand(Phase phase)
{
    return phase == Phase::pullOut || phase == Phase::pushback || phase == Phase::pushbackTurn ||
           phase == Phase::pushedBack;
}

// A rotorcraft's own phases in the air.
constexpr bool gf_rotorcraftAirPhase(Phase phase)
{
    return phase == Phase::liftOff || phase == Phase::hover || phase == Phase::verticalDescent;
}

// The pushback's stage as the pushback counts it: 2 straight back, 1 the
// turn and standing pushed back, 0 elsewhere.
constexpr std::int32_t gf_pushbackStage(Phase phase)
{
    return phase == Phase::pushback                                       ? 2
           : (phase == Phase::pushbackTurn || phase == Phase::pushedBack) ? 1
                                                                          : 0;
}

struct PhaseMove
{
    Phase from;
    Phase to;
    PhaseCause cause;
};

// Every move a live aircraft's phase may make. A phase that stays what it
// is makes no move.
inline constexpr PhaseMove kPhaseMoves[] = {
    // Placed.
    {Phase::birth, Phase::air, PhaseCause::spawnedInAir},
    {Phase::birth, Phase::parked, PhaseCause::spawnedOnStand},
    {Phase::birth, Phase::taxi, PhaseCause::spawnedRolling},
    // Placed anew: a respawn never comes while landing, taking off or
    // being pushed back.
    {Phase::parked, Phase::birth, PhaseCause::respawned},
    {Phase::pullOut, Phase::birth, PhaseCause::respawned},
    {Phase::pushedBack, Phase::birth, PhaseCause::respawned},
    {Phase::taxi, Phase::birth, PhaseCause::respawned},
    {Phase::intoStand, Phase::birth, PhaseCause::respawned},
    {Phase::heldOnGround, Phase::birth, PhaseCause::respawned},
    {Phase::air, Phase::birth, PhaseCause::respawned},
    {Phase::liftOff, Phase::birth, PhaseCause::respawned},
    {Phase::hover, Phase::birth, PhaseCause::respawned},
    {Phase::verticalDescent, Phase::birth, PhaseCause::respawned},
    {Phase::pushedBack, Phase::taxi, PhaseCause::routeChanged},
    {Phase::heldOnGround, Phase::taxi, PhaseCause::routeChanged},
    // Leaving the stand.
    {Phase::parked, Phase::pullOut, PhaseCause::seenLeaving},
    {Phase::intoStand, Phase::pullOut, PhaseCause::seenLeaving},
    {Phase::pullOut, Phase::pushback, PhaseCause::pushedOff},
    {Phase::pullOut, Phase::taxi, PhaseCause::pullsOut},
    {Phase::pushback, Phase::pushbackTurn, PhaseCause::tailSwings},
    {Phase::pushback, Phase::pushedBack, PhaseCause::tugLetsGo},
    {Phase::pushbackTurn, Phase::pushedBack, PhaseCause::tugLetsGo},
    {Phase::pushedBack, Phase::taxi, PhaseCause::rollsOn},
    // The take-off.
    {Phase::taxi, Phase::takeOffRoll, PhaseCause::rollBegins},
    {Phase::heldOnGround, Phase::takeOffRoll, PhaseCause::rollBegins},
    {Phase::rollOut, Phase::takeOffRoll, PhaseCause::touchAndGo},
    {Phase::taxi, Phase::rotation, PhaseCause::rotates},
    {Phase::takeOffRoll, Phase::rotation, PhaseCause::rotates},
    {Phase::rollOut, Phase::rotation, PhaseCause::rotates},
    {Phase::touchAndGo, Phase::rotation, PhaseCause::rotates},
    {Phase::heldOnGround, Phase::rotation, PhaseCause::rotates},
    {Phase::rotation, Phase::climbOut, PhaseCause::rotationEnds},
    {Phase::climbOut, Phase::air, PhaseCause::climbSettles},
    // The landing.
    {Phase::air, Phase::approach, PhaseCause::landingBegins},
    {Phase::approach, Phase::flare1, PhaseCause::flareStage},
    {Phase::flare1, Phase::flare2, PhaseCause::flareStage},
    {Phase::flare2, Phase::flare3, PhaseCause::flareStage},
    {Phase::flare3, Phase::flare4, PhaseCause::flareStage},
    {Phase::approach, Phase::air, PhaseCause::climbsAway},
    {Phase::flare1, Phase::air, PhaseCause::climbsAway},
    {Phase::flare2, Phase::air, PhaseCause::climbsAway},
    {Phase::flare3, Phase::air, PhaseCause::climbsAway},
    {Phase::flare4, Phase::air, PhaseCause::climbsAway},
    {Phase::approach, Phase::rollOut, PhaseCause::touchdown},
    {Phase::flare1, Phase::rollOut, PhaseCause::touchdown},
    {Phase::flare2, Phase::rollOut, PhaseCause::touchdown},
    {Phase::flare3, Phase::rollOut, PhaseCause::touchdown},
    {Phase::flare4, Phase::rollOut, PhaseCause::touchdown},
    {Phase::approach, Phase::touchAndGo, PhaseCause::touchdown},
    {Phase::flare1, Phase::touchAndGo, PhaseCause::touchdown},
    {Phase::flare2, Phase::touchAndGo, PhaseCause::touchdown},
    {Phase::flare3, Phase::touchAndGo, PhaseCause::touchdown},
    {Phase::flare4, Phase::touchAndGo, PhaseCause::touchdown},
    {Phase::rollOut, Phase::taxi, PhaseCause::turnsOff},
    {Phase::touchAndGo, Phase::takeOffRoll, PhaseCause::turnsOff},
    // Into a stand.
    {Phase::taxi, Phase::intoStand, PhaseCause::parks},
    {Phase::rollOut, Phase::intoStand, PhaseCause::parks},
    {Phase::takeOffRoll, Phase::intoStand, PhaseCause::parks},
    {Phase::touchAndGo, Phase::intoStand, PhaseCause::parks},
    {Phase::intoStand, Phase::parked, PhaseCause::arrives},
    {Phase::intoStand, Phase::taxi, PhaseCause::standLost},
    {Phase::intoStand, Phase::taxi, PhaseCause::leavesStand},
    // Down without a landing.
    {Phase::air, Phase::heldOnGround, PhaseCause::groundReported},
    {Phase::liftOff, Phase::heldOnGround, PhaseCause::groundReported},
    {Phase::hover, Phase::heldOnGround, PhaseCause::groundReported},
    {Phase::verticalDescent, Phase::heldOnGround, PhaseCause::groundReported},
    {Phase::air, Phase::heldOnGround, PhaseCause::createdOnGround},
    {Phase::liftOff, Phase::heldOnGround, PhaseCause::createdOnGround},
    {Phase::hover, Phase::heldOnGround, PhaseCause::createdOnGround},
    {Phase::verticalDescent, Phase::heldOnGround, PhaseCause::createdOnGround},
    {Phase::heldOnGround, Phase::taxi, PhaseCause::downWithoutTouchdown},
    {Phase::heldOnGround, Phase::takeOffRoll, PhaseCause::downWithoutTouchdown},
    // A rotorcraft.
    {Phase::parked, Phase::liftOff, PhaseCause::liftsOff},
    {Phase::pullOut, Phase::liftOff, PhaseCause::liftsOff},
    {Phase::pushback, Phase::liftOff, PhaseCause::liftsOff},
    {Phase::pushbackTurn, Phase::liftOff, PhaseCause::liftsOff},
    {Phase::pushedBack, Phase::liftOff, PhaseCause::liftsOff},
    {Phase::taxi, Phase::liftOff, PhaseCause::liftsOff},
    {Phase::takeOffRoll, Phase::liftOff, PhaseCause::liftsOff},
    {Phase::intoStand, Phase::liftOff, PhaseCause::liftsOff},
    {Phase::heldOnGround, Phase::liftOff, PhaseCause::liftsOff},
    {Phase::liftOff, Phase::hover, PhaseCause::rotorSegment},
    {Phase::liftOff, Phase::air, PhaseCause::rotorSegment},
    {Phase::liftOff, Phase::verticalDescent, PhaseCause::rotorSegment},
    {Phase::air, Phase::hover, PhaseCause::rotorSegment},
    {Phase::air, Phase::verticalDescent, PhaseCause::rotorSegment},
    {Phase::hover, Phase::air, PhaseCause::rotorSegment},
    {Phase::hover, Phase::verticalDescent, PhaseCause::rotorSegment},
    {Phase::verticalDescent, Phase::air, PhaseCause::rotorSegment},
    {Phase::verticalDescent, Phase::hover, PhaseCause::rotorSegment},
};

// The moves a reader of the log follows an aircraft by; the flare's stages,
// the end of the rotation, the tail's swing and a rotorcraft's changes
// between hovering and flying are too many to be worth a line each.
constexpr bool gf_moveLogged(PhaseCause cause)
{
    return cause != PhaseCause::flareStage && cause != PhaseCause::rotorSegment &&
           cause != PhaseCause::rotationEnds && cause != PhaseCause::tailSwings;
}

constexpr bool gf_moveAllowed(Phase from, Phase to, PhaseCause cause)
{
    for (const PhaseMove& move : kPhaseMoves)
    {
        if (move.from == from && move.to == to && move.cause == cause)
        {
            return true;
        }
    }
    return false;
}

struct LiveAc;
// The one way a phase changes: the move must be a row of kPhaseMoves. The
// situation it leaves becomes the previous one. A move the table does not
// hold is logged; a build with assertions stops on it, so that the tests
// see it.
void gf_movePhase(LiveAc& aircraft, Phase to, PhaseCause cause);

std::string_view gf_situationText(Situation situation);
std::string_view gf_phaseText(Phase phase);
std::string_view gf_causeText(PhaseCause cause);

} // namespace ovr
