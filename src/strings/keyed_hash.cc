/*
 * Draws the key on the first call, and a function-local static keeps it for later ones.
 */
#include "strings/keyed_hash.h"

#include <random>

namespace kx {

const HashKey& ProcessHashKey() {
  static const HashKey key = [] {
    std::random_device source;
    auto draw = [&source] {
      return static_cast<std::uint64_t>(source()) << 32 ^ source();
    };
    HashKey drawn;
    // Setting the low bit makes it odd, so multiplying modulo 2^64 maps no two values to one.
    drawn.multiplier = draw() | 1;
    drawn.seed = draw();
    return drawn;
  }();
  return key;
}

}  // namespace kx
