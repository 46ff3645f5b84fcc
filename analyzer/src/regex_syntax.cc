#include "regex_syntax.h"

#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "unicode_sets.h"

namespace maradune::analyzer {
namespace {

constexpr UChar32 kMaxCodePoint = 0x10FFFF;
constexpr int kUnbounded = -1;
constexpr int kMaxRepeat = 1000;

// Flags in effect at a point of the pattern.
struct Flags {
  bool fold = false;       // i
  bool dot_all = false;    // s
  bool swap_greed = false;  // U: a bare repetition is lazy, one with "?" greedy
};

enum class Kind {
  kEmpty,
  kLiteral,
  kClass,
  kDot,
  kAssert,        // ^ $ \A \z, printed as `text`
  kWordBoundary,  // \b, only valid at the pattern's edges
  kFlags,         // (?flags), printed as `text`
  kGroup,         // (...) or (?flags:...); `text` holds the flags, if any
  kConcat,
  kAlternate,
  kRepeat,
  kGuard,  // a boundary guard built by the translation, printed as `text`
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  Kind kind = Kind::kEmpty;
  UChar32 literal = 0;
  icu::UnicodeSet set;  // kClass: the members before negation
  bool negated = false;
  Flags flags;
  std::string text;
  std::vector<NodePtr> children;
  int min = 0;
  int max = 0;
  bool greedy = true;
};

// The shared sets are frozen, and a plain copy of a frozen set is frozen
// too (and silently ignores changes): copies made here must be thawed.
icu::UnicodeSet thawed(const icu::UnicodeSet& set) {
  icu::UnicodeSet copy;
  copy.addAll(set);
  return copy;
}

NodePtr make(Kind kind) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  return node;
}

NodePtr clone(const Node& node) {
  auto copy = std::make_unique<Node>();
  copy->kind = node.kind;
  copy->literal = node.literal;
  copy->set = node.set;
  copy->negated = node.negated;
  copy->flags = node.flags;
  copy->text = node.text;
  copy->min = node.min;
  copy->max = node.max;
  copy->greedy = node.greedy;
  for (const auto& child : node.children) copy->children.push_back(clone(*child));
  return copy;
}

NodePtr make_class(icu::UnicodeSet set, bool negated, Flags flags) {
  NodePtr node = make(Kind::kClass);
  node->set = std::move(set);
  node->negated = negated;
  node->flags = flags;
  return node;
}

NodePtr make_concat(std::vector<NodePtr> children) {
  if (children.size() == 1) return std::move(children[0]);
  NodePtr node = make(Kind::kConcat);
  node->children = std::move(children);
  return node;
}

NodePtr make_alternate(std::vector<NodePtr> children) {
  if (children.size() == 1) return std::move(children[0]);
  NodePtr node = make(Kind::kAlternate);
  node->children = std::move(children);
  return node;
}

NodePtr make_guard(const char* text) {
  NodePtr node = make(Kind::kGuard);
  node->text = text;
  return node;
}

// ---------------------------------------------------------------------------
// Parsing

class Parser {
 public:
  explicit Parser(std::string_view pattern) : p_(pattern) {}

  NodePtr parse(std::string* error) {
    Flags flags;
    NodePtr node = parse_alternation(flags, /*depth=*/0);
    if (node && pos_ < p_.size()) fail("unopened group");
    if (!error_.empty()) {
      *error = error_;
      return nullptr;
    }
    return node;
  }

 private:
  bool at_end() const { return pos_ >= p_.size(); }
  char peek() const { return p_[pos_]; }
  bool lookahead(std::string_view s) const { return p_.substr(pos_, s.size()) == s; }

  std::nullptr_t fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return nullptr;
  }

  // Decodes the pattern's next code point.
  std::optional<UChar32> next_code_point() {
    if (at_end()) return std::nullopt;
    size_t i = pos_;
    UChar32 c;
    U8_NEXT(p_.data(), i, p_.size(), c);
    if (c < 0) {
      fail("pattern is not valid UTF-8");
      return std::nullopt;
    }
    pos_ = i;
    return c;
  }

  // `flags` is updated in place by (?flags) items, which act until the end
  // of the enclosing group, as in the pattern language.
  NodePtr parse_alternation(Flags& flags, int depth) {
    if (depth > 200) return fail("pattern nests too deeply");
    std::vector<NodePtr> branches;
    while (true) {
      NodePtr branch = parse_concat(flags, depth);
      if (!branch) return nullptr;
      branches.push_back(std::move(branch));
      if (at_end() || peek() != '|') break;
      ++pos_;
    }
    return make_alternate(std::move(branches));
  }

  NodePtr parse_concat(Flags& flags, int depth) {
    std::vector<NodePtr> items;
    while (!at_end() && peek() != '|' && peek() != ')') {
      NodePtr atom = parse_atom(flags, depth);
      if (!atom) return nullptr;
      atom = parse_repetitions(std::move(atom), flags);
      if (!atom) return nullptr;
      items.push_back(std::move(atom));
    }
    if (items.empty()) return make(Kind::kEmpty);
    return make_concat(std::move(items));
  }

