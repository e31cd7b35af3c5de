// Work on the main window's controls that the main loop asks for. A
// cross-thread call to a control waits until the window's thread has run
// it, and that thread may be painting: a main-loop pass stood still for up
// to 120 ms, and every aircraft with it. While the loop runs, such work is
// queued and the window's thread runs it on a private message, in the order
// it was asked; the values it shows are read when it runs or copied when it
// is asked. Any other thread, and the window's own, does the work at once.
#pragma once

#include <functional>

#include "platform/win/user32.h"

namespace ovr
{

// Runs the queued work of the main window.
inline constexpr UINT kWindowWorkMessage = WM_APP + 0x61;

void gf_windowWork(std::function<void()> work);
// Hands the work to the window's thread and returns at once, whatever the
// thread; false (nothing done) while there is no main window, or on the
// window's own thread, which is to do it itself.
bool gf_postWindowWork(std::function<void()> work);

// The window procedure: the window's thread (on WM_CREATE) and the queued
// work (on kWindowWorkMessage).
void gf_noteWindowThread();
void gf_runQueuedWindowWork();

// While one lives, the window work of this thread is queued: the main loop
// holds one.
class QueuedWindowWork
{
  public:
    QueuedWindowWork();
    ~QueuedWindowWork();
    QueuedWindowWork(const QueuedWindowWork&) = delete;
    QueuedWindowWork& operator=(const QueuedWindowWork&) = delete;

  private:
    bool before_;
};

} // namespace ovr
