// The play moments of a batch, for the tests.
#pragma once

#include "service/traffic_record.h"

#include <cstdint>
#include <vector>

namespace ovr::detail
{

// Sets every record's play moment from offset (seconds) and the clock value
// (hundredths of a second).
void stampPlayMoments(std::vector<TrafficRecord>& batch, std::int32_t offset, std::int64_t clock);

// The moment on the clock at which a data time of 0 is played, the least a
// batch has given: a batch whose median data time is staler is played that
// much sooner. A batch later by more than two minutes (a data clock set
// anew) starts it again.
class PlayClock
{
  public:
    // How much sooner (hundredths of a second) a batch whose own moment of
    // data time 0 is `atZero` is played; later where negative.
    std::int64_t sooner(std::int64_t atZero, bool buffered);
    void reset() { held_ = false; }

  private:
    std::int64_t least_ = 0;
    bool held_ = false;
    bool onBuffered_ = false;
};

} // namespace ovr::detail