  NodePtr parse_repetitions(NodePtr atom, const Flags& flags) {
    while (!at_end()) {
      int min, max;
      char c = peek();
      if (c == '*') {
        min = 0, max = kUnbounded, ++pos_;
      } else if (c == '+') {
        min = 1, max = kUnbounded, ++pos_;
      } else if (c == '?') {
        min = 0, max = 1, ++pos_;
      } else if (c == '{') {
        ++pos_;
        if (!parse_counts(&min, &max)) return nullptr;
      } else {
        break;
      }
      if (atom->kind == Kind::kFlags || atom->kind == Kind::kWordBoundary ||
          atom->kind == Kind::kAssert) {
        return fail("repetition operator missing expression");
      }
      NodePtr repeat = make(Kind::kRepeat);
      repeat->min = min;
      repeat->max = max;
      // Greediness is settled here, so the printed pattern never carries U.
      repeat->greedy = !flags.swap_greed;
      if (!at_end() && peek() == '?') {
        repeat->greedy = !repeat->greedy;
        ++pos_;
      }
      repeat->children.push_back(std::move(atom));
      atom = std::move(repeat);
    }
    return atom;
  }

  bool read_decimal(int* value) {
    size_t start = pos_;
    long long v = 0;
    while (!at_end() && peek() >= '0' && peek() <= '9') {
      v = v * 10 + (peek() - '0');
      if (v > kMaxRepeat) {
        fail("repetition count too large");
        return false;
      }
      ++pos_;
    }
    *value = static_cast<int>(v);
    return pos_ > start;
  }

  bool parse_counts(int* min, int* max) {
    if (!read_decimal(min)) {
      fail("repetition quantifier expects a valid decimal");
      return false;
    }
    *max = *min;
    if (!at_end() && peek() == ',') {
      ++pos_;
      *max = kUnbounded;
      if (!at_end() && peek() != '}' && !read_decimal(max)) {
        fail("repetition quantifier expects a valid decimal");
        return false;
      }
    }
    if (at_end() || peek() != '}') {
      fail("unclosed counted repetition");
      return false;
    }
    ++pos_;
    if (*max != kUnbounded && *max < *min) {
      fail("invalid repetition count range");
      return false;
    }
    return true;
  }

  NodePtr parse_atom(Flags& flags, int depth) {
    char c = peek();
    switch (c) {
      case '(':
        ++pos_;
        return parse_group(flags, depth);
      case '[': {
        ++pos_;
        icu::UnicodeSet set;
        bool negated = false;
        if (!parse_class_body(flags, &set, &negated, depth)) return nullptr;
        return make_class(std::move(set), negated, flags);
      }
      case '.': {
        ++pos_;
        NodePtr dot = make(Kind::kDot);
        dot->flags = flags;
        return dot;
      }
      case '^':
      case '$': {
        ++pos_;
        NodePtr anchor = make(Kind::kAssert);
        anchor->text = std::string(1, c);
        return anchor;
      }
      case '\\':
        ++pos_;
        return parse_escape(flags);
      case '*':
      case '+':
      case '?':
      case '{':
        return fail("repetition operator missing expression");
      default: {
        std::optional<UChar32> cp = next_code_point();
        if (!cp) return nullptr;
        NodePtr literal = make(Kind::kLiteral);
        literal->literal = *cp;
        literal->flags = flags;
        return literal;
      }
    }
  }

  // After "(".
  NodePtr parse_group(Flags& outer, int depth) {
    Flags inner = outer;
    std::string flag_text;
    if (lookahead("?")) {
      ++pos_;
      if (lookahead(":")) {
        ++pos_;
      } else if (lookahead("P<") || lookahead("<")) {
        pos_ += lookahead("P<") ? 2 : 1;
        size_t close = p_.find('>', pos_);
        if (close == std::string_view::npos || close == pos_) return fail("invalid capture group name");
        for (size_t i = pos_; i < close; ++i) {
          char n = p_[i];
          bool ok = n == '_' || (n >= '0' && n <= '9') || (n >= 'a' && n <= 'z') ||
                    (n >= 'A' && n <= 'Z') || n == '.' || n == '[' || n == ']';
          if (!ok) return fail("invalid capture group name");
        }
        pos_ = close + 1;
      } else {
        // (?flags) or (?flags:...)
        bool negate = false;
        Flags updated = outer;
        while (!at_end() && peek() != ')' && peek() != ':') {
          char f = peek();
          bool on = !negate;
          switch (f) {
            case '-':
              if (negate) return fail("repeated negation in flags");
              negate = true;
              break;
            case 'i':
              updated.fold = on;
              break;
            case 's':
              updated.dot_all = on;
              break;
            case 'm':
              break;
            case 'U':
              updated.swap_greed = on;
              break;
            case 'u':
              if (!on) return fail("Unicode-unaware mode (?-u) is not supported");
              break;
            default:
              return fail(std::string("unsupported flag '") + f + "'");
          }
          flag_text.push_back(f);
          ++pos_;
        }
        if (at_end()) return fail("unclosed group");
        // RE2 knows no 'u' flag; Unicode mode is always on there. 'U' has
        // been folded into each repetition's greediness.
        std::string printable;
        for (char f : flag_text) {
          if (f != 'u' && f != 'U') printable.push_back(f);
        }
        if (!printable.empty() && printable.back() == '-') printable.pop_back();
        if (peek() == ')') {
          ++pos_;
          outer = updated;
          NodePtr node = make(Kind::kFlags);
          node->text = printable;
          return node;
        }
        ++pos_;  // ':'
        inner = updated;
        flag_text = printable;
      }
    }
    NodePtr body = parse_alternation(inner, depth + 1);
    if (!body) return nullptr;
    if (at_end() || peek() != ')') return fail("unclosed group");
    ++pos_;
    NodePtr group = make(Kind::kGroup);
    group->text = flag_text;
    group->children.push_back(std::move(body));
    return group;
  }

