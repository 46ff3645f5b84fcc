#include "regex.h"

#include <re2/re2.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "maradune/analyzer/internal_fault.h"
#include "maradune/base/utf8.h"
#include "regex_exact_path.h"
#include "regex_syntax.h"
#include "unicode_sets.h"

namespace maradune::analyzer {
namespace {

// Memory for one pattern's program and its lazily built automata. Programs
// live for the process and are shared, so the budget stays RE2's default:
// ample for the patterns, bounded for hostile input.
constexpr int64_t kMaxMemory = 8 << 20;

// A pattern's two programs: `main`, and for a pattern whose leading
// boundary needs one, `at_start` (see TranslatedPattern).
struct Programs {
  std::shared_ptr<const RE2> main;
  std::shared_ptr<const RE2> at_start;
};

std::shared_ptr<const RE2> compile_program(const std::string& translated, std::string* error) {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_log_errors(false);
  options.set_max_mem(kMaxMemory);
  auto re = std::make_shared<const RE2>(translated, options);
  if (!re->ok()) {
    *error = re->error();
    return nullptr;
  }
  return re;
}

// Compiles the programs of `translated`; none when either fails.
Programs compile_programs(const TranslatedPattern& translated, std::string* error) {
  Programs programs;
  programs.main = compile_program(translated.main, error);
  if (programs.main && !translated.at_start.empty()) {
    programs.at_start = compile_program(translated.at_start, error);
    if (!programs.at_start) programs.main.reset();
  }
  return programs;
}

// The most bytes the translation of a per-call pattern may take. The
// Unicode classes expand to thousands of ranges each (\w alone to about
// 12 KB), and RE2 needs about ten times the text's size to parse it: this
// keeps one entry near 10 MB and a few milliseconds.
constexpr std::size_t kMaxCallTranslationBytes = 1 << 20;

// The largest wide programs, in RE2 instructions, whose exact programs wait
// for their first need. An exact class takes at most about 150 times the
// instructions of its wide form, so these stay far within kMaxMemory (the
// built-in patterns' wide programs take at most about 650); larger ones,
// such as \w{1000}, compile their exact programs at once and are refused
// when those do not fit, as they always were.
constexpr int kMaxLazyWideSize = 2000;

// A pattern translated and compiled: immutable (the exact programs are
// compiled once, on first need), shared by every Regex made from the same
// source text.
//
// The wide programs (ClassWidth::kWide) search first: they compile in a
// fraction of the time and run alike on ASCII text. Where they find no
// match there is none; a match of theirs whose bytes, guards included, are
// all ASCII is the exact programs' match. Only a match touching other
// bytes needs the exact programs.
class CompiledPattern {
 public:
  // Compiles `pattern`'s wide programs, and with `eager` or when they are
  // large its exact ones too; an exact translation longer than
  // `max_translation` bytes is refused.
  CompiledPattern(std::string_view pattern, bool eager,
                  std::size_t max_translation = std::numeric_limits<std::size_t>::max());

  // Empty when the pattern compiled.
  const std::string& error() const { return error_; }
  const Programs& wide() const { return wide_; }
  EdgeKind leading() const { return leading_; }
  EdgeKind trailing() const { return trailing_; }

  // The exact programs. Those of a small wide program fit the memory
  // budget (see kMaxLazyWideSize); should they not, throws InternalFault
  // rather than let a search miss matches.
  const Programs& exact() const;

 private:
  // Compiles the exact programs; false with *error set when they fail.
  bool compile_exact(std::size_t max_translation, std::string* error) const;

