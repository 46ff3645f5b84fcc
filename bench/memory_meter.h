#ifndef MARADUNE_BENCH_MEMORY_METER_H_
#define MARADUNE_BENCH_MEMORY_METER_H_

#include <cstddef>

namespace maradune::bench {

// The program replaces the global operator new and delete so that it can
// tell how much heap memory the engine holds. Memory that libraries take
// with malloc directly (ICU's, for instance) is not seen.

// Bytes currently allocated through operator new.
std::size_t live_bytes();

// The highest live_bytes() since the last reset_peak().
std::size_t peak_bytes();

// Starts a new peak from the current live_bytes().
void reset_peak();

}  // namespace maradune::bench

#endif  // MARADUNE_BENCH_MEMORY_METER_H_
