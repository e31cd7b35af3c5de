// The window's choice of a live aircraft to follow: the followed object,
// the callsigns offered for it and the hooks through which the window's
// controls (floors above) hear of a change. Main-loop thread only; the hooks
// queue their work for the UI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace ovr
{

// The object id of the followed aircraft (the window's choice), 0 for none.
extern std::atomic<std::uint32_t> g_followedObjectId;

// The followed aircraft is gone: nothing is offered until the list is
// rebuilt.
void gf_updateBlockedList();
// Offers the callsigns of the active live aircraft that are not parked;
// false when there is none.
bool gf_updateLiveCallsignList();
// Empties the callsign choices (closing down).
void gf_clearLiveCallsignList();

// Where the callsign choices go when they change: the window's combo box and
// buttons, which are floors above; the program sets it at start. Unset, only
// the choices change.
struct CallsignChoiceHooks
{
    void (*refreshCombo)() = nullptr;
    void (*enableCombo)(bool) = nullptr;
    void (*enableBlock)(bool) = nullptr;
    bool (*unblockEnabled)() = nullptr;
    void (*setFollowText)(const std::string&) = nullptr;
};
void gf_setCallsignChoicesHook(const CallsignChoiceHooks& hooks);

} // namespace ovr
