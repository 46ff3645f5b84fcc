#ifndef MARADUNE_ANONYMIZER_SECURE_RANDOM_H_
#define MARADUNE_ANONYMIZER_SECURE_RANDOM_H_

#include <cstddef>

namespace maradune::anonymizer {

// Fills `out[0, n)` with bytes from a source fit for keys and vectors.
// Answers false, with `out` unspecified, when the source fails.
using RandomSource = bool (*)(unsigned char* out, std::size_t n);

// The crypto library's generator, seeded by the operating system; safe to
// call from any thread.
bool secure_random_bytes(unsigned char* out, std::size_t n);

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_SECURE_RANDOM_H_
