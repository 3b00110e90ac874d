#ifndef KX_STRINGS_PLAIN_BIT_SCAN_H_
#define KX_STRINGS_PLAIN_BIT_SCAN_H_

#include <cstddef>
#include <cstdint>

// The lowest set bit of a word, counted one bit at a time: the plain
// build's half of bit_scan.h, for any compiler.
namespace kx {

// The number of zero bits below the lowest one of `bits` (not 0), counted
// one bit at a time.
inline std::size_t TrailingZeroBits(std::uint64_t bits) {
  std::size_t count = 0;
  while ((bits & 1) == 0) {
    bits >>= 1;
    ++count;
  }
  return count;
}

}  // namespace kx

#endif  // KX_STRINGS_PLAIN_BIT_SCAN_H_