  std::string source_;
  std::string error_;
  Programs wide_;
  EdgeKind leading_ = EdgeKind::kNone;
  EdgeKind trailing_ = EdgeKind::kNone;
  mutable std::once_flag exact_once_;
  mutable Programs exact_;
  mutable std::string exact_error_;
};

CompiledPattern::CompiledPattern(std::string_view pattern, bool eager, std::size_t max_translation)
    : source_(pattern) {
  TranslatedPattern translated;
  if (!translate_pattern(pattern, &translated, &error_, ClassWidth::kWide)) return;
  Programs wide = compile_programs(translated, &error_);
  if (!wide.main) return;
  const int wide_size =
      wide.main->ProgramSize() + (wide.at_start ? wide.at_start->ProgramSize() : 0);
  if (eager || wide_size > kMaxLazyWideSize) {
    // Refused here, with the exact programs' own reason, rather than in
    // some later search.
    bool compiled = false;
    std::call_once(exact_once_, [&] { compiled = compile_exact(max_translation, &error_); });
    if (!compiled) return;
  }
  wide_ = std::move(wide);
  leading_ = translated.leading;
  trailing_ = translated.trailing;
}

bool CompiledPattern::compile_exact(std::size_t max_translation, std::string* error) const {
  TranslatedPattern translated;
  if (!translate_pattern(source_, &translated, error)) return false;
  if (translated.main.size() + translated.at_start.size() > max_translation) {
    *error = "pattern too large: its classes expand beyond " + std::to_string(max_translation) +
             " bytes";
    return false;
  }
  exact_ = compile_programs(translated, error);
  return exact_.main != nullptr;
}

const Programs& CompiledPattern::exact() const {
  std::call_once(exact_once_, [this] {
    compile_exact(std::numeric_limits<std::size_t>::max(), &exact_error_);
  });
  if (!exact_.main) {
    throw InternalFault("pattern `" + source_ + "` cannot run: " + exact_error_);
  }
  return exact_;
}

// Compiled programs are immutable and safe to share between threads, while
// translating a pattern and compiling it costs a good part of a
// millisecond. So patterns are compiled once per process and shared
// through a small cache keyed by their source text: after the first,
// building an engine costs next to nothing.
class PatternCache {
 public:
  std::shared_ptr<const CompiledPattern> get(std::string_view pattern) {
    std::string key(pattern);
    {
      std::lock_guard<std::mutex> lock(mu_);
      auto it = patterns_.find(key);
      if (it != patterns_.end()) return it->second;
    }
    auto compiled = std::make_shared<const CompiledPattern>(pattern, /*eager=*/false);
    std::lock_guard<std::mutex> lock(mu_);
    // Patterns made on the fly (word lists) must not grow the
    // cache without bound; dropping it all now and then is enough.
    if (patterns_.size() >= kCapacity) patterns_.clear();
    patterns_.emplace(std::move(key), compiled);
    return compiled;
  }