  // Reads a hexadecimal escape after \x, \u or \U.
  std::optional<UChar32> parse_hex(int fixed_digits) {
    // Eight hex digits fill 32 bits, so the value is read unsigned and only
    // narrowed once it is known to be a scalar value.
    std::uint32_t value = 0;
    if (lookahead("{")) {
      ++pos_;
      int digits = 0;
      while (!at_end() && peek() != '}') {
        int d = hex_value(peek());
        if (d < 0 || ++digits > 8) {
          fail("invalid hexadecimal escape");
          return std::nullopt;
        }
        value = value * 16 + d;
        ++pos_;
      }
      if (at_end() || digits == 0) {
        fail("invalid hexadecimal escape");
        return std::nullopt;
      }
      ++pos_;
    } else {
      for (int i = 0; i < fixed_digits; ++i) {
        int d = at_end() ? -1 : hex_value(peek());
        if (d < 0) {
          fail("invalid hexadecimal escape");
          return std::nullopt;
        }
        value = value * 16 + d;
        ++pos_;
      }
    }
    if (value > static_cast<std::uint32_t>(kMaxCodePoint) || (value >= 0xD800 && value <= 0xDFFF)) {
      fail("hexadecimal escape is not a Unicode scalar value");
      return std::nullopt;
    }
    return static_cast<UChar32>(value);
  }

  static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A Unicode property class after \p or \P: \pL or \p{Name}.
  bool parse_property(bool negated, icu::UnicodeSet* out) {
    std::string name;
    if (lookahead("{")) {
      size_t close = p_.find('}', pos_);
      if (close == std::string_view::npos) {
        fail("unclosed Unicode class");
        return false;
      }
      name = std::string(p_.substr(pos_ + 1, close - pos_ - 1));
      pos_ = close + 1;
    } else if (!at_end()) {
      name = std::string(1, peek());
      ++pos_;
    }
    if (!name.empty() && name[0] == '^') {
      negated = !negated;
      name.erase(0, 1);
    }
    for (char c : name) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '_' || c == '=' || c == ':' || c == ' ' || c == '-' || c == '&';
      if (!ok) {
        fail("invalid Unicode class name");
        return false;
      }
    }
    if (name.empty()) {
      fail("invalid Unicode class name");
      return false;
    }
    std::string icu_pattern = "[\\p{" + name + "}]";
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString::fromUTF8(icu_pattern), status);
    if (U_FAILURE(status)) {
      fail("unknown Unicode class \\p{" + name + "}");
      return false;
    }
    if (negated) set.complement();
    set.removeAllStrings();
    *out = std::move(set);
    return true;
  }

  // The escapes that stand for a set: \d \D \s \S \w \W \p \P. Returns true
  // and fills *set when the escape letter `c` is one of them.
  bool perl_class(char c, icu::UnicodeSet* set, bool* ok) {
    *ok = true;
    switch (c) {
      case 'd':
      case 'D':
        *set = thawed(digit_chars());
        break;
      case 's':
      case 'S':
        *set = thawed(space_chars());
        break;
      case 'w':
      case 'W':
        *set = thawed(word_chars());
        break;
      case 'p':
      case 'P':
        *ok = parse_property(c == 'P', set);
        return true;
      default:
        return false;
    }
    if (c == 'D' || c == 'S' || c == 'W') set->complement();
    return true;
  }

  // A literal escape: \n \t \x41 \. and so on.
  std::optional<UChar32> literal_escape(char c) {
    switch (c) {
      case 'n':
        return U'\n';
      case 't':
        return U'\t';
      case 'r':
        return U'\r';
      case 'f':
        return U'\f';
      case 'v':
        return U'\v';
      case 'a':
        return U'\a';
      case 'x':
        return parse_hex(2);
      case 'u':
        return parse_hex(4);
      case 'U':
        return parse_hex(8);
      default:
        break;
    }
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80 && !std::isalnum(u) && !std::isspace(u) && c != '<' && c != '>') {
      return static_cast<UChar32>(u);
    }
    fail(std::string("unrecognized escape sequence \\") + c);
    return std::nullopt;
  }

  // After a backslash outside a class.
  NodePtr parse_escape(const Flags& flags) {
    if (at_end()) return fail("incomplete escape sequence");
    char c = peek();
    ++pos_;
    if (c == 'b') {
      if (lookahead("{")) return fail("\\b{...} assertions are not supported");
      return make(Kind::kWordBoundary);
    }
    if (c == 'B') return fail("\\B is not supported");
    if (c == 'A' || c == 'z') {
      NodePtr anchor = make(Kind::kAssert);
      anchor->text = std::string("\\") + c;
      return anchor;
    }
    icu::UnicodeSet set;
    bool ok;
    if (perl_class(c, &set, &ok)) {
      if (!ok) return nullptr;
      return make_class(std::move(set), false, flags);
    }
    std::optional<UChar32> cp = literal_escape(c);
    if (!cp) return nullptr;
    NodePtr literal = make(Kind::kLiteral);
    literal->literal = *cp;
    literal->flags = flags;
    return literal;
  }

  // One character of a class item: a literal or a literal escape.
  std::optional<UChar32> class_char() {
    if (at_end()) {
      fail("unclosed character class");
      return std::nullopt;
    }
    if (peek() == '\\') {
      ++pos_;
      if (at_end()) {
        fail("incomplete escape sequence");
        return std::nullopt;
      }
      char c = peek();
      ++pos_;
      return literal_escape(c);
    }
    return next_code_point();
  }

  bool posix_class(std::string_view name, icu::UnicodeSet* set) {
    static constexpr struct {
      const char* name;
      const char16_t* pattern;
    } kPosix[] = {
        {"alnum", u"[0-9A-Za-z]"},
        {"alpha", u"[A-Za-z]"},
        {"ascii", u"[\\u0000-\\u007F]"},
        {"blank", u"[\\t\\ ]"},
        {"cntrl", u"[\\u0000-\\u001F\\u007F]"},
        {"digit", u"[0-9]"},
        {"graph", u"[!-~]"},
        {"lower", u"[a-z]"},
        {"print", u"[\\ -~]"},
        {"punct", u"[!-/\\:-@\\[-`\\{-~]"},
        {"space", u"[\\t\\n\\u000B\\f\\r\\ ]"},
        {"upper", u"[A-Z]"},
        {"word", u"[0-9A-Za-z_]"},
        {"xdigit", u"[0-9A-Fa-f]"},
    };
    for (const auto& entry : kPosix) {
      if (name == entry.name) {
        UErrorCode status = U_ZERO_ERROR;
        *set = icu::UnicodeSet(icu::UnicodeString(entry.pattern), status);
        return U_SUCCESS(status);
      }
    }
    return false;
  }

  // After "[": the members of the class, up to and including "]".
  bool parse_class_body(const Flags& flags, icu::UnicodeSet* out, bool* negated, int depth) {
    if (depth > 200) {
      fail("pattern nests too deeply");
      return false;
    }
    *negated = false;
    if (lookahead("^")) {
      *negated = true;
      ++pos_;
    }
    icu::UnicodeSet result;
    icu::UnicodeSet current;
    char pending_op = 0;  // '&', '-' or '~' for && -- ~~
    bool first = true;
    auto apply = [&]() {
      switch (pending_op) {
        case 0:
          result = current;
          break;
        case '&':
          result.retainAll(current);
          break;
        case '-':
          result.removeAll(current);
          break;
        case '~': {
          icu::UnicodeSet both = result;
          both.retainAll(current);
          result.addAll(current);
          result.removeAll(both);
          break;
        }
      }
      current.clear();
    };
    while (true) {
      if (at_end()) {
        fail("unclosed character class");
        return false;
      }
      char c = peek();
      if (c == ']' && !first) {
        ++pos_;
        break;
      }
      first = false;
      if (lookahead("&&") || lookahead("--") || lookahead("~~")) {
        apply();
        pending_op = c;
        pos_ += 2;
        continue;
      }
      if (lookahead("[:")) {
        size_t close = p_.find(":]", pos_ + 2);
        if (close != std::string_view::npos) {
          std::string_view name = p_.substr(pos_ + 2, close - pos_ - 2);
          bool neg = !name.empty() && name[0] == '^';
          if (neg) name.remove_prefix(1);
          icu::UnicodeSet posix;
          if (posix_class(name, &posix)) {
            if (neg) posix.complement();
            current.addAll(posix);
            pos_ = close + 2;
            continue;
          }
        }
      }
      if (c == '[') {
        ++pos_;
        icu::UnicodeSet nested;
        bool nested_negated;
        if (!parse_class_body(flags, &nested, &nested_negated, depth + 1)) return false;
        if (nested_negated) nested.complement();
        current.addAll(nested);
        continue;
      }
      if (c == '\\' && pos_ + 1 < p_.size()) {
        icu::UnicodeSet perl;
        bool ok;
        size_t save = pos_;
        pos_ += 2;
        if (perl_class(p_[save + 1], &perl, &ok)) {
          if (!ok) return false;
          current.addAll(perl);
          continue;
        }
        pos_ = save;
      }
      std::optional<UChar32> lo = class_char();
      if (!lo) return false;
      if (lookahead("-") && pos_ + 1 < p_.size() && p_[pos_ + 1] != ']' && !lookahead("--")) {
        ++pos_;
        std::optional<UChar32> hi = class_char();
        if (!hi) return false;
        if (*hi < *lo) {
          fail("invalid character class range");
          return false;
        }
        current.add(*lo, *hi);
      } else {
        current.add(*lo);
      }
    }
    apply();
    *out = std::move(result);
    return true;
  }

  std::string_view p_;
  size_t pos_ = 0;
  std::string error_;
};

