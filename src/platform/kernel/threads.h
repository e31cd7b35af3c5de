// Thread identity: the id Windows gives every thread, which
// GetWindowThreadProcessId (platform/win/user32.h) names for a window's owner.
#pragma once

#include "platform/win/win_types.h"

// The calling thread's id: unique while the process runs, never 0.
DWORD GetCurrentThreadId();