 private:
  static constexpr size_t kCapacity = 128;
  std::mutex mu_;
  std::unordered_map<std::string, std::shared_ptr<const CompiledPattern>> patterns_;
};

// Offset of the character that ends at `i` (i > 0). The walk back stops
// after the longest character's four bytes, however many continuation
// bytes ill-formed text holds.
size_t previous_char_start(std::string_view text, size_t i) {
  const size_t window = i > U8_MAX_LENGTH ? i - U8_MAX_LENGTH : 0;
  return window + base::floor_char_boundary(text.substr(window), i - 1 - window);
}

bool word_char_at(std::string_view text, size_t i) {
  size_t at = i;
  UChar32 c;
  U8_NEXT(text.data(), at, text.size(), c);
  return c >= 0 && is_word_char(c);
}

bool word_char_before(std::string_view text, size_t i) {
  return word_char_at(text, previous_char_start(text, i));
}

// Where the body of a match [s, e) of `re` ends, once its trailing guard
// (of kind `trailing`) is taken off.
size_t body_end(EdgeKind trailing, const RE2& re, std::string_view text, size_t s, size_t e) {
  const size_t n = text.size();
  switch (trailing) {
    case EdgeKind::kNone:
      return e;
    case EdgeKind::kWord:
      // At the text's end a word character can only have come before "$".
      return (e == n && word_char_before(text, n)) ? n : previous_char_start(text, e);
    case EdgeKind::kNonWord:
      return previous_char_start(text, e);
    case EdgeKind::kMixed: {
      if (e != n || !word_char_before(text, n)) return previous_char_start(text, e);
      // Either "$" after a word character or a consumed word character
      // after a non-word one: the empty groups that mark "$" tell.
      int groups = re.NumberOfCapturingGroups();
      std::vector<re2::StringPiece> subs(static_cast<size_t>(groups) + 1);
      if (re.Match(text, s, e, RE2::ANCHOR_BOTH, subs.data(), groups + 1)) {
        for (int i = 1; i <= groups; ++i) {
          if (subs[static_cast<size_t>(i)].data() != nullptr) return n;
        }
      }
      return previous_char_start(text, e);
    }
  }
  return e;
}

// The search of Regex::Impl::search() with `programs`, those of `pattern`,
// alone, for a match of theirs, guards included, that starts at or after
// `resume`; *raw is that match.
bool search_with(const CompiledPattern& pattern, const Programs& programs, std::string_view text,
                 size_t from, bool first, const Regex::Window* windows, size_t count, size_t* k,
                 size_t resume, Regex::Match* m, std::string_view* raw) {
  const size_t n = text.size();
  const EdgeKind leading = pattern.leading();
  re2::StringPiece found;
  // A match at offset 0, with the character after it, lies in a window
  // that starts there.
  if (programs.at_start && first && from == 0 && *k < count && windows[*k].begin == 0 &&
      programs.at_start->Match(text, 0, windows[*k].end, RE2::ANCHOR_START, &found, 1)) {
    size_t e = found.size();
    *raw = std::string_view(text.data(), e);
    *m = {0, body_end(pattern.trailing(), *programs.at_start, text, 0, e)};
    return true;
  }

  // A leading guard consumes the character before the match, so the search
  // starts one character early: the previous match's last character may be
  // the neighbour the boundary needs.
  size_t startpos = from;
  if (leading != EdgeKind::kNone && from > 0) {
    startpos = previous_char_start(text, from);
    // From 0 the guard's "^" would find offset 0 again; a match at `from`
    // itself would need a non-word first character there, which the
    // previous match (starting with a word character) rules out.
    if (leading == EdgeKind::kWord && startpos == 0) startpos = from;
  }
  startpos = std::max(startpos, resume);
  if (startpos > n) return false;
  // Each match, guards included, lies in one window, and the windows are
  // in order and apart: the first window holding a match from `startpos`
  // on holds the leftmost one, and a search bounded by that window finds
  // it, with the same preference among the matches starting there. Windows
  // ending before `startpos`, or whose matches all start before `from`,
  // hold none; searches only move forward.
  for (;; ++*k) {
    if (*k == count) return false;
    const Regex::Window& w = windows[*k];
    if (w.end < startpos || w.starts_before <= from) continue;
    if (programs.main->Match(text, std::max(w.begin, startpos), w.end, RE2::UNANCHORED, &found,
                             1)) {
      break;
    }
  }
  size_t s = static_cast<size_t>(found.data() - text.data());
  size_t e = s + found.size();

  size_t start = s;
  switch (leading) {
    case EdgeKind::kNone:
      break;
    case EdgeKind::kWord:
      // At offset 0 a word character can only have come from "^".
      start = (s == 0 && word_char_at(text, 0)) ? 0 : s + base::char_length_at(text, s);
      break;
    case EdgeKind::kNonWord:
    case EdgeKind::kMixed:
      start = s + base::char_length_at(text, s);
      break;
  }
  *raw = std::string_view(text.data() + s, e - s);
  size_t end = body_end(pattern.trailing(), *programs.main, text, s, e);
  if (end < start) end = start;
  *m = {start, end};
  return true;
}

const std::string& empty_text() {
  static const std::string* empty = new std::string;
  return *empty;
}

}  // namespace

struct Regex::Impl {
  std::string pattern;
  std::string error;
  // Null for a pattern refused before translation.
  std::shared_ptr<const CompiledPattern> compiled;

