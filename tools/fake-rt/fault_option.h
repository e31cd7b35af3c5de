// Scripted faults written down: as a JSON object in a scenario file's
// "faults" list, or as a short text on the fake-rt command line. Both name
// the same things:
//
//   path            auth, deauth, traffic, nearestmetar, weather (or the
//                   endpoint's path, "/v5/traffic"), or * for all of them
//   when            live, buffered or parked: only that kind of traffic
//                   request
//   status, message a refusal with this "status" (and "message")
//   http            the HTTP status line (200 when not given)
//   delay_ms        a stall before the reply is sent
//   trickle_ms      the body sent a few bytes at a time, this pause between
//   drop            the headers, then the connection closes
//   garbage         the JSON reply cut off in the middle
//   html            a proxy's "504 Gateway Timeout" page (HTTP 504 unless
//                   http says otherwise)
//   raw             this text as the body instead of any JSON ("" empty)
//   gzip            the body gzip-compressed whatever the request accepts
//   pad_mb          this many mebibytes of blanks after the body (with
//                   gzip: a gzip bomb)
//   endless         blanks after the body for ever
//   omit            reply members left out (a list; "status" for a reply
//                   without its status)
//   set             reply members put in over the endpoint's own (an object)
//   status_as_text  "status" sent as a text
//   times           requests it applies to (default 1; 0 or less: all;
//                   with for_s, all unless given)
//   retry_after     the Retry-After header: seconds, or an HTTP date
//   after_s         it applies only from this many seconds after it was
//                   added (a scenario's: after the service started)
//   for_s           it applies for this many seconds from its first use
//
// On the command line: PATH:KEY=VALUE,KEY=VALUE,FLAG, e.g.
// "traffic:when=live,status=500,times=3", "weather:html",
// "traffic:omit=status", "auth:delay_ms=8000",
// "traffic:when=live,pad_mb=4096,gzip,times=0",
// "traffic:when=live,status=500,after_s=60,for_s=8",
// "*:http=503,raw=,retry_after=5,for_s=60". omit takes names joined by
// '+'; set is not offered there.
#pragma once

#include "fake-rt/fault.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace ovr::fakert
{

// Throw std::runtime_error naming what is wrong.
PathFault faultFromJson(const nlohmann::json& j);
PathFault faultFromSpec(std::string_view spec);

} // namespace ovr::fakert
