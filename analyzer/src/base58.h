#ifndef MARADUNE_ANALYZER_BASE58_H_
#define MARADUNE_ANALYZER_BASE58_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace maradune::analyzer {

// The longest text base58_decode reads. The crypto-address pattern, the
// only source of its input, matches at most 40 characters, and decoding
// costs time quadratic in the length.
inline constexpr std::size_t kMaxBase58Length = 40;

// The Base58 (Bitcoin alphabet) decoding of `text`: one zero byte per
// leading "1", then the big-endian bytes of the number the remaining
// digits spell, without leading zero bytes. Nothing when a byte of `text`
// is not in the alphabet or `text` is longer than kMaxBase58Length.
std::optional<std::string> base58_decode(std::string_view text);

}  // namespace maradune::analyzer

#endif  // MARADUNE_ANALYZER_BASE58_H_
