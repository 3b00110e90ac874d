#ifndef KX_STRINGS_VECTOR_SIXTEEN_BYTES_IMPL_H_
#define KX_STRINGS_VECTOR_SIXTEEN_BYTES_IMPL_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bit_scan.h"

// Sixteen bytes of a text compared at once, with the vector types of GCC
// and Clang, which each target compiles to its own vector instructions
// (SSE2 on x86-64, NEON on ARM) or to plain code where it has none. A
// comparison marks each byte it holds for with all ones; its two halves,
// as 64-bit words with the first byte lowest, tell where the marks are.
namespace kx::sixteen {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "a half's first byte is taken as its lowest");

typedef unsigned char Bytes __attribute__((vector_size(16)));

inline Bytes Load(const char* p) {
  Bytes bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

// Sixteen bytes, each `c`.
inline Bytes EachByte(unsigned char c) {
  return Bytes{c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};
}

// The marks of a comparison, as two halves.
struct Marks {
  std::uint64_t low;
  std::uint64_t high;
};
template <typename Compared>
inline Marks MarksOf(Compared compared) {
  static_assert(sizeof compared == 16, "sixteen bytes");
  Marks marks;
  std::memcpy(&marks, &compared, sizeof marks);
  return marks;
}

inline bool AnyMarked(Marks marks) { return (marks.low | marks.high) != 0; }

// The first marked byte, or 16 when there is none.
inline std::size_t FirstMarked(Marks marks) {
  if (marks.low != 0) return TrailingZeroBits(marks.low) / 8;
  if (marks.high != 0) return 8 + TrailingZeroBits(marks.high) / 8;
  return 16;
}

inline std::size_t FirstControl(const char* p) {
  return FirstMarked(MarksOf(Load(p) < EachByte(0x20)));
}

inline std::size_t FirstHigh(const char* p) {
  return FirstMarked(MarksOf(Load(p) >= EachByte(0x80)));
}

inline bool AnyHigh(const char* p) {
  return AnyMarked(MarksOf(Load(p) >= EachByte(0x80)));
}

inline bool AnyHigh64(const char* p) {
  const Bytes all = Load(p) | Load(p + 16) | Load(p + 32) | Load(p + 48);
  return AnyMarked(MarksOf(all >= EachByte(0x80)));
}

// CleanedAway, for sixteen bytes at once, from the `skip`-th (below 16) on.
inline bool AnyCleanedAway(const char* p, std::size_t skip = 0) {
  const Bytes bytes = Load(p);
  const auto cleaned =
      (bytes < EachByte(0x20)) | (bytes == EachByte('@')) |
      (bytes == EachByte('^')) | (bytes == EachByte('`')) |
      ((bytes >= EachByte(0x7B)) & (bytes != EachByte('|')));
  Marks marks = MarksOf(cleaned);
  if (skip >= 8) {
    marks.low = 0;
    marks.high &= ~std::uint64_t{0} << 8 * (skip - 8);
  } else {
    marks.low &= ~std::uint64_t{0} << 8 * skip;
  }
  return AnyMarked(marks);
}

inline std::size_t FindControl(const char* data, std::size_t from,
                               std::size_t limit) {
  // Two at a time: most lines hold no control byte but their end.
  std::size_t at = from;
  for (; at < limit; at += 32) {
    const Bytes low = Load(data + at) < EachByte(0x20);
    const Bytes high = Load(data + at + 16) < EachByte(0x20);
    if (!AnyMarked(MarksOf(low | high))) continue;
    const std::size_t first = FirstMarked(MarksOf(low));
    return at + (first < 16 ? first : 16 + FirstMarked(MarksOf(high)));
  }
  return limit;
}

}  // namespace kx::sixteen

#endif  // KX_STRINGS_VECTOR_SIXTEEN_BYTES_IMPL_H_
