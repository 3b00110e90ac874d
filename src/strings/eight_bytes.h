#ifndef KX_STRINGS_EIGHT_BYTES_H_
#define KX_STRINGS_EIGHT_BYTES_H_

#include <cstddef>
#include <cstdint>

#include "bit_scan.h"
#include "strings/little_endian.h"

// Eight bytes of a text looked at together, as one 64-bit word with the
// first byte in its lowest bits, whatever the machine's byte order. A test
// on all eight gives a mark, the high bit of each byte, for the bytes it
// holds for. Plain C++, no code for any one processor.
namespace kx::eight {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

inline std::uint64_t Load(const char* p) {
  return LoadLittleEndian<8>(reinterpret_cast<const unsigned char*>(p));
}

// The `size` bytes at `p` (fewer than eight), the bytes above them zero.
inline std::uint64_t LoadPart(const char* p, std::size_t size) {
  const auto* at = reinterpret_cast<const unsigned char*>(p);
  std::uint64_t bytes = 0;
  std::size_t shift = 0;
  if ((size & 4) != 0) {
    bytes = LoadLittleEndian<4>(at);
    shift = 32;
  }
  if ((size & 2) != 0) {
    bytes |= LoadLittleEndian<2>(at + shift / 8) << shift;
    shift += 16;
  }
  if ((size & 1) != 0) bytes |= std::uint64_t{at[shift / 8]} << shift;
  return bytes;
}

// The eight bytes with each of a to z upper-cased, as UpperCaseChar does:
// a byte's low seven bits plus 0x1F reach 0x80 from "a" on, plus 0x05
// from past "z" on, and no sum carries into the next byte; a byte of 0x80
// or more is no letter.
inline std::uint64_t UpperCased(std::uint64_t bytes) {
  const std::uint64_t low = bytes & (0x7F * kEveryByte);
  const std::uint64_t fromA = low + (0x80 - 'a') * kEveryByte;
  const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kEveryByte;
  const std::uint64_t small = fromA & ~pastZ & ~bytes & kHighBits;
  return bytes - (small >> 2);
}

// Marks the spaces and zero bytes, which end a word. Only the lowest mark
// is sure: a borrow from a marked byte can mark the bytes above it.
inline std::uint64_t WordEndMarks(std::uint64_t bytes) {
  const std::uint64_t folded = bytes & ~(0x20 * kEveryByte);  // space -> 0
  return (folded - kEveryByte) & ~folded & kHighBits;
}

// Marks the zero bytes. Only the lowest mark is sure.
inline std::uint64_t ZeroMarks(std::uint64_t bytes) {
  return (bytes - kEveryByte) & ~bytes & kHighBits;
}

// Which byte, counted from the lowest, holds the lowest mark of `marks`
// (not 0).
inline std::size_t LowestMarked(std::uint64_t marks) {
  return TrailingZeroBits(marks) / 8;
}

}  // namespace kx::eight

#endif  // KX_STRINGS_EIGHT_BYTES_H_
