// Time internals that the tests reach with fixed times.
#pragma once

#include <cstdint>

namespace ovr::detail
{

// Where gf_now reads the system's UTC seconds: tests that run a session in
// virtual time install their own; nullptr restores the system clock.
using UtcSource = std::int64_t (*)();
void setUtcSource(UtcSource source);

} // namespace ovr::detail
