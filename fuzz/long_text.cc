#include "long_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "split_mix64.h"

namespace maradune::fuzz {
namespace {

using anonymizer::SplitMix64;

// Prose, with the context words of the recognizers among it.
constexpr std::string_view kWords[] = {
    "the",   "and",      "of",      "to",      "report", "sent",   "Monday",   "please", "phone",  "number",
    "call",  "tel",      "mobile",  "cell",    "card",   "credit", "iban",     "ssn",    "social", "security",
    "email", "passport", "license", "account", "bank",   "ip",     "date",     "birth",  "tax",    "id",
    "Mr.",   "Smith",    "Müller",  "Zoë",     "ΣΟΦΙΑΣ", "straße", "İstanbul", "東京都", "номер",  "الهاتف"};

constexpr std::string_view kSeparators[] = {" ", " ", "\n", ", ", ". ", "-", "/", "\t",
                                            "@", "(", ")",  "+",  ": ", "#", ".", "\r\n"};

// Characters of two to four bytes, digits of other scripts and marks among
// them.
constexpr std::string_view kMultiByte[] = {"é",      "ß",      "Σ",      "ς", "中", "😀",      "٣", "３",
                                           "\u00A0", "\u2028", "\u0301", "İ", "ﬀ",  "\u3000", "߂"};

// Digits of other scripts, 0 to 9, of two and three bytes each.
constexpr std::string_view kArabicIndicDigits = "٠١٢٣٤٥٦٧٨٩";
constexpr std::string_view kFullWidthDigits = "０１２３４５６７８９";

// Samples of what the recognizers look for; the fuzzer mutates the fragment
// after them.
constexpr std::string_view kSamples[] = {
    "",
    "4111 1111 1111 1111",
    "4012888888881881",
    "DE89 3704 0044 0532 0130 00",
    "GB82WEST12345698765432",
    "078-05-1120",
    "+44 20 7946 0958",
    "(212) 555-0123",
    "john.smith@example.com",
    "192.168.10.254",
    "2001:db8::8a2e:370:7334",
    "1HGCM82633A004352",
    "490154203237518",
    "1BoatSLRHtKNngkdXEeobR76b53LETtpyT",
    "https://www.example.org/a?q=1",
    "01/02/2023",
    "943 476 5919",
};

// Phone candidates short enough that more than 4,096 distinct ones fit in
// kMaxLongText, most of them decided at the first region tried: "#" stands
// for a digit that varies with the candidate's number.
constexpr std::string_view kPhoneForms[] = {
    "212#######", "+44207#######", "(212)###-####", "+1646#######", "030########", "+3314#######",
};
constexpr std::string_view kPhoneEnds[] = {",", ", ", ";", "|", " x "};

class Filler {
 public:
  explicit Filler(const LongTextPlan& plan) : rng_(plan.seed) {
    for (std::uint8_t w : plan.weights) total_ += w;
    weights_ = plan.weights;
  }

  // Appends filler to *text (no longer than `size` bytes) until it is
  // exactly `size` bytes long, ending on a character boundary.
  void fill_to(std::string* text, std::size_t size) {
    std::string piece;
    while (text->size() < size) {
      piece.clear();
      next_piece(&piece);
      if (text->size() + piece.size() > size) {
        // What does not fit whole is made up with spaces, which keep a
        // fragment that follows apart from the filler.
        text->append(size - text->size(), ' ');
      } else {
        text->append(piece);
      }
    }
  }

 private:
  std::uint64_t below(std::uint64_t n) { return rng_.next() % n; }

  template <typename T, std::size_t N>
  const T& pick(const T (&table)[N]) {
    return table[below(N)];
  }

  void next_piece(std::string* out) {
    if (total_ == 0) {
      out->append(pick(kWords)).push_back(' ');
      return;
    }
    std::uint64_t roll = below(total_);
    std::size_t kind = 0;
    while (roll >= weights_[kind]) roll -= weights_[kind++];
    switch (kind) {
      case 0:
        out->append(pick(kWords)).push_back(' ');
        break;
      case 1:
        digits(out);
        break;
      case 2:
        out->append(pick(kSeparators));
        break;
      case 3:
        out->append(pick(kMultiByte));
        break;
      case 4:
        phone(out);
        break;
      default:
        gap_ = gap_ % kMostGap + 1;
        out->append(gap_, ' ');
        out->append(kSamples[1 + below(std::size(kSamples) - 1)]);
        break;
    }
  }

  // A run of digits, now and then grouped by a separator or written in
  // another script's digits.
  void digits(std::string* out) {
    const std::uint64_t count = 1 + below(below(4) == 0 ? 24 : 6);
    const std::uint64_t script = below(16);
    const std::uint64_t group = below(3) == 0 ? 2 + below(4) : 0;
    for (std::uint64_t i = 0; i < count; ++i) {
      if (group != 0 && i != 0 && i % group == 0) out->push_back(" -./"[below(4)]);
      const std::size_t d = below(10);
      if (script == 0) {
        out->append(kArabicIndicDigits.substr(2 * d, 2));
      } else if (script == 1) {
        out->append(kFullWidthDigits.substr(3 * d, 3));
      } else {
        out->push_back(static_cast<char>('0' + d));
      }
    }
    out->push_back(' ');
  }

