/*
 * Turns a pattern string into a Node tree by recursive descent: an alternation is made of
 * concatenations, each concatenation of atoms, and each atom takes any quantifiers that follow it,
 * while groups and bracket classes recurse back in. One Parser holds the cursor pos_ and the first
 * error message; fail() records a message and returns null, so every level unwinds by checking for
 * null or false. Flags are passed by reference through alternation and concatenation, so a bare
 * (?i) changes the items after it in the same group, while groups work on a copy. Bracket classes
 * and class escapes are built as ICU UnicodeSets before make_class turns them into nodes.
 */
#include "regex_parser.h"

#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>

#include "unicode_sets.h"

namespace maradune::analyzer {
namespace {

// Upper bound on each number in {n}, {n,} and {n,m}. read_decimal stops as soon as the running
// value passes it, so a long run of digits never overflows.
constexpr int kMaxRepeat = 1000;

class Parser {
 public:
  explicit Parser(std::string_view pattern) : p_(pattern) {}

  NodePtr parse(std::string* error) {
    Flags flags;
    NodePtr node = parse_alternation(flags, /*depth=*/0);
    // The alternation loop consumes every '|', so a parse that stops early can only have stopped
    // at a ')' with no group open. For example, "a)b" fails here.
    if (node && pos_ < p_.size()) fail("unopened group");
    // Checked even when a node came back, so any failure recorded along the way discards the tree.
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
    // Only the first message is kept, so the generic messages callers add while unwinding never
    // hide the real cause.
    if (error_.empty()) error_ = std::move(message);
    return nullptr;
  }

  // Decodes the pattern's next code point.
  std::optional<UChar32> next_code_point() {
    if (at_end()) return std::nullopt;
    size_t i = pos_;
    UChar32 c;
    U8_NEXT(p_.data(), i, p_.size(), c);
    // U8_NEXT yields a negative value for an ill-formed sequence. It advances only the local
    // index, so pos_ moves only on success.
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
    // depth rises by one per group and per nested bracket class, which bounds the recursion on
    // both paths.
    if (depth > 200) return fail("pattern nests too deeply");
    std::vector<NodePtr> branches;
    while (true) {
      NodePtr branch = parse_concat(flags, depth);
      if (!branch) return nullptr;
      branches.push_back(std::move(branch));
      // The loop ends at the end of the pattern or at ')', which is left for parse_group. "a|"
      // gives the branches a and an empty one.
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
    // An empty branch or group body, as in "|" or "()", becomes an explicit empty node.
    if (items.empty()) return make_node(Kind::kEmpty);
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
      // The quantifier is read before this test, so a bad count is still the reported error. "^*",
      // "\b+" and "(?i)?" are refused here.
      if (atom->kind == Kind::kFlags || atom->kind == Kind::kWordBoundary ||
          atom->kind == Kind::kAssert) {
        return fail("repetition operator missing expression");
      }
      NodePtr repeat = make_node(Kind::kRepeat);
      repeat->min = min;
      repeat->max = max;
      // Greediness is settled here, so the printed pattern never carries U.
      repeat->greedy = !flags.swap_greed;
      // A trailing ? flips the greediness that (?U) set, so under (?U) the pattern "a*?" is
      // greedy.
      if (!at_end() && peek() == '?') {
        repeat->greedy = !repeat->greedy;
        ++pos_;
      }
      repeat->children.push_back(std::move(atom));
      atom = std::move(repeat);
    }
    return atom;
  }

  // Returns false, without a message, when no digit is present, or after recording the too-large
  // failure. On no digits *value becomes 0.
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
    // If read_decimal already failed on size, this generic message is dropped because fail() keeps
    // the first one. "{,5}" is refused here since no digit precedes the comma.
    if (!read_decimal(min)) {
      fail("repetition quantifier expects a valid decimal");
      return false;
    }
    *max = *min;
    if (!at_end() && peek() == ',') {
      ++pos_;
      *max = kUnbounded;
      // After the comma, "}" means unbounded ("{3,}"). Anything else must be a number, as in
      // "{3,5}".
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
    // "{5,3}" is refused here. "{3,3}" is accepted and prints as "{3}".
    if (*max != kUnbounded && *max < *min) {
      fail("invalid repetition count range");
      return false;
    }
    return true;
  }

  NodePtr parse_atom(Flags& flags, int depth) {
    // Called only when input remains and the next character is neither '|' nor ')'. So ']' and '}'
    // on their own fall to the default case and become literals.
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
        NodePtr dot = make_node(Kind::kDot);
        dot->flags = flags;
        return dot;
      }
      case '^':
      case '$': {
        ++pos_;
        NodePtr anchor = make_node(Kind::kAssert);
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
        // A literal may be a multi-byte character, so it is decoded rather than taken as one byte.
        std::optional<UChar32> cp = next_code_point();
        if (!cp) return nullptr;
        NodePtr literal = make_node(Kind::kLiteral);
        literal->literal = *cp;
        literal->flags = flags;
        return literal;
      }
    }
  }