  // The leftmost-first match whose true start is at or after `from`,
  // looked for in windows[*k] and those after it (see for_each_match_in);
  // *k moves on past the windows searched without a match. `first` is set
  // for the search that starts a scan of the text, the only one that may
  // find a match at offset 0. The wide programs answer while *exact is
  // false and their matches are ASCII; at the first that is not, *exact is
  // set and the exact programs answer, for this and the rest of the scan,
  // so that no stretch of text is searched more than twice.
  bool search(std::string_view text, size_t from, bool first, const Window* windows,
              size_t count, size_t* k, bool* exact, Match* m) const;
};

bool Regex::Impl::search(std::string_view text, size_t from, bool first, const Window* windows,
                         size_t count, size_t* k, bool* exact, Match* m) const {
  const Programs* programs = *exact ? &compiled->exact() : &compiled->wide();
  size_t resume = 0;
  std::string_view raw;
  while (true) {
    if (!search_with(*compiled, *programs, text, from, first, windows, count, k, resume, m,
                     &raw)) {
      return false;
    }
    if (*exact || base::is_ascii(raw)) return true;
    // No wide match means no exact one, and none starting before the wide
    // match, guards included: the exact search resumes where that starts,
    // in the window it was found in.
    *exact = true;
    programs = &compiled->exact();
    resume = static_cast<size_t>(raw.data() - text.data());
  }
}

Regex::Regex(std::string_view pattern) : Regex(pattern, /*shared=*/true) {}

Regex Regex::for_call(std::string_view pattern) { return Regex(pattern, /*shared=*/false); }

Regex::Regex(std::string_view pattern, bool shared) : impl_(std::make_unique<Impl>()) {
  static PatternCache* cache = new PatternCache;
  impl_->pattern = std::string(pattern);
  if (shared) {
    impl_->compiled = cache->get(pattern);
  } else if (pattern.size() > kMaxCallPatternBytes) {
    impl_->error = "pattern too long: " + std::to_string(pattern.size()) + " bytes (at most " +
                   std::to_string(kMaxCallPatternBytes) + ")";
    return;
  } else {
    // Kept out of the cache: a caller's pattern must not outlive the call.
    // Its exact programs are compiled now, so that one they cannot hold
    // is refused here, as it always was.
    impl_->compiled =
        std::make_shared<const CompiledPattern>(pattern, /*eager=*/true, kMaxCallTranslationBytes);
  }
  impl_->error = impl_->compiled->error();
}

Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

// A moved-from Regex has no Impl; it behaves as a pattern that matches
// nothing, with empty texts.
bool Regex::ok() const {
  return impl_ != nullptr && impl_->compiled != nullptr && impl_->compiled->wide().main != nullptr;
}

const std::string& Regex::error() const { return impl_ ? impl_->error : empty_text(); }

const std::string& Regex::pattern() const { return impl_ ? impl_->pattern : empty_text(); }

std::vector<Regex::Match> Regex::find_all(std::string_view text) const {
  std::vector<Match> matches;
  for_each_match(text, [&](const Match& m) { matches.push_back(m); });
  return matches;
}

void Regex::for_each_match(std::string_view text,
                           FunctionRef<void(const Match&)> visit) const {
  const Window whole{0, text.size(), text.size() + 1};
  scan(text, &whole, 1, /*exact=*/false, visit);
}

void Regex::for_each_match_in(std::string_view text, const std::vector<Window>& windows,
                              FunctionRef<void(const Match&)> visit) const {
  scan(text, windows.data(), windows.size(), /*exact=*/false, visit);
}

void Regex::scan(std::string_view text, const Window* windows, size_t count, bool exact,
                 FunctionRef<void(const Match&)> visit) const {
  if (!ok()) return;
  size_t from = 0;
  bool have_last = false;
  size_t last_end = 0;
  size_t k = 0;
  Match m;
  while (from <= text.size() &&
         impl_->search(text, from, !have_last && from == 0, windows, count, &k, &exact, &m)) {
    if (m.start == m.end && have_last && m.end == last_end) {
      // An empty match right where the previous one ended is not reported;
      // the search moves on by one character.
      if (m.end >= text.size()) break;
      from = m.end + base::char_length_at(text, m.end);
      continue;
    }
    visit(m);
    have_last = true;
    last_end = m.end;
    from = m.end;
  }
}

std::optional<Regex::Match> Regex::find(std::string_view text) const {
  const Window whole{0, text.size(), text.size() + 1};
  size_t k = 0;
  bool exact = false;
  Match m;
  if (!ok() || !impl_->search(text, 0, true, &whole, 1, &k, &exact, &m)) return std::nullopt;
  return m;
}

void RegexExactPath::for_each_match_in(const Regex& re, std::string_view text,
                                       const std::vector<Regex::Window>& windows,
                                       FunctionRef<void(const Regex::Match&)> visit) {
  re.scan(text, windows.data(), windows.size(), /*exact=*/true, visit);
}

}  // namespace maradune::analyzer
