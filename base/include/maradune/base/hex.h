#ifndef MARADUNE_BASE_HEX_H_
#define MARADUNE_BASE_HEX_H_

#include <string>
#include <string_view>

namespace maradune::base {

// Two lowercase hexadecimal digits per byte of `bytes`, high nibble first.
std::string lower_hex(std::string_view bytes);

}  // namespace maradune::base

#endif  // MARADUNE_BASE_HEX_H_
