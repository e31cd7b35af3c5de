// The program's message boxes (caption "Vora"). A box must never keep the
// program from closing: a box waits in a loop of its own for the user's OK,
// and a box of the start-up thread held that thread there, so that a close
// of the window, which that thread carries out, waited for the OK too. So
// every box is shown by the window's thread, whose box loop goes on handling
// the window's messages, and the quit at the end of the closing down ends
// the box; a thread that asks for one waits for the answer only until a stop
// or the user's close is requested.
#pragma once

#include <string>

#include "platform/shell/message_box.h"

namespace ovr
{

// MessageBoxW's answer; 0 when the program began to stop before it came.
int gf_messageBox(const std::string& text, UINT type);

} // namespace ovr
