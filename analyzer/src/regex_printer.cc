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

// A guard's text with the placeholder W replaced by the word-character class.
std::string expand_guard(const std::string& guard) {
  std::string out;
  out.reserve(guard.size());
  for (size_t i = 0; i < guard.size(); ++i) {
    if (guard[i] == 'W' && i > 0 && (guard[i - 1] == '[' || guard[i - 1] == '^') &&
        i + 1 < guard.size() && guard[i + 1] == ']') {
      out.append(word_class_members());
    } else {
      out.push_back(guard[i]);
    }
  }
  return out;
}

void print(const Node& node, std::string* out, bool in_alternation = false) {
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
      if (in_alternation && !node.negated && ascii_case_pair(as_folded(node.set, node.flags))) {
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
      out->append(expand_guard(node.text));
      break;
    case Kind::kWordBoundary:
      // Rewritten away before printing.
      break;
    case Kind::kFlags:
      if (!node.text.empty()) out->append("(?" + node.text + ")");
      break;
    case Kind::kGroup:
      out->append(node.text.empty() ? "(?:" : "(?" + node.text + ":");
      print(*node.children[0], out, in_alternation);
      out->push_back(')');
      break;
    case Kind::kConcat:
      for (const auto& child : node.children) print(*child, out, in_alternation);
      break;
    case Kind::kAlternate:
      out->append("(?:");
      for (size_t i = 0; i < node.children.size(); ++i) {
        if (i > 0) out->push_back('|');
        print(*node.children[i], out, true);
      }
      out->push_back(')');
      break;
    case Kind::kRepeat: {
      out->append("(?:");
      print(*node.children[0], out, in_alternation);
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

void print_re2(const Node& node, std::string* out) { print(node, out); }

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
