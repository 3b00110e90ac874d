/*
 * Hashes text without regard to ASCII case, and keeps one random key per process.
 */
#include "strings/keyed_hash.h"

#include <random>

#include "strings/sip_hash.h"

namespace kx {

std::uint64_t SipHash13UpperCased(const HashKey& key, std::string_view text) {
  return sip::SipHash<1, 3>(key, text.data(), text.size(), true);
}

const HashKey& ProcessHashKey() {
  // Drawn on the first call; concurrent first callers wait for it.
  static const HashKey key = [] {
    std::random_device source;
    auto draw = [&source] {
      // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
      return static_cast<std::uint64_t>(source()) << 32 ^ source();
    };
    HashKey drawn;
    drawn.k0 = draw();
    drawn.k1 = draw();
    return drawn;
  }();
  return key;
}

}  // namespace kx
