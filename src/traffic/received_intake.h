// The main loop's intake of live replies. On every pass it collects what the
// Traffic Reader handed over, sorts a bounded share of it, and once a batch
// is sorted takes a share of the waiting records: two a pass, more while a
// reply's worth waits, so that a reply of a thousand aircraft is taken
// within about half a second, long before the next one comes; never more
// than a bounded number, so that neither a large reply nor a backlog that
// outlasts one can make a pass slow. The records of the aircraft in the
// simulator (being created or active: the ones the user sees) are taken
// before all others. A record still waiting when a newer one of its
// aircraft arrives is replaced by it (service/newest_records.h). Main-loop
// thread.
#pragma once

#include <cstddef>

namespace ovr
{

// One pass: collects a handed-over batch and takes this pass's records.
void gf_takeReceivedRecords();
// The live records handed over and not yet taken.
std::size_t gf_receivedWaiting();
// Room for a reply's records at session start, so that the first replies
// do not grow the lists inside a pass.
void gf_reserveReceivedWaiting();
// Forgets the waiting records (before a restart; the hand-over vector is
// emptied by the caller).
void gf_clearReceivedWaiting();

} // namespace ovr
