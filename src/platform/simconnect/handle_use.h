// One call at a time on a connection. The SimConnect library promises
// nothing about a handle used by two threads at once, so the stand-in
// refuses it loudly: a call that begins while another thread is inside a
// call on the same handle writes what overlapped to stderr and to the trace
// and ends the process. A call made from the dispatch procedure runs on the
// dispatching thread and is no overlap.
#pragma once

#include "platform/win/win_types.h"

namespace ovr::sim::detail
{

class HandleUse
{
  public:
    HandleUse(HANDLE h, const char* fn);
    ~HandleUse();
    HandleUse(const HandleUse&) = delete;
    HandleUse& operator=(const HandleUse&) = delete;

  private:
    HANDLE h_;
};

} // namespace ovr::sim::detail
