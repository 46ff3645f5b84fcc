/*
 * Fills a buffer from OpenSSL's RAND_bytes in chunks of at most INT_MAX bytes, since that call
 * takes an int length; a request for zero bytes succeeds without a call.
 */
#include "secure_random.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace maradune::anonymizer {

bool secure_random_bytes(unsigned char* out, std::size_t n) {
  while (n > 0) {
    const std::size_t chunk = std::min<std::size_t>(n, INT_MAX);
    if (RAND_bytes(out, static_cast<int>(chunk)) != 1) {
      ERR_clear_error();
      return false;
    }
    out += chunk;
    n -= chunk;
  }
  return true;
}

}  // namespace maradune::anonymizer
