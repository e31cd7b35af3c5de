// The phases of a live aircraft and the one table of their moves: every
// phase is reached from birth and left again, the situations and marks the
// log lines and steps read follow from the phase, and a move the table does
// not hold is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "motion_fixture.h"
#include "traffic/flight_phase.h"
#include "traffic/live_aircraft.h"

namespace ovr::test
{
namespace
{

std::vector<Phase> allPhases()
{
    std::vector<Phase> phases;
    for (std::size_t i = 0; i < kPhaseCount; ++i)
    {
        phases.push_back(static_cast<Phase>(i));
    }
    return phases;
}

TEST(PhaseTable, EveryPhaseIsReachedFromBirthAndLeftAgain)
{
    std::set<Phase> reached{Phase::birth};
    for (bool grew = true; grew;)
    {
        // Grows the reached set until nothing new is added. Each pass over kPhaseMoves adds the
        // target of every move whose start is already reached, and the loop ends after a pass that
        // adds nothing.
        grew = false;
        for (const PhaseMove& m : kPhaseMoves)
        {
            // insert(...).second is true only for a phase not yet in the set, so a move into an
            // already reached phase does not start another pass.
            if (reached.contains(m.from) && reached.insert(m.to).second)
            {
                grew = true;
            }
        }
    }
    for (const Phase p : allPhases())
    {
        EXPECT_TRUE(reached.contains(p)) << gf_phaseText(p) << " is never reached";
        // A phase counts as left if at least one move starts from it; whether that move's cause
        // can ever occur is not checked here.
        const bool left = std::ranges::any_of(kPhaseMoves, [p](const PhaseMove& m) { return m.from == p; });
        EXPECT_TRUE(left) << gf_phaseText(p) << " is never left";
    }
}

TEST(PhaseTable, NoMoveIsWrittenTwiceNorStaysWhereItIs)
{
    for (std::size_t i = 0; i < std::size(kPhaseMoves); ++i)
    {
        const PhaseMove& a = kPhaseMoves[i];
        EXPECT_NE(a.from, a.to) << gf_phaseText(a.from);
        for (std::size_t j = i + 1; j < std::size(kPhaseMoves); ++j)
        {
            const PhaseMove& b = kPhaseMoves[j];
            // Two moves with the same ends but different causes are both allowed; only a repeated
            // from, to and cause triple counts as written twice. Starting j after i checks each
            // pair once.
            EXPECT_FALSE(a.from == b.from && a.to == b.to && a.cause == b.cause)
                << gf_phaseText(a.from) << " -> " << gf_phaseText(a.to) << " (" << gf_causeText(a.cause)
                << ")";
        }
    }
}

// The situations of the log lines, the ground mode and the stages of the
// flare and the pushback, phase by phase.
struct PhaseCase
{
    Phase phase;
    Situation situation;
    bool onGround;
    // 1 to 4 for flare1 to flare4, and 0 in every other phase.
    std::uint8_t flareStage;
    // 2 while pushing back, 1 in the pushback turn and once pushed back, and 0 elsewhere.
    std::int32_t pushbackStage;
};

constexpr std::array kPhases{
    PhaseCase{Phase::birth, Situation::birth, false, 0, 0},
    PhaseCase{Phase::parked, Situation::parked, true, 0, 0},
    PhaseCase{Phase::pullOut, Situation::parked, true, 0, 0},
    PhaseCase{Phase::pushback, Situation::pushingBack, true, 0, 2},
    PhaseCase{Phase::pushbackTurn, Situation::pushingBack, true, 0, 1},
    PhaseCase{Phase::pushedBack, Situation::pushedBack, true, 0, 1},
    PhaseCase{Phase::taxi, Situation::taxi, true, 0, 0},
    PhaseCase{Phase::takeOffRoll, Situation::taxi, true, 0, 0},
    PhaseCase{Phase::rollOut, Situation::taxi, true, 0, 0},
    PhaseCase{Phase::touchAndGo, Situation::taxi, true, 0, 0},
    PhaseCase{Phase::intoStand, Situation::parking, true, 0, 0},
    PhaseCase{Phase::heldOnGround, Situation::flying, true, 0, 0},
    PhaseCase{Phase::rotation, Situation::takeOff, false, 0, 0},
    PhaseCase{Phase::climbOut, Situation::takeOff, false, 0, 0},
    PhaseCase{Phase::air, Situation::flying, false, 0, 0},
    PhaseCase{Phase::approach, Situation::flying, false, 0, 0},
    PhaseCase{Phase::flare1, Situation::flying, false, 1, 0},
    PhaseCase{Phase::flare2, Situation::flying, false, 2, 0},
    PhaseCase{Phase::flare3, Situation::flying, false, 3, 0},
    PhaseCase{Phase::flare4, Situation::flying, false, 4, 0},
    PhaseCase{Phase::liftOff, Situation::flying, false, 0, 0},
    PhaseCase{Phase::hover, Situation::flying, false, 0, 0},
    PhaseCase{Phase::verticalDescent, Situation::flying, false, 0, 0},
};
// A phase added to the enum without a row here stops the build.
static_assert(kPhases.size() == kPhaseCount);

TEST(PhaseTable, EachPhaseHasItsSituationGroundModeAndStages)
{
    for (const PhaseCase& c : kPhases)
    {
        // heldOnGround is the only row on the ground whose situation is flying, and pullOut is the
        // only moving phase that reports parked.
        EXPECT_EQ(gf_situationOf(c.phase), c.situation) << gf_phaseText(c.phase);
        EXPECT_EQ(gf_onGround(c.phase), c.onGround) << gf_phaseText(c.phase);
        EXPECT_EQ(gf_flareStage(c.phase), c.flareStage) << gf_phaseText(c.phase);
        EXPECT_EQ(gf_pushbackStage(c.phase), c.pushbackStage) << gf_phaseText(c.phase);
        // "?" is the text a phase without a name of its own would get, so each phase must have
        // one.
        EXPECT_NE(gf_phaseText(c.phase), "?");
    }
    EXPECT_EQ(gf_situationText(Situation::pushingBack), "pushing_back");
    EXPECT_EQ(gf_situationText(Situation::birth), "birth");
}

TEST_F(MotionTest, AMoveKeepsTheSituationItLeftAndTheMarksFollowThePhase)
{
    LiveAc ac = airliner();
    gf_movePhase(ac, Phase::approach, PhaseCause::landingBegins);
    EXPECT_TRUE(ac.landingMark());
    // previousSituation changes only when a move changes the situation. Going from air to approach
    // stays within flying, so the birth it held before is kept.
    EXPECT_EQ(ac.previousSituation, Situation::birth) << "air and approach are both flying";
    // The touchdown takes flying to taxi, so previousSituation becomes flying, and rollOut turns
    // on the ground mode and the touchdown mark.
    gf_movePhase(ac, Phase::rollOut, PhaseCause::touchdown);
    EXPECT_EQ(ac.situation(), Situation::taxi);
    EXPECT_EQ(ac.previousSituation, Situation::flying);
    EXPECT_TRUE(ac.groundMode());
    EXPECT_TRUE(ac.touchdownMark());
    // Roll-out and take-off roll are both taxi, so previousSituation stays flying. The marks
    // follow the new phase, so the touchdown mark goes and the take-off mark comes.
    gf_movePhase(ac, Phase::takeOffRoll, PhaseCause::touchAndGo);
    EXPECT_EQ(ac.previousSituation, Situation::flying) << "roll-out and take-off roll are both taxi";
    EXPECT_TRUE(ac.takeOffMark());
    EXPECT_FALSE(ac.touchdownMark());
    // Rotation is off the ground with situation takeOff, so the ground mode drops and the taxi
    // just left becomes previousSituation.
    gf_movePhase(ac, Phase::rotation, PhaseCause::rotates);
    EXPECT_FALSE(ac.groundMode());
    EXPECT_EQ(ac.previousSituation, Situation::taxi);
}

// A move the table does not hold is a fault of the program: the tests'
// builds stop on it; a build without assertions logs it and goes on.
TEST_F(MotionTest, AMoveTheTableDoesNotHoldIsRefused)
{
    LiveAc ac = airliner();
    // The phase is written directly, not moved, so the aircraft is parked without needing the
    // table to allow a path there.
    ac.phase = Phase::parked;
    // Proving first that the table lacks this move makes both branches below test only the
    // refusal.
    ASSERT_FALSE(gf_moveAllowed(Phase::parked, Phase::flare3, PhaseCause::flareStage));
#ifdef NDEBUG
    gf_movePhase(ac, Phase::flare3, PhaseCause::flareStage);
    // Without assertions, the refused move is still carried out.
    EXPECT_EQ(ac.phase, Phase::flare3);
#else
    // The message has to name both phases as their texts print, and flare3 prints as "flare 3".
    EXPECT_DEATH(gf_movePhase(ac, Phase::flare3, PhaseCause::flareStage),
                 "no phase move from parked to flare 3");
#endif
}

} // namespace
} // namespace ovr::test
