#ifndef KX_STRINGS_PLAIN_SIXTEEN_BYTES_IMPL_H_
#define KX_STRINGS_PLAIN_SIXTEEN_BYTES_IMPL_H_

#include <cstddef>
#include <cstdint>

#include "strings/entry_cleaning.h"

// The sixteen-byte routines one byte at a time, in plain C++ for every
// compiler and byte order: the twin that the vector code is held to.
namespace kx::sixteen {

// The first of the `count` bytes at `p` for which `holds` is true, or
// `count`.
template <typename Test>
inline std::size_t FirstWhere(const char* p, std::size_t count, Test holds) {
  for (std::size_t i = 0; i < count; ++i) {
    if (holds(static_cast<unsigned char>(p[i]))) return i;
  }
  return count;
}

inline bool IsControl(unsigned char c) { return c < 0x20; }
inline bool IsHigh(unsigned char c) { return c >= 0x80; }

inline std::size_t FirstHigh(const char* p) { return FirstWhere(p, 16, IsHigh); }

inline std::uint32_t ControlBits(const char* p) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c == 0x7F) bits |= std::uint32_t{1} << i;
  }
  return bits;
}

inline std::uint32_t SpaceBits(const char* p) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    if (p[i] == ' ') bits |= std::uint32_t{1} << i;
  }
  return bits;
}

inline bool AnyHigh64(const char* p) { return FirstWhere(p, 64, IsHigh) < 64; }

inline void CleanSixteen(char* p, std::size_t skip = 0) {
  for (std::size_t i = skip; i < 16; ++i) {
    if (CleanedAway(static_cast<unsigned char>(p[i]))) p[i] = ' ';
  }
}

inline std::size_t FindControl(const char* data, std::size_t from,
                               std::size_t limit) {
  for (std::size_t at = from; at < limit; ++at) {
    if (IsControl(static_cast<unsigned char>(data[at]))) return at;
  }
  return limit;
}

}  // namespace kx::sixteen

#endif  // KX_STRINGS_PLAIN_SIXTEEN_BYTES_IMPL_H_