// ---------------------------------------------------------------------------
// Printing in RE2 syntax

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

// `set` as RE2 sees it under the node's flags: closed over case when folded.
icu::UnicodeSet as_folded(icu::UnicodeSet set, const Flags& flags) {
  if (flags.fold) {
    set.closeOver(USET_CASE_INSENSITIVE);
    set.removeAllStrings();
  }
  return set;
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
    case Kind::kGuard:
      out->append(node.text);
      break;
    case Kind::kWordBoundary:
      // Rejected before printing.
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

// ---------------------------------------------------------------------------
// Word-boundary rewriting

enum class Side { kWord, kNonWord };

bool single_character(const Node& node) {
  return node.kind == Kind::kLiteral || node.kind == Kind::kClass || node.kind == Kind::kDot;
}

// The repetition `repeat` (C{n,m}) with `by` fewer iterations:
// C{max(n-by,0),m-by}, or null when no iteration is left.
NodePtr fewer(const Node& repeat, int by) {
  if (repeat.max != kUnbounded && repeat.max <= by) return nullptr;
  NodePtr rest = clone(repeat);
  rest->min = std::max(repeat.min - by, 0);
  if (rest->max != kUnbounded) rest->max -= by;
  return rest;
}

// The characters `node` (a kClass or kDot) can match, close enough to tell
// word from non-word characters: case folding never moves a character
// across that line.
icu::UnicodeSet effective_set(const Node& node) {
  icu::UnicodeSet set;
  if (node.kind == Kind::kDot) {
    set.add(0, kMaxCodePoint);
    if (!node.flags.dot_all) set.remove(U'\n');
    return set;
  }
  set = as_folded(node.set, node.flags);
  if (node.negated) set.complement();
  return set;
}

EdgeKind kind_of_set(const icu::UnicodeSet& set) {
  icu::UnicodeSet word = set;
  word.retainAll(word_chars());
  bool has_word = !word.isEmpty();
  icu::UnicodeSet other = set;
  other.removeAll(word_chars());
  bool has_other = !other.isEmpty();
  if (has_word && has_other) return EdgeKind::kMixed;
  return has_word ? EdgeKind::kWord : EdgeKind::kNonWord;
}

EdgeKind merge(EdgeKind a, EdgeKind b) {
  if (a == EdgeKind::kNone) return b;
  if (b == EdgeKind::kNone) return a;
  return a == b ? a : EdgeKind::kMixed;
}

bool zero_width(const Node& node) { return node.kind == Kind::kFlags; }

// The index of the first (or last) child of a concatenation that consumes
// text; flag items are skipped.
int edge_child(const Node& concat, bool leading) {
  int n = static_cast<int>(concat.children.size());
  for (int k = 0; k < n; ++k) {
    int i = leading ? k : n - 1 - k;
    if (!zero_width(*concat.children[i])) return i;
  }
  return -1;
}

// Whether `node` can match the empty string.
bool nullable(const Node& node) {
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return false;
    case Kind::kGroup:
      return nullable(*node.children[0]);
    case Kind::kConcat:
      for (const auto& child : node.children) {
        if (!nullable(*child)) return false;
      }
      return true;
    case Kind::kAlternate:
      for (const auto& child : node.children) {
        if (nullable(*child)) return true;
      }
      return false;
    case Kind::kRepeat:
      return node.min == 0 || nullable(*node.children[0]);
    default:
      return true;
  }
}

