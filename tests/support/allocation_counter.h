#pragma once

#include <cstdint>

namespace segregation::bench {

// Calls of the global operator new (every form) since the program started, in all threads.
std::uint64_t AllocationCount();

}  // namespace segregation::bench
