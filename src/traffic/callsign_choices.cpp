/*
 * Holds the callsigns offered for following a live aircraft and the hooks through which a change
 * reaches the window's controls. gf_setCallsignChoicesHook stores the hooks. gf_updateBlockedList
 * cuts the offer to one blank entry and disables the controls. gf_updateLiveCallsignList rebuilds
 * the offer from g_liveAircraft and selects its first callsign. Each hook is called only when it
 * is set.
 */
#include "traffic/callsign_choices.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/parameters.h"
#include "traffic/live_aircraft.h"

namespace ovr
{

std::atomic<std::uint32_t> g_followedObjectId{0};

namespace
{

CallsignChoiceHooks g_choiceHooks;

} // namespace

void gf_setCallsignChoicesHook(const CallsignChoiceHooks& hooks)
{
    g_choiceHooks = hooks;
}

void gf_updateBlockedList()
{
    if (g_choiceHooks.setFollowText != nullptr)
    {
        g_choiceHooks.setFollowText("");
    }
    *g_callsignChoices = {std::string()};
    // An empty value means no callsign is chosen, to match the single blank choice.
    CALLSIGN_2_OBJECTID.setValue("");
    if (g_choiceHooks.refreshCombo != nullptr)
    {
        g_choiceHooks.refreshCombo();
    }
    if (g_choiceHooks.enableCombo != nullptr)
    {
        g_choiceHooks.enableCombo(false);
    }
    if (g_choiceHooks.enableBlock != nullptr)
    {
        g_choiceHooks.enableBlock(false);
    }
}

bool gf_updateLiveCallsignList()
{
    std::vector<std::string> callsigns;
    for (const LiveAc& ac : g_liveAircraft)
    {
        if (ac.sim.simState == SimState::active && ac.situation() != Situation::parked)
        {
            callsigns.push_back(ac.callsign);
        }
    }
    // Sorting puts the alphabetically first callsign at the front, and that one becomes the chosen
    // value.
    std::ranges::sort(callsigns);
    const bool any = !callsigns.empty();
    CALLSIGN_2_OBJECTID.setValue(any ? callsigns.front() : std::string());
    *g_callsignChoices = std::move(callsigns);
    if (g_choiceHooks.refreshCombo != nullptr)
    {
        g_choiceHooks.refreshCombo();
    }
    if (g_choiceHooks.enableCombo != nullptr)
    {
        g_choiceHooks.enableCombo(any);
    }
    if (g_choiceHooks.enableBlock != nullptr)
    {
        // Block is enabled only with at least one callsign and the unblock control off. With three
        // callsigns and unblockEnabled returning true, enableBlock gets false.
        const bool unblockEnabled = g_choiceHooks.unblockEnabled != nullptr && g_choiceHooks.unblockEnabled();
        g_choiceHooks.enableBlock(any && !unblockEnabled);
    }
    return any;
}

void gf_clearLiveCallsignList()
{
    g_callsignChoices->clear();
}

} // namespace ovr