// Which side the first (or last) character of the non-empty matches of
// `node` lies on: kNone when it matches no character. Returns false for an
// assertion on that edge, whose interplay with the boundary a guard cannot
// reproduce.
bool edge_kind(const Node& node, bool leading, EdgeKind* out) {
  switch (node.kind) {
    case Kind::kLiteral:
      *out = is_word_char(node.literal) ? EdgeKind::kWord : EdgeKind::kNonWord;
      return true;
    case Kind::kClass:
    case Kind::kDot: {
      icu::UnicodeSet set = effective_set(node);
      *out = set.isEmpty() ? EdgeKind::kNone : kind_of_set(set);
      return true;
    }
    case Kind::kGroup:
      return edge_kind(*node.children[0], leading, out);
    case Kind::kConcat: {
      // Items that can be empty let the next item's characters reach the edge.
      EdgeKind merged = EdgeKind::kNone;
      const int n = static_cast<int>(node.children.size());
      for (int k = 0; k < n; ++k) {
        const Node& child = *node.children[leading ? k : n - 1 - k];
        EdgeKind kind;
        if (!edge_kind(child, leading, &kind)) return false;
        merged = merge(merged, kind);
        if (!nullable(child)) break;
      }
      *out = merged;
      return true;
    }
    case Kind::kAlternate: {
      EdgeKind merged = EdgeKind::kNone;
      for (const auto& child : node.children) {
        EdgeKind kind;
        if (!edge_kind(*child, leading, &kind)) return false;
        merged = merge(merged, kind);
      }
      *out = merged;
      return true;
    }
    case Kind::kRepeat:
      if (node.max == 0) {
        *out = EdgeKind::kNone;
        return true;
      }
      return edge_kind(*node.children[0], leading, out);
    case Kind::kEmpty:
    case Kind::kFlags:
      *out = EdgeKind::kNone;
      return true;
    default:
      return false;
  }
}

// Whether the edge of `node` is a path of items that each match at least
// one character, which is what splitting an item by side needs.
bool splittable_edge(const Node& node, bool leading) {
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return true;
    case Kind::kGroup:
      return splittable_edge(*node.children[0], leading);
    case Kind::kConcat: {
      int i = edge_child(node, leading);
      return i >= 0 && !nullable(*node.children[i]) && splittable_edge(*node.children[i], leading);
    }
    case Kind::kAlternate:
      for (const auto& child : node.children) {
        if (!splittable_edge(*child, leading)) return false;
      }
      return true;
    case Kind::kRepeat:
      return node.min >= 1 && splittable_edge(*node.children[0], leading) &&
             (leading || single_character(*node.children[0]));
    default:
      return false;
  }
}

// A copy of the group `node` around `inner`; null when `inner` is null.
NodePtr regroup(const Node& node, NodePtr inner) {
  if (!inner) return nullptr;
  NodePtr group = make(Kind::kGroup);
  group->text = node.text;
  group->children.push_back(std::move(inner));
  return group;
}

// A copy of the concatenation `node` with child `i` replaced by `child`;
// null when `child` is null.
NodePtr with_child(const Node& node, int i, NodePtr child) {
  if (!child) return nullptr;
  NodePtr concat = clone(node);
  concat->children[static_cast<size_t>(i)] = std::move(child);
  return concat;
}

