/*
 * Implements "mask", which replaces a run of characters with copies of one masking character.
 * Characters are counted in UTF-8 characters, not bytes. The run starts at the beginning of the
 * text, or, when from_end is true, ends at its end. chars_to_mask bounds the run, and the whole
 * text is masked when it is absent.
 */
#include "mask_operator.h"

#include <algorithm>
#include <limits>

#include "maradune/base/utf8.h"

namespace maradune::anonymizer {

std::optional<std::int64_t> param_chars_to_mask(const ParamMap& params) {
  auto it = params.find("chars_to_mask");
  // Only an integer counts. A float, a non-number or an unsigned value above the int64 range reads
  // as absent, which the check lets through and apply treats as masking every character.
  if (it == params.end() || it->second.tag() != ParamValue::Tag::kNumber) return std::nullopt;
  const ParamValue& v = it->second;
  switch (v.number_kind()) {
    case ParamValue::NumberKind::kUnsigned:
      if (v.unsigned_value() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(v.unsigned_value());
    case ParamValue::NumberKind::kSigned:
      return v.signed_value();
    case ParamValue::NumberKind::kFloat:
      return std::nullopt;
  }
  return std::nullopt;
}

Result<void> check_mask_params(const ParamMap& params) {
  const auto masking_char = param_str(params, "masking_char");
  if (masking_char.has_value() && base::char_count(*masking_char) != 1) {
    return AnonymizeError("masking_char must be exactly one character");
  }
  const auto count = param_chars_to_mask(params);
  if (count.has_value() && *count < 0) return AnonymizeError("chars_to_mask must be non-negative");
  return {};
}

Result<std::string> apply_mask(std::string_view text, const ParamMap& params) {
  std::string_view mask_char = "*";
  const auto masking_char = param_str(params, "masking_char");
  if (masking_char.has_value() && !masking_char->empty()) {
    // apply does not rely on the check: a longer masking_char is cut to its first character, and
    // an empty one leaves "*".
    mask_char = masking_char->substr(0, base::char_length_at(*masking_char, 0));
  }
  const std::uint64_t n = base::char_count(text);
  const auto requested = param_chars_to_mask(params);
  // A negative count, compared as unsigned, exceeds every length.
  const std::uint64_t count =
      requested.has_value() ? std::min(n, static_cast<std::uint64_t>(*requested)) : n;
  auto from_end_it = params.find("from_end");
  const bool from_end = from_end_it != params.end() && from_end_it->second.as_bool() != nullptr &&
                        *from_end_it->second.as_bool();
  // With 5 characters and count 2, from_end masks indices 3 and 4; without it, indices 0 and 1.
  // count never exceeds n, so n - count cannot wrap.
  const std::uint64_t first_masked = from_end ? n - count : 0;
  const std::uint64_t end_masked = first_masked + count;

  std::string out;
  out.reserve(text.size() + count * mask_char.size());
  std::uint64_t index = 0;
  // index counts characters while pos walks bytes, so a multi-byte character is masked by one
  // masking character.
  for (std::size_t pos = 0; pos < text.size(); ++index) {
    const std::size_t len = base::char_length_at(text, pos);
    if (index >= first_masked && index < end_masked) {
      out.append(mask_char);
    } else {
      out.append(text.substr(pos, len));
    }
    pos += len;
  }
  return out;
}

}  // namespace maradune::anonymizer
