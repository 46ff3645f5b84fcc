#ifndef MARADUNE_FUZZ_FUZZ_CHECK_H_
#define MARADUNE_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// Stops the run with a message when an invariant fails. Used instead of
// assert() so that the check stays on in every build type.
#define FUZZ_CHECK(condition)                                                  \
  do {                                                                         \
    if (!(condition)) {                                                        \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__,    \
                   #condition);                                                \
      std::abort();                                                            \
    }                                                                          \
  } while (0)

#endif  // MARADUNE_FUZZ_FUZZ_CHECK_H_