  // After "(".
  NodePtr parse_group(Flags& outer, int depth) {
    // The group body parses with a copy of the flags, so flags set inside it do not outlast the
    // closing ')'.
    Flags inner = outer;
    std::string flag_text;
    if (lookahead("?")) {
      ++pos_;
      if (lookahead(":")) {
        ++pos_;
      } else if (lookahead("P<") || lookahead("<")) {
        // (?P<name>...) and (?<name>...) are both accepted. The name is only checked against an
        // allowed character set and then dropped, because groups keep no capture.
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
        // A '-' turns every flag after it off, so "(?i-s:" turns folding on and dot-all off. 'm'
        // is accepted but changes nothing.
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
        // Once u and U are removed, a leftover '-' would print as an incomplete flag group. For
        // example, "(?i-U)" prints as "(?i)", and "(?-U)" leaves empty text, which prints nothing.
        if (!printable.empty() && printable.back() == '-') printable.pop_back();
        if (peek() == ')') {
          ++pos_;
          // A bare (?flags) writes through to the caller's flags, so it governs the rest of the
          // enclosing group. It becomes a kFlags item that carries only its printable text.
          outer = updated;
          NodePtr node = make_node(Kind::kFlags);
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
    NodePtr group = make_node(Kind::kGroup);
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
        // Incrementing before the comparison means a ninth digit fails, so the value stays within
        // 32 bits.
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
    // A leading '^' inside the name flips negation, so \P{^Greek} ends up matching the same set as
    // \p{Greek}.
    if (!name.empty() && name[0] == '^') {
      negated = !negated;
      name.erase(0, 1);
    }
    // The allowed characters exclude braces, brackets and backslashes, so the name cannot end or
    // extend the ICU set pattern built from it below.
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
    // ICU sets can hold multi-character strings. Only single code points are kept, after the
    // complement.
    set.removeAllStrings();
    *out = std::move(set);
    return true;
  }

  // The escapes that stand for a set: \d \D \s \S \w \W \p \P. Returns true
  // and fills *set when the escape letter `c` is one of them.
  bool perl_class(char c, icu::UnicodeSet* set, bool* ok) {
    *ok = true;
    // Returns false for any other letter, so the caller can fall back to reading a literal escape.
    // *ok reports only a failure inside \p or \P.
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
    // The uppercase forms are the complements of the lowercase ones, for example \D is every code
    // point outside the \d set.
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
    // Any ASCII punctuation other than < and > escapes to itself, so \. is '.'. Letters and digits
    // with no meaning above, such as \q or \1, are refused, and so is a backslash before any
    // non-ASCII byte.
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
    // \b is kept as a node wherever it appears. Its placement rules are left to later stages.
    if (c == 'b') {
      if (lookahead("{")) return fail("\\b{...} assertions are not supported");
      return make_node(Kind::kWordBoundary);
    }
    if (c == 'B') return fail("\\B is not supported");
    // \A and \z become anchors that keep their escape text for printing.
    if (c == 'A' || c == 'z') {
      NodePtr anchor = make_node(Kind::kAssert);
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
    NodePtr literal = make_node(Kind::kLiteral);
    literal->literal = *cp;
    literal->flags = flags;
    return literal;
  }

  // One character of a class item: a literal or a literal escape.
  std::optional<UChar32> class_char() {
    // Class escapes such as \d are handled by parse_class_body before this is called. So in
    // "[a-\d]" the \d reaches literal_escape and is refused.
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
    // These classes cover ASCII only, whatever the flags. An unknown name returns false and the
    // caller goes on to read "[" as a nested class.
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
    // The negation is reported through *negated, not applied to the set. A nested class is
    // complemented by its caller, and the outermost one is passed on to make_class.
    if (lookahead("^")) {
      *negated = true;
      ++pos_;
    }
    icu::UnicodeSet result;
    icu::UnicodeSet current;
    char pending_op = 0;  // '&', '-' or '~' for && -- ~~
    bool first = true;
    // Folds the items collected since the last operator into result. With no operator yet, the
    // items simply become result. "[a-z&&[^aeiou]]" keeps the consonants, "--" removes, and "~~"
    // keeps what is in exactly one side.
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
      // A ']' right after "[" or "[^" is a literal, so "[]a]" matches ']' or 'a'.
      if (c == ']' && !first) {
        ++pos_;
        break;
      }
      first = false;
      // Operators are checked before ranges, so the "--" in "[a--b]" is a difference and never a
      // range.
      if (lookahead("&&") || lookahead("--") || lookahead("~~")) {
        apply();
        pending_op = c;
        pos_ += 2;
        continue;
      }
      if (lookahead("[:")) {
        // If "[:name:]" is not a known POSIX class, parsing falls through. For example,
        // "[[:foo:]]" becomes a nested class of ':', 'f' and 'o'.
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
        // Looks two characters ahead for a class escape. If the letter is not one, pos_ is
        // restored and class_char reads the escape as a literal.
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
      // A '-' starts a range only when a character other than ']' follows and it is not "--". So
      // "[a-]" matches 'a' or '-'.
      if (lookahead("-") && pos_ + 1 < p_.size() && p_[pos_ + 1] != ']' && !lookahead("--")) {
        ++pos_;
        std::optional<UChar32> hi = class_char();
        if (!hi) return false;
        // A reversed range such as "[z-a]" is refused, not treated as empty.
        if (*hi < *lo) {
          fail("invalid character class range");
          return false;
        }
        current.add(*lo, *hi);
      } else {
        current.add(*lo);
      }
    }
    // The last group of items has no closing operator, so it is folded in here.
    apply();
    *out = std::move(result);
    return true;
  }

  // A view of the caller's pattern, which must stay alive while the Parser is in use.
  // parse_pattern keeps it alive by building and using the Parser within one expression.
  std::string_view p_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

// Each call uses a fresh Parser, so the cursor and error state never carry over between patterns.
NodePtr parse_pattern(std::string_view pattern, std::string* error) {
  return Parser(pattern).parse(error);
}

}  // namespace maradune::analyzer