// The part of a class or dot on one side of the word/non-word line, with
// the node's case folding still applied by RE2 when it prints.
NodePtr split_set(const Node& node, Side side) {
  const icu::UnicodeSet& word = word_chars();
  if (node.kind == Kind::kDot) {
    icu::UnicodeSet set = thawed(word);
    if (side == Side::kNonWord) {
      set.complement();
      if (!node.flags.dot_all) set.remove(U'\n');
    }
    return make_class(std::move(set), false, node.flags);
  }
  if (!node.negated) {
    icu::UnicodeSet set = node.set;
    if (side == Side::kWord) {
      set.retainAll(word);
    } else {
      set.removeAll(word);
    }
    if (set.isEmpty()) return nullptr;
    return make_class(std::move(set), false, node.flags);
  }
  // Not-S on the word side is not-(S or non-word): folding leaves the
  // non-word characters where they are, so the negation stays exact.
  icu::UnicodeSet excluded = node.set;
  icu::UnicodeSet other = thawed(word);
  if (side == Side::kWord) other.complement();
  excluded.addAll(other);
  NodePtr part = make_class(std::move(excluded), true, node.flags);
  if (effective_set(*part).isEmpty()) return nullptr;
  return part;
}

// `node` restricted to the matches whose first character lies on `side`,
// keeping the order in which alternatives are preferred. Null when no match
// is left. Only the paths removed could never have matched at a position
// whose first character is on `side`, so preferences among the rest stay.
NodePtr restrict_first(const Node& node, Side side) {
  switch (node.kind) {
    case Kind::kLiteral: {
      bool word = is_word_char(node.literal);
      return word == (side == Side::kWord) ? clone(node) : nullptr;
    }
    case Kind::kClass:
    case Kind::kDot:
      return split_set(node, side);
    case Kind::kGroup:
      return regroup(node, restrict_first(*node.children[0], side));
    case Kind::kConcat: {
      int i = edge_child(node, true);
      return with_child(node, i, restrict_first(*node.children[i], side));
    }
    case Kind::kAlternate: {
      std::vector<NodePtr> kept;
      for (const auto& child : node.children) {
        if (NodePtr r = restrict_first(*child, side)) kept.push_back(std::move(r));
      }
      if (kept.empty()) return nullptr;
      return make_alternate(std::move(kept));
    }
    case Kind::kRepeat: {
      // C{n,m} is C followed by C{n-1,m-1}; only the first C is restricted.
      NodePtr first = restrict_first(*node.children[0], side);
      if (!first) return nullptr;
      if (node.max == 1) return first;
      std::vector<NodePtr> parts;
      parts.push_back(std::move(first));
      parts.push_back(fewer(node, 1));
      return make_concat(std::move(parts));
    }
    default:
      return nullptr;
  }
}

// Guards that stand in for a trailing boundary after a word character (a
// non-word character or the text's end; the empty group marks the end so
// the matcher can tell the two apart) and after a non-word character.
constexpr const char* kAfterWordMarked = "(?:[^W]|$())";
constexpr const char* kAfterWord = "(?:[^W]|$)";
constexpr const char* kAfterNonWord = "[W]";
constexpr const char* kBeforeWord = "(?:^|[^W])";
constexpr const char* kBeforeNonWord = "[W]";

// Appends the matching trailing guard after every item that can end a
// match, so each path checks the boundary for its own last character while
// the preference order of paths stays that of `node`.
NodePtr guard_last(const Node& node, std::string* error) {
  auto guarded = [](NodePtr item, const char* guard) {
    std::vector<NodePtr> parts;
    parts.push_back(std::move(item));
    parts.push_back(make_guard(guard));
    return make_concat(std::move(parts));
  };
  switch (node.kind) {
    case Kind::kLiteral:
      return guarded(clone(node),
                     is_word_char(node.literal) ? kAfterWordMarked : kAfterNonWord);
    case Kind::kClass:
    case Kind::kDot: {
      std::vector<NodePtr> branches;
      if (NodePtr word = split_set(node, Side::kWord)) {
        branches.push_back(guarded(std::move(word), kAfterWordMarked));
      }
      if (NodePtr other = split_set(node, Side::kNonWord)) {
        branches.push_back(guarded(std::move(other), kAfterNonWord));
      }
      if (branches.empty()) break;
      return make_alternate(std::move(branches));
    }
    case Kind::kGroup:
      return regroup(node, guard_last(*node.children[0], error));
    case Kind::kConcat: {
      int i = edge_child(node, false);
      return with_child(node, i, guard_last(*node.children[i], error));
    }
    case Kind::kAlternate: {
      std::vector<NodePtr> branches;
      for (const auto& child : node.children) {
        NodePtr branch = guard_last(*child, error);
        if (!branch) return nullptr;
        branches.push_back(std::move(branch));
      }
      return make_alternate(std::move(branches));
    }
    case Kind::kRepeat: {
      // C{n,m} as C{n-1,m-1} then C: for a single character C the text
      // fixes each iteration, so the preference order is unchanged.
      if (!single_character(*node.children[0])) break;
      NodePtr last = guard_last(*node.children[0], error);
      if (!last) return nullptr;
      if (node.max == 1) return last;
      std::vector<NodePtr> parts;
      if (node.min >= 2) {
        parts.push_back(fewer(node, 1));
        parts.push_back(std::move(last));
        return make_concat(std::move(parts));
      }
      // With n = 1 the first C must stay an item of its own, which a
      // leading boundary may split: C{1,m} is C C{0,m-2} C or C alone,
      // the longer first when greedy.
      parts.push_back(clone(*node.children[0]));
      if (NodePtr middle = fewer(node, 2)) parts.push_back(std::move(middle));
      parts.push_back(clone(*last));
      std::vector<NodePtr> branches;
      branches.push_back(make_concat(std::move(parts)));
      branches.insert(node.greedy ? branches.end() : branches.begin(), std::move(last));
      return make_alternate(std::move(branches));
    }
    default:
      break;
  }
  *error = "a word boundary after an item of both word and non-word characters is supported "
           "only after characters, classes and their repetitions";
  return nullptr;
}

