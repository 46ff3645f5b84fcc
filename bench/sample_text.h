#ifndef MARADUNE_BENCH_SAMPLE_TEXT_H_
#define MARADUNE_BENCH_SAMPLE_TEXT_H_

#include <cstddef>
#include <string>

namespace maradune::bench {

// A deterministic English-like text of about `bytes` bytes in which roughly
// one sentence in three carries PII (e-mail, phone, card, IBAN, IP, date,
// SSN, URL, national identifiers), with some non-ASCII words mixed in.
std::string mixed_pii_text(size_t bytes);

// A text dense in runs of digits with separators, the phone recognizer's
// worst everyday case.
std::string digit_dense_text(size_t bytes);

}  // namespace maradune::bench

#endif  // MARADUNE_BENCH_SAMPLE_TEXT_H_
