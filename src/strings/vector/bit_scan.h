#ifndef KX_STRINGS_VECTOR_BIT_SCAN_H_
#define KX_STRINGS_VECTOR_BIT_SCAN_H_

#include <cstddef>
#include <cstdint>

// The lowest set bit of a word, by the compilers' builtin: the vector
// build's half of bit_scan.h (the plain build has its own).
namespace kx {

// The number of zero bits below the lowest one of `bits` (not 0), by the
// compilers' count: one instruction where the processor has it.
inline std::size_t TrailingZeroBits(std::uint64_t bits) {
  return static_cast<std::size_t>(__builtin_ctzll(bits));
}

}  // namespace kx

#endif  // KX_STRINGS_VECTOR_BIT_SCAN_H_