// Whether `pred` holds for some child of `node`.
template <typename Pred>
bool any_child(const Node& node, Pred pred) {
  for (const auto& child : node.children) {
    if (pred(*child)) return true;
  }
  return false;
}

bool contains_boundary(const Node& node) {
  return node.kind == Kind::kWordBoundary || any_child(node, contains_boundary);
}

// Whether `node` can match at least one character.
bool consumes(const Node& node) {
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return true;
    case Kind::kRepeat:
      return node.max != 0 && consumes(*node.children[0]);
    default:
      return any_child(node, consumes);
  }
}

// Whether `node` prefers an empty match to some non-empty one: a match
// that consumes characters comes after one that consumes none in its
// order of preference (over-approximated where that is simpler).
bool prefers_empty(const Node& node) {
  switch (node.kind) {
    case Kind::kGroup:
      return prefers_empty(*node.children[0]);
    case Kind::kConcat:
      return nullable(node) && any_child(node, prefers_empty);
    case Kind::kAlternate: {
      bool empty_seen = false;
      for (const auto& child : node.children) {
        if (empty_seen && consumes(*child)) return true;
        if (nullable(*child)) {
          if (prefers_empty(*child)) return true;
          empty_seen = true;
        }
      }
      return false;
    }
    case Kind::kRepeat: {
      const Node& child = *node.children[0];
      if (node.max == 0 || !consumes(child)) return false;
      if (nullable(child) && prefers_empty(child)) return true;
      return !node.greedy && (node.min == 0 || nullable(child));
    }
    default:
      return false;
  }
}

// Whether `node` holds an unbounded repetition of an item that prefers to
// match nothing. Where such an iteration matches nothing, the matching
// rules here drop that path at once, while RE2 carries on after the loop
// and so may prefer a different match.
bool has_empty_preferring_loop(const Node& node) {
  if (node.kind == Kind::kRepeat && node.max == kUnbounded && node.greedy && node.min != 1) {
    const Node& child = *node.children[0];
    if (nullable(child) && prefers_empty(child)) return true;
  }
  return any_child(node, has_empty_preferring_loop);
}

// The members of the word-character class as printed, without brackets.
const std::string& word_class_text() {
  static const std::string* word_class = [] {
    auto* s = new std::string;
    append_set(word_chars(), false, s);
    *s = s->substr(1, s->size() - 2);
    return s;
  }();
  return *word_class;
}

// Replaces the placeholder W in a guard by the word-character class.
std::string expand_guards(const std::string& printed) {
  const std::string* word_class = &word_class_text();
  std::string out;
  out.reserve(printed.size());
  for (size_t i = 0; i < printed.size(); ++i) {
    if (printed[i] == 'W' && i > 0 && (printed[i - 1] == '[' || printed[i - 1] == '^') &&
        i + 1 < printed.size() && printed[i + 1] == ']') {
      out.append(*word_class);
    } else {
      out.push_back(printed[i]);
    }
  }
  return out;
}

}  // namespace

namespace {

// Whether every match of `node` holds a character of `chars`.
// The characters a literal, class or dot matches, flags applied.
icu::UnicodeSet single_chars(const Node& node) {
  if (node.kind != Kind::kLiteral) return effective_set(node);
  Node single;
  single.kind = Kind::kClass;
  single.set.add(node.literal);
  single.flags = node.flags;
  return effective_set(single);
}

bool requires_char(const Node& node, const icu::UnicodeSet& chars) {
  auto requires_it = [&](const Node& child) { return requires_char(child, chars); };
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return chars.containsAll(single_chars(node));
    case Kind::kGroup:
    case Kind::kConcat:
      return any_child(node, requires_it);
    case Kind::kAlternate:
      return !node.children.empty() &&
             std::all_of(node.children.begin(), node.children.end(),
                         [&](const NodePtr& child) { return requires_it(*child); });
    case Kind::kRepeat:
      return node.min >= 1 && requires_it(*node.children[0]);
    default:
      return false;
  }
}

constexpr size_t kUnboundedBytes = static_cast<size_t>(-1);

// The UTF-8 length of the longest member of `set` (0 when empty).
size_t widest_member_bytes(const icu::UnicodeSet& set) {
  if (set.getRangeCount() == 0) return 0;
  return static_cast<size_t>(U8_LENGTH(set.getRangeEnd(set.getRangeCount() - 1)));
}

// The most bytes a match of `node` can span, or kUnboundedBytes.
size_t max_bytes(const Node& node) {
  switch (node.kind) {
    case Kind::kLiteral:
    case Kind::kClass:
    case Kind::kDot:
      return widest_member_bytes(single_chars(node));
    case Kind::kGroup:
    case Kind::kConcat: {
      size_t total = 0;
      for (const auto& child : node.children) {
        const size_t bytes = max_bytes(*child);
        if (bytes == kUnboundedBytes) return kUnboundedBytes;
        total += bytes;
      }
      return total;
    }
    case Kind::kAlternate: {
      size_t widest = 0;
      for (const auto& child : node.children) widest = std::max(widest, max_bytes(*child));
      return widest;
    }
    case Kind::kRepeat: {
      if (node.max == kUnbounded) return kUnboundedBytes;
      const size_t once = max_bytes(*node.children[0]);
      return once == kUnboundedBytes ? kUnboundedBytes : once * static_cast<size_t>(node.max);
    }
    case Kind::kGuard:
      return U8_MAX_LENGTH;
    default:
      return 0;
  }
}

}  // namespace

