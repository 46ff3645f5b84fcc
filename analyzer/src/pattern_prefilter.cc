#include "pattern_prefilter.h"

#include <algorithm>

#include "country_recognizers.h"
#include "general_recognizers.h"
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

}  // namespace

const PatternPrefilter& PatternPrefilter::built_in() {
  static const PatternPrefilter* prefilter = [] {
    std::vector<std::string_view> sources;
    for (const auto* table : {&general_recognizer_rows(), &country_recognizer_rows()}) {
      for (const RecognizerRow& row : *table) {
        for (const PatternRow& p : row.patterns) sources.push_back(p.regex);
      }
    }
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
  // The distinct characters that digit patterns are made of, and the
  // shortest match over each.
  struct Body {
    icu::UnicodeSet chars;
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
    if ((needs.required & kDigitBit) != 0) {
      icu::UnicodeSet body;
      add_body_chars(*tree, &body);
      auto same = std::find_if(bodies.begin(), bodies.end(),
                               [&](const Body& kept) { return kept.chars == body; });
      if (same == bodies.end()) same = bodies.insert(same, {body, needs.min_bytes});
      same->shortest = std::min(same->shortest, needs.min_bytes);
      made_of.emplace_back(&needs, static_cast<size_t>(same - bodies.begin()));
    }
  }
  for (size_t id = 0; id < bodies.size(); ++id) {
    chars_.push_back(
        std::make_unique<MatchChars>(bodies[id].chars, static_cast<int>(id), bodies[id].shortest));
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
