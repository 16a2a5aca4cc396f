// How often this process waited for the database server's answer: what a
// posting on the server costs beside the work itself (benchmarks, tests).
#pragma once

#include <cstdint>

namespace recman {

uint64_t ServerRoundTrips();

}  // namespace recman
