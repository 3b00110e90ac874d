#ifndef KX_STRINGS_SHORT_BYTES_H_
#define KX_STRINGS_SHORT_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies and comparisons of a few bytes (a record's description: at most
// 64), in fixed-size pieces that overlap where the size is no multiple of
// theirs, so that no byte outside the range is read or written on either
// side. Each piece is a move or two; a short copy takes a few of them,
// where the library's copy of an unknown size costs more than its bytes.
namespace kx::short_bytes {

// The pieces: a range of 32 to 64 bytes is its first 32 and its last 32,
// one of 16 to 31 its first and last 16, and so on down to 4; fewer are
// taken a byte at a time. No loop, which a compiler would make a call.

// Copies the `size` bytes (at most 64) at `from` to `to`; the ranges do not
// overlap.
inline void Copy(void* to, const void* from, std::size_t size) {
  auto* const out = static_cast<unsigned char*>(to);
  const auto* const in = static_cast<const unsigned char*>(from);
  if (size >= 32) {
    std::memcpy(out, in, 32);
    std::memcpy(out + size - 32, in + size - 32, 32);
  } else if (size >= 16) {
    std::memcpy(out, in, 16);
    std::memcpy(out + size - 16, in + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + size - 8, in + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + size - 4, in + size - 4, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) out[i] = in[i];
  }
}

namespace detail {

// The bits that differ between the eight bytes at `x` and those at `y`.
inline std::uint64_t Differ8(const unsigned char* x, const unsigned char* y) {
  std::uint64_t a;
  std::uint64_t b;
  std::memcpy(&a, x, 8);
  std::memcpy(&b, y, 8);
  return a ^ b;
}

inline std::uint64_t Differ16(const unsigned char* x, const unsigned char* y) {
  return Differ8(x, y) | Differ8(x + 8, y + 8);
}

}  // namespace detail

// Whether the `size` bytes (at most 64) at `a` are those at `b`.
inline bool Same(const void* a, const void* b, std::size_t size) {
  using detail::Differ16;
  using detail::Differ8;
  const auto* const x = static_cast<const unsigned char*>(a);
  const auto* const y = static_cast<const unsigned char*>(b);
  if (size >= 32) {
    const std::size_t last = size - 32;
    return (Differ16(x, y) | Differ16(x + 16, y + 16) |
            Differ16(x + last, y + last) |
            Differ16(x + last + 16, y + last + 16)) == 0;
  }
  if (size >= 16) {
    return (Differ16(x, y) | Differ16(x + size - 16, y + size - 16)) == 0;
  }
  if (size >= 8) {
    return (Differ8(x, y) | Differ8(x + size - 8, y + size - 8)) == 0;
  }
  if (size >= 4) {
    return std::memcmp(x, y, 4) == 0 &&
           std::memcmp(x + size - 4, y + size - 4, 4) == 0;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

}  // namespace kx::short_bytes

#endif  // KX_STRINGS_SHORT_BYTES_H_