std::string widen_word_classes(std::string_view program) {
  // Outside ASCII every character passes either test.
  const std::string& word = word_class_text();
  const std::string non_word_class = "[^" + word + "]";
  const std::string word_class = "[" + word + "]";
  std::string out;
  size_t i = 0;
  bool escaped = false;  // the character at i follows an unpaired backslash
  while (i < program.size()) {
    if (escaped) {
      out.push_back(program[i++]);
      escaped = false;
    } else if (program[i] == '\\') {
      out.push_back(program[i++]);
      escaped = true;
    } else if (program.compare(i, non_word_class.size(), non_word_class) == 0) {
      out += "[^0-9A-Z_a-z]";
      i += non_word_class.size();
    } else if (program.compare(i, word_class.size(), word_class) == 0) {
      out += "[0-9A-Z_a-z\\x{80}-\\x{10FFFF}]";
      i += word_class.size();
    } else {
      out.push_back(program[i++]);
    }
  }
  return out;
}

bool pattern_requires(std::string_view pattern, const icu::UnicodeSet& chars) {
  std::string error;
  NodePtr root = Parser(pattern).parse(&error);
  return root != nullptr && requires_char(*root, chars);
}

size_t pattern_max_bytes(std::string_view pattern) {
  std::string error;
  NodePtr root = Parser(pattern).parse(&error);
  return root == nullptr ? kUnboundedBytes : max_bytes(*root);
}

bool translate_pattern(std::string_view pattern, TranslatedPattern* out, std::string* error) {
  *out = TranslatedPattern();
  Parser parser(pattern);
  NodePtr root = parser.parse(error);
  if (!root) return false;

  // Split the top level into leading flags, an optional leading boundary,
  // the body and an optional trailing boundary.
  std::vector<NodePtr> items;
  if (root->kind == Kind::kConcat) {
    items = std::move(root->children);
  } else {
    items.push_back(std::move(root));
  }
  std::vector<NodePtr> prefix;
  size_t begin = 0;
  while (begin < items.size() && zero_width(*items[begin])) prefix.push_back(std::move(items[begin++]));
  bool leading = begin < items.size() && items[begin]->kind == Kind::kWordBoundary;
  if (leading) ++begin;
  size_t end = items.size();
  bool trailing = end > begin && items[end - 1]->kind == Kind::kWordBoundary;
  if (trailing) --end;
  std::vector<NodePtr> body_items;
  for (size_t i = begin; i < end; ++i) body_items.push_back(std::move(items[i]));
  NodePtr body = body_items.empty() ? make(Kind::kEmpty) : make_concat(std::move(body_items));
  if (contains_boundary(*body)) {
    *error = "\\b is supported only at the very start and the very end of a pattern";
    return false;
  }
  if (has_empty_preferring_loop(*body)) {
    *error = "an unbounded repetition of an item that prefers to match nothing is not supported";
    return false;
  }

  EdgeKind first = EdgeKind::kNone;
  EdgeKind last = EdgeKind::kNone;
  if ((leading || trailing) && nullable(*body)) {
    *error = "a pattern with a word boundary must not match the empty string";
    return false;
  }
  if ((leading && (!edge_kind(*body, true, &first) || first == EdgeKind::kNone)) ||
      (trailing && (!edge_kind(*body, false, &last) || last == EdgeKind::kNone))) {
    *error = "a word boundary must stand next to an item that matches a character";
    return false;
  }
  if ((first == EdgeKind::kMixed && leading && !splittable_edge(*body, true)) ||
      (last == EdgeKind::kMixed && trailing && !splittable_edge(*body, false))) {
    *error = "a word boundary next to an optional item that matches both word and non-word "
             "characters is not supported";
    return false;
  }
  out->leading = leading ? first : EdgeKind::kNone;
  out->trailing = trailing ? last : EdgeKind::kNone;

  // Trailing boundary: a fixed guard when the last character's side is
  // known, else a guard after each possible last item.
  switch (out->trailing) {
    case EdgeKind::kWord:
    case EdgeKind::kNonWord: {
      std::vector<NodePtr> parts;
      parts.push_back(std::move(body));
      parts.push_back(make_guard(out->trailing == EdgeKind::kWord ? kAfterWord : kAfterNonWord));
      body = make_concat(std::move(parts));
      break;
    }
    case EdgeKind::kMixed:
      body = guard_last(*body, error);
      if (!body) return false;
      break;
    case EdgeKind::kNone:
      break;
  }

  std::string flags;
  for (const auto& p : prefix) print(*p, &flags);
  std::string printed;
  switch (out->leading) {
    case EdgeKind::kNone:
      print(*body, &printed);
      break;
    case EdgeKind::kWord:
      printed = kBeforeWord;
      print(*body, &printed);
      break;
    case EdgeKind::kNonWord:
      printed = kBeforeNonWord;
      print(*body, &printed);
      break;
    case EdgeKind::kMixed: {
      NodePtr word_first = restrict_first(*body, Side::kWord);
      NodePtr other_first = restrict_first(*body, Side::kNonWord);
      std::vector<NodePtr> branches;
      if (word_first) {
        std::vector<NodePtr> parts;
        parts.push_back(make_guard("[^W]"));
        parts.push_back(clone(*word_first));
        branches.push_back(make_concat(std::move(parts)));
        std::string at_start = "^";
        print(*word_first, &at_start);
        out->at_start = expand_guards(flags + at_start);
      }
      if (other_first) {
        std::vector<NodePtr> parts;
        parts.push_back(make_guard("[W]"));
        parts.push_back(std::move(other_first));
        branches.push_back(make_concat(std::move(parts)));
      }
      print(*make_alternate(std::move(branches)), &printed);
      break;
    }
  }
  out->main = expand_guards(flags + printed);
  return true;
}

}  // namespace maradune::analyzer
