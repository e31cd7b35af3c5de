// Small services over the live aircraft: removal of the farthest aircraft,
// removals in the user aircraft's way and the live-aircraft info file
// output/info/ObjectIdList.txt. Main-loop thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ovr
{

// Removes the active live aircraft farthest from the user beyond d (+0.1 NM);
// with d negative the farthest of all. True when none was removed.
bool gf_removeFarthestLiveAc(double distanceNm);
void gf_avoidCollisionUserAir();
void gf_avoidCollisionUserGnd();
// The lines of output/info/ObjectIdList.txt for the live aircraft now.
std::vector<std::string> gf_liveAcLines();
void lf_writeLiveAcFile();

} // namespace ovr
