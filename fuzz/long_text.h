#ifndef MARADUNE_FUZZ_LONG_TEXT_H_
#define MARADUNE_FUZZ_LONG_TEXT_H_

// Long texts for the fuzz targets, made from a few bytes of an input: the
// input picks the shape (length, kinds of filler, where a fragment goes)
// and gives the fragment; a generator seeded from the input writes the
// rest. So a short input reaches what only long texts have: matches across
// a fixed offset deep in the text, digit stretches close enough to share a
// window, and more distinct phone candidates than the phone recognizer
// remembers decisions for.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace maradune::fuzz {

// The shortest long text, and the offset a fragment may be placed across,
// so that a match lies across a point fixed in advance.
inline constexpr std::size_t kLongBytes = 4096;
// The longest text made.
inline constexpr std::size_t kMaxLongText = 64 * 1024;

// Where the fragment goes.
enum class Placement : std::uint8_t {
  kStraddle,   // across kLongBytes, `straddle` of its bytes before it
  kPeriodic,   // every `period` bytes from the start
  kScattered,  // `copies` times at offsets the generator picks
  kEdges,      // at the start and at the end
};

// What a text is made of; any values are valid.
struct LongTextPlan {
  std::size_t length = 0;  // bytes of filler around the fragment's copies
  std::uint64_t seed = 0;
  // Relative weights of the filler's pieces: words, digit runs,
  // separators, multi-byte characters, distinct phone candidates, and
  // samples after gaps that grow by a byte each time (so that some pair of
  // them lies at every distance up to a few hundred bytes).
  std::array<std::uint8_t, 6> weights{};
  std::size_t sample = 0;  // a built-in PII sample put before the fragment; 0: none
  Placement placement = Placement::kEdges;
  std::size_t straddle = 0;
  std::size_t period = 0;
  std::size_t copies = 0;
};

// Reads a plan from `input`'s integers. One plan in eight is short (at most
// a few hundred bytes), the others run from kLongBytes to kMaxLongText.
LongTextPlan consume_long_text_plan(FuzzedDataProvider& input);

// The text `plan` describes, with `fragment` (any bytes) spliced in where
// its placement says, each copy preceded by the plan's sample and a space.
// The same plan and fragment always give the same text, of at most 1.5
// times kMaxLongText (the copies take at most half of it, unless one copy
// is longer). The filler alone is valid UTF-8.
std::string build_long_text(const LongTextPlan& plan, std::string_view fragment);

}  // namespace maradune::fuzz

#endif  // MARADUNE_FUZZ_LONG_TEXT_H_
