#include "pattern_prefilter.h"

#include <algorithm>

#include "country_recognizers.h"
#include "general_recognizers.h"
#include "phone_candidate.h"
#include "recognizer_table.h"
#include "regex_parser.h"
#include "regex_syntax.h"
#include "regex_tree.h"
#include "required_chars.h"

namespace maradune::analyzer {
namespace {

// The fewest characters a match of `node` spans (each takes a byte at
// least), held at SIZE_MAX / 2 at most: beyond any text's length, and
// safe to add to.
size_t fewest_chars(const Node& node) {
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return 1;
    case Kind::kGroup:
    case Kind::kConcat: {
      size_t sum = 0;
      for (const NodePtr& child : node.children) {
        sum = std::min<size_t>(sum + fewest_chars(*child), SIZE_MAX / 2);
      }
      return sum;
    }
    case Kind::kAlternate: {
      size_t fewest = SIZE_MAX / 2;
      for (const NodePtr& child : node.children) fewest = std::min(fewest, fewest_chars(*child));
      return fewest;
    }
    case Kind::kRepeat:
      return node.children.empty() || node.min <= 0
                 ? 0
                 : std::min<size_t>(static_cast<size_t>(node.min) * fewest_chars(*node.children[0]),
                                    SIZE_MAX / 2);
    default:  // empty, assertions, flags, guards: they look, or match nothing
      return 0;
  }
}

// Adds to *chars every character a match of `node` can hold in its body:
// what its items match, flags applied. Anchors, word tests and guards only
// look at characters, and add none.
void add_body_chars(const Node& node, icu::UnicodeSet* chars) {
  if (single_character(node)) {
    chars->addAll(matched_chars(node));
    return;
  }
  switch (node.kind) {
    case Kind::kGroup:
    case Kind::kConcat:
    case Kind::kAlternate:
    case Kind::kRepeat:
      for (const NodePtr& child : node.children) add_body_chars(*child, chars);
      return;
    default:  // empty, assertions, flags, guards
      return;
  }
}

// Matches this long at least are longer than nearly every word of prose, so
// that runs of their characters, with no required character in them, are
// rare there.
constexpr size_t kLongerThanWords = 12;

// Whether a search is confined to the runs of `body`, its matches' body
// characters: where finding the runs costs less than the regular
// expression's scan of the text they leave out. Runs that hold a digit
// are found by walks from the digits, at the cost of the text near them;
// others by a table scan of the whole text (a few instructions a byte
// against some fifteen for the scan it saves), which pays where the runs
// are rare in prose: where the body leaves out the space, which would join
// words into runs, and a match holds a character that prose seldom has
// ("@", ":") or is longer than its words.
bool runs_pay(uint32_t required, size_t min_bytes, const icu::UnicodeSet& body) {
  if ((required & kDigitBit) != 0) return true;
  if (body.contains(U' ')) return false;
  return required != 0 || min_bytes >= kLongerThanWords;
}

// The characters every match holds one of, when it is confined to runs
// with `required` (bits of required_chars()): null for a digit (found from
// the digit stretches), else "@" or ":", or none.
const icu::UnicodeSet* held_chars(uint32_t required) {
  static const icu::UnicodeSet kNone;
  if ((required & kDigitBit) != 0) return nullptr;
  for (size_t bit = 1; bit < required_chars().size(); ++bit) {
    if ((required & uint32_t{1} << bit) != 0) return &required_chars()[bit];
  }
  return &kNone;
}

}  // namespace

const PatternPrefilter& PatternPrefilter::built_in() {
  static const PatternPrefilter* prefilter = [] {
    std::vector<std::string_view> sources;
    for (const auto* table : {&general_recognizer_rows(), &country_recognizer_rows()}) {
      for (const RecognizerRow& row : *table) {
        for (const PatternRow& p : row.patterns) sources.push_back(p.regex);
      }
    }
    sources.push_back(kPhoneCandidatePattern);
    return new PatternPrefilter(sources);
  }();
  return *prefilter;
}

PatternPrefilter::PatternPrefilter(const std::vector<std::string_view>& patterns) {
  // What decides a search's windows, as SearchPlan::windows() reads it.
  struct WindowsKey {
    const MatchChars* chars;
    size_t min_bytes;
    bool operator==(const WindowsKey&) const = default;
  };
  // The distinct characters that confined patterns are made of, with what
  // their matches hold, and the shortest match over each.
  struct Body {
    icu::UnicodeSet chars;
    const icu::UnicodeSet* held;
    size_t shortest;
  };
  std::vector<Body> bodies;
  std::vector<std::pair<PatternNeeds*, size_t>> made_of;  // by index in bodies
  int shared = 0;
  for (std::string_view pattern : patterns) {
    auto [it, added] = needs_.try_emplace(std::string(pattern));
    if (!added) {
      if (it->second.shared < 0) it->second.shared = shared++;
      continue;
    }
    PatternNeeds& needs = it->second;
    for (size_t bit = 0; bit < required_chars().size(); ++bit) {
      if (pattern_requires(pattern, required_chars()[bit])) needs.required |= uint32_t{1} << bit;
    }
    std::string error;
    const NodePtr tree = parse_pattern(pattern, &error);
    if (tree == nullptr) continue;  // searched whole; Regex reports the error
    needs.min_bytes = fewest_chars(*tree);
    icu::UnicodeSet body;
    add_body_chars(*tree, &body);
    if (!runs_pay(needs.required, needs.min_bytes, body)) continue;
    const icu::UnicodeSet* held = held_chars(needs.required);
    auto same = std::find_if(bodies.begin(), bodies.end(), [&](const Body& kept) {
      return kept.chars == body && kept.held == held;
    });
    if (same == bodies.end()) same = bodies.insert(same, {body, held, needs.min_bytes});
    same->shortest = std::min(same->shortest, needs.min_bytes);
    made_of.emplace_back(&needs, static_cast<size_t>(same - bodies.begin()));
  }
  for (size_t id = 0; id < bodies.size(); ++id) {
    const Body& b = bodies[id];
    chars_.push_back(std::make_unique<MatchChars>(b.chars, static_cast<int>(id), b.shortest, b.held));
  }
  for (const auto& [needs, id] : made_of) needs->chars = chars_[id].get();
  std::vector<WindowsKey> window_keys;
  for (auto& [pattern, needs] : needs_) {
    if (needs.chars == nullptr) continue;
    const WindowsKey key{needs.chars, needs.min_bytes};
    auto same = std::find(window_keys.begin(), window_keys.end(), key);
    needs.windows_key = static_cast<int>(same - window_keys.begin());
    if (same == window_keys.end()) window_keys.push_back(key);
  }
}

PatternNeeds PatternPrefilter::needs(std::string_view pattern) const {
  auto it = needs_.find(std::string(pattern));
  return it == needs_.end() ? PatternNeeds() : it->second;
}

}  // namespace maradune::analyzer
