#ifndef MARADUNE_ANONYMIZER_SPLIT_MIX64_H_
#define MARADUNE_ANONYMIZER_SPLIT_MIX64_H_

#include <cstdint>

namespace maradune::anonymizer {

// The SplitMix64 generator: a 64-bit state advanced by a fixed odd constant
// and mixed into each output. Fully determined by its seed.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_;
};

}  // namespace maradune::anonymizer

#endif  // MARADUNE_ANONYMIZER_SPLIT_MIX64_H_