  // A phone candidate unlike every other of this text: its varying digits
  // count up from a random start, spread by a stride prime to 10.
  void phone(std::string* out) {
    const std::string_view form = pick(kPhoneForms);
    const std::size_t free = static_cast<std::size_t>(std::count(form.begin(), form.end(), '#'));
    std::uint64_t modulus = 1;
    for (std::size_t i = 0; i < free; ++i) modulus *= 10;
    std::uint64_t number = (phone_start_ + 7919 * phones_++) % modulus;
    std::string digits(free, '0');
    for (std::size_t i = free; i-- > 0; number /= 10) digits[i] = static_cast<char>('0' + number % 10);
    // An exchange or area code of 0 or 1 makes no valid number: start at 2.
    if (digits[0] < '2') digits[0] = static_cast<char>(digits[0] + 2);
    std::size_t next = 0;
    for (char c : form) out->push_back(c == '#' ? digits[next++] : c);
    out->append(pick(kPhoneEnds));
  }

  // The widest gap before a sample, beyond the reach of every pattern.
  static constexpr std::size_t kMostGap = 400;

  SplitMix64 rng_;
  std::array<std::uint8_t, 6> weights_{};
  std::uint64_t total_ = 0;
  std::uint64_t phone_start_ = rng_.next();
  std::uint64_t phones_ = 0;
  std::size_t gap_ = 0;
};

}  // namespace

LongTextPlan consume_long_text_plan(FuzzedDataProvider& input) {
  // Mixes of the filler's pieces: prose, numbers, a list of phone numbers,
  // samples at every distance, or the input's own.
  static constexpr std::array<std::uint8_t, 6> kMixes[] = {
      {200, 8, 60, 30, 0, 0}, {20, 200, 80, 10, 0, 0}, {2, 0, 0, 0, 255, 0}, {0, 0, 0, 0, 0, 255}};
  LongTextPlan plan;
  const std::size_t mix = input.ConsumeIntegralInRange<std::size_t>(0, std::size(kMixes));
  // An input that has run out reads as zeros: a long text.
  if (input.ConsumeIntegralInRange(0, 7) == 7) {
    plan.length = input.ConsumeIntegralInRange<std::size_t>(0, 400);
  } else if (mix == 2) {
    // Near the longest, so that its candidates outnumber what the phone
    // recognizer remembers.
    plan.length = kMaxLongText - input.ConsumeIntegralInRange<std::size_t>(0, 4096);
  } else {
    plan.length = input.ConsumeIntegralInRange<std::size_t>(kLongBytes, kMaxLongText);
  }
  plan.seed = input.ConsumeIntegral<std::uint64_t>();
  if (mix < std::size(kMixes)) {
    plan.weights = kMixes[mix];
  } else {
    for (std::uint8_t& w : plan.weights) w = input.ConsumeIntegral<std::uint8_t>();
  }
  plan.sample = input.ConsumeIntegralInRange<std::size_t>(0, std::size(kSamples) - 1);
  plan.placement = static_cast<Placement>(input.ConsumeIntegralInRange(0, 3));
  plan.straddle = input.ConsumeIntegral<std::uint8_t>();
  plan.period = input.ConsumeIntegralInRange<std::size_t>(16, 16 * 1024);
  plan.copies = input.ConsumeIntegralInRange<std::size_t>(1, 64);
  return plan;
}

std::string build_long_text(const LongTextPlan& plan, std::string_view fragment) {
  std::string unit(kSamples[plan.sample % std::size(kSamples)]);
  // Across kLongBytes, the sample straddles it when there is one.
  const std::size_t before =
      unit.empty() ? plan.straddle % (fragment.size() + 1) : 1 + plan.straddle % (unit.size() - 1);
  if (!unit.empty()) unit.push_back(' ');
  unit.append(fragment);

  // The offsets in the filler where a copy of the unit goes, ascending; the
  // copies together take at most half of kMaxLongText, or one copy.
  std::vector<std::size_t> at;
  const std::size_t length = std::min(plan.length, kMaxLongText);
  const std::size_t most_copies = std::max<std::size_t>(1, kMaxLongText / 2 / (unit.size() + 1));
  switch (plan.placement) {
    case Placement::kStraddle:
      at.push_back(length > kLongBytes ? kLongBytes - before : length);
      break;
    case Placement::kPeriodic:
      for (std::size_t offset = 0; offset <= length;
           offset += std::max(plan.period, length / most_copies + 1)) {
        at.push_back(offset);
      }
      break;
    case Placement::kScattered: {
      SplitMix64 rng(~plan.seed);
      for (std::size_t i = 0; i < std::min(plan.copies, most_copies); ++i)
        at.push_back(rng.next() % (length + 1));
      std::sort(at.begin(), at.end());
      break;
    }
    case Placement::kEdges:
      at = {0, length};
      break;
  }

  Filler filler(plan);
  std::string text;
  text.reserve(length + at.size() * unit.size());
  std::size_t filled = 0;  // filler bytes written so far
  for (std::size_t offset : at) {
    std::string piece;
    filler.fill_to(&piece, offset - filled);
    text.append(piece).append(unit);
    filled = offset;
  }
  std::string rest;
  filler.fill_to(&rest, length - filled);
  text.append(rest);
  return text;
}

}  // namespace maradune::fuzz
