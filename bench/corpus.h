#ifndef MARADUNE_BENCH_CORPUS_H_
#define MARADUNE_BENCH_CORPUS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace maradune::bench {

// Generates benchmark text that no earlier run has seen: every paragraph is
// drawn afresh from a generator seeded per run, so nothing the engine might
// remember between calls (or between runs) can make it look faster than it
// is on new documents.
class Corpus {
 public:
  explicit Corpus(std::uint64_t seed);

  // English-like prose of at least `bytes` bytes in which about one
  // sentence in three carries PII with fresh values: e-mail addresses,
  // phone numbers in several national and international styles, card
  // numbers (Luhn-valid), IBANs, IP and MAC addresses, dates, US SSNs,
  // URLs. Some words are in other scripts.
  std::string mixed_paragraph(std::size_t bytes);

  // Prose of at least `bytes` bytes holding no digit at all.
  std::string plain_paragraph(std::size_t bytes);

  // Prose of at least `bytes` bytes with a lone digit after every 16 bytes
  // of words or a few more: about as many stretches of digits, each looked
  // at apart, as a text can hold.
  std::string scattered_digits(std::size_t bytes);

  // Rows of comma-separated random integers, amounts and dates, at least
  // `bytes` bytes, each row ending in a line feed.
  std::string numeric_csv(std::size_t bytes);

 private:
  std::uint64_t next();
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  void digits(std::string& out, int count);
  void sentence(std::string& out);
  void word(std::string& out);
  void pii(std::string& out);

  std::uint64_t state_;
};

// A seed that differs from run to run (time and process id).
std::uint64_t fresh_seed();

}  // namespace maradune::bench

#endif  // MARADUNE_BENCH_CORPUS_H_
