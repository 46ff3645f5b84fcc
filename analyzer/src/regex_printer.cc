#include "regex_printer.h"

#include <unicode/uniset.h>

#include <cstdint>
#include <cstdio>

#include "unicode_sets.h"

namespace maradune::analyzer {
namespace {

void append_code_point(UChar32 c, std::string* out) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\x{%X}", static_cast<unsigned>(c));
  out->append(buf);
}

void append_set(const icu::UnicodeSet& set, bool negated, std::string* out) {
  if (set.getRangeCount() == 0) {
    // An empty set: RE2 has no "[]", so spell out the full range instead.
    out->append(negated ? "[\\x{0}-\\x{10FFFF}]" : "[^\\x{0}-\\x{10FFFF}]");
    return;
  }
  out->append(negated ? "[^" : "[");
  for (int32_t i = 0; i < set.getRangeCount(); ++i) {
    UChar32 lo = set.getRangeStart(i);
    UChar32 hi = set.getRangeEnd(i);
    append_code_point(lo, out);
    if (hi != lo) {
      out->push_back('-');
      append_code_point(hi, out);
    }
  }
  out->push_back(']');
}

// The packaged RE2 holds a class of exactly one ASCII letter and its other
// case as a case-folded literal, and when it merges the alternatives of an
// alternation into one class it can lose that literal's other case
// ("x|[xX]" and "x|(?i:x)" do not match "X"). Inside an alternation such a
// class therefore gets one more member that valid UTF-8 text never holds (a
// lone surrogate), which keeps it a class.
constexpr UChar32 kNeverInText = 0xD800;

// Whether `set` is exactly an ASCII letter in both cases.
bool ascii_case_pair(const icu::UnicodeSet& set) {
  if (set.size() != 2) return false;
  const UChar32 upper = set.charAt(0);
  return upper >= 'A' && upper <= 'Z' && set.contains(upper + ('a' - 'A'));
}

// Classes with at most this many ranges of non-ASCII members (such as \s)
// print exactly even in a wide program: they stay short, and their matches
// need not fall back to the exact program.
constexpr int32_t kMaxExactRanges = 16;

// Whether `set` has more than kMaxExactRanges ranges outside ASCII.
bool many_non_ascii_ranges(const icu::UnicodeSet& set) {
  int32_t seen = 0;
  for (int32_t i = set.getRangeCount() - 1; i >= 0 && set.getRangeEnd(i) >= 0x80; --i) {
    if (++seen > kMaxExactRanges) return true;
  }
  return false;
}

// The characters each ASCII character is the same as under case folding,
// itself included.
const icu::UnicodeSet& ascii_fold_class(UChar32 c) {
  static const icu::UnicodeSet* classes = [] {
    auto* sets = new icu::UnicodeSet[0x80];
    for (UChar32 a = 0; a < 0x80; ++a) {
      sets[a] = as_folded(icu::UnicodeSet(a, a), Flags{.fold = true});
      sets[a].freeze();
    }
    return sets;
  }();
  return classes[c];
}

// The class of the ASCII characters `set` (negated or not) matches, folding
// under `fold`, and of every non-ASCII character, in RE2's syntax. Folding is
// resolved here and switched off for the class: folded, the non-ASCII
// Kelvin sign and long s would bring in k and s.
std::string wide_class(const icu::UnicodeSet& set, bool negated, bool fold) {
  icu::UnicodeSet members(0x80, kMaxCodePoint);
  for (UChar32 c = 0; c < 0x80; ++c) {
    const bool in = set.contains(c) || (fold && ascii_fold_class(c).containsSome(set));
    if (in != negated) members.add(c);
  }
  std::string out = "(?-i:";
  append_set(members, false, &out);
  out.push_back(')');
  return out;
}

// The word-character class and its complement as a guard prints them.
struct GuardClasses {
  std::string word;
  std::string non_word;
};

const GuardClasses& guard_classes(ClassWidth width) {
  static const GuardClasses* exact = new GuardClasses{"[" + word_class_members() + "]",
                                                      "[^" + word_class_members() + "]"};
  // Outside ASCII a wide guard accepts every character either way.
  static const GuardClasses* wide = new GuardClasses{wide_class(word_chars(), false, false),
                                                     wide_class(word_chars(), true, false)};
  return width == ClassWidth::kExact ? *exact : *wide;
}

// A guard's text with the placeholders [W] and [^W] replaced by the
// word-character class and its complement.
std::string expand_guard(const std::string& guard, ClassWidth width) {
  const GuardClasses& classes = guard_classes(width);
  std::string out;
  for (size_t i = 0; i < guard.size();) {
    if (guard.compare(i, 3, "[W]") == 0) {
      out.append(classes.word);
      i += 3;
    } else if (guard.compare(i, 4, "[^W]") == 0) {
      out.append(classes.non_word);
      i += 4;
    } else {
      out.push_back(guard[i++]);
    }
  }
  return out;
}

void print(const Node& node, ClassWidth width, std::string* out, bool in_alternation = false) {
  switch (node.kind) {
    case Kind::kEmpty:
      out->append("(?:)");
      break;
    case Kind::kLiteral: {
      icu::UnicodeSet padded(node.literal, node.literal);
      if (in_alternation && ascii_case_pair(as_folded(padded, node.flags))) {
        padded.add(kNeverInText);
        append_set(padded, false, out);
      } else {
        append_code_point(node.literal, out);
      }
      break;
    }
    case Kind::kClass:
      if (width == ClassWidth::kWide && many_non_ascii_ranges(node.set)) {
        out->append(wide_class(node.set, node.negated, node.flags.fold));
      } else if (in_alternation && !node.negated &&
                 ascii_case_pair(as_folded(node.set, node.flags))) {
        icu::UnicodeSet padded = node.set;
        padded.add(kNeverInText);
        append_set(padded, false, out);
      } else {
        append_set(node.set, node.negated, out);
      }
      break;
    case Kind::kDot:
      out->push_back('.');
      break;
    case Kind::kAssert:
      out->append(node.text);
      break;
    case Kind::kGuard:
      out->append(expand_guard(node.text, width));
      break;
    case Kind::kWordBoundary:
      // Rewritten away before printing.
      break;
    case Kind::kFlags:
      if (!node.text.empty()) out->append("(?" + node.text + ")");
      break;
    case Kind::kGroup:
      out->append(node.text.empty() ? "(?:" : "(?" + node.text + ":");
      print(*node.children[0], width, out, in_alternation);
      out->push_back(')');
      break;
    case Kind::kConcat:
      for (const auto& child : node.children) print(*child, width, out, in_alternation);
      break;
    case Kind::kAlternate:
      out->append("(?:");
      for (size_t i = 0; i < node.children.size(); ++i) {
        if (i > 0) out->push_back('|');
        print(*node.children[i], width, out, true);
      }
      out->push_back(')');
      break;
    case Kind::kRepeat: {
      out->append("(?:");
      print(*node.children[0], width, out, in_alternation);
      out->push_back(')');
      if (node.min == 0 && node.max == kUnbounded) {
        out->push_back('*');
      } else if (node.min == 1 && node.max == kUnbounded) {
        out->push_back('+');
      } else if (node.min == 0 && node.max == 1) {
        out->push_back('?');
      } else if (node.max == kUnbounded) {
        out->append("{" + std::to_string(node.min) + ",}");
      } else if (node.min == node.max) {
        out->append("{" + std::to_string(node.min) + "}");
      } else {
        out->append("{" + std::to_string(node.min) + "," + std::to_string(node.max) + "}");
      }
      if (!node.greedy) out->push_back('?');
      break;
    }
  }
}

}  // namespace

void print_re2(const Node& node, std::string* out, ClassWidth width) { print(node, width, out); }

const std::string& word_class_members() {
  static const std::string* members = [] {
    auto* s = new std::string;
    append_set(word_chars(), false, s);
    *s = s->substr(1, s->size() - 2);
    return s;
  }();
  return *members;
}

}  // namespace maradune::analyzer
