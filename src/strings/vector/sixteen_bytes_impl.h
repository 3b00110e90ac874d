#ifndef KX_STRINGS_VECTOR_SIXTEEN_BYTES_IMPL_H_
#define KX_STRINGS_VECTOR_SIXTEEN_BYTES_IMPL_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bit_scan.h"

// Sixteen bytes of a text compared at once, with the vector types of GCC
// and Clang, which each target compiles to its own vector instructions
// (SSE2 on x86-64, NEON on ARM) or to plain code where it has none. A
// comparison marks each byte it holds for with all ones; its marks as
// sixteen bits (BitsOf, vector_bits.h, which the build picks for the
// processor), the first byte's lowest, tell where they are.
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


// The marks as sixteen bits, the first byte's lowest, in plain code: each
// half's marked bytes' low bits gathered into its top byte by one
// multiplication, whose partial products never meet. BitsOf
// (vector_bits.h, chosen by the build for the processor) gives the same,
// in one instruction where the processor has one.
inline std::uint32_t GatherBits(Marks marks) {
  constexpr std::uint64_t kLowBits = 0x0101010101010101u;
  constexpr std::uint64_t kGather = 0x0102040810204080u;
  const auto low = static_cast<std::uint32_t>((marks.low & kLowBits) * kGather >> 56);
  const auto high = static_cast<std::uint32_t>((marks.high & kLowBits) * kGather >> 56);
  return low | high << 8;
}

}  // namespace kx::sixteen

#include "vector_bits.h"

namespace kx::sixteen {

// The first byte of the sixteen whose bit is set, or 16 for none.
inline std::size_t FirstOf(std::uint32_t bits) {
  return bits != 0 ? TrailingZeroBits(bits) : 16;
}

inline std::size_t FirstHigh(const char* p) {
  return FirstOf(BitsOf(Load(p) >= EachByte(0x80)));
}

inline std::uint32_t ControlBits(const char* p) {
  const Bytes bytes = Load(p);
  return BitsOf((bytes < EachByte(0x20)) | (bytes == EachByte(0x7F)));
}

inline std::uint32_t SpaceBits(const char* p) {
  return BitsOf(Load(p) == EachByte(' '));
}

inline bool AnyHigh64(const char* p) {
  const Bytes all = Load(p) | Load(p + 16) | Load(p + 32) | Load(p + 48);
  return BitsOf(all >= EachByte(0x80)) != 0;
}

typedef signed char SignedBytes __attribute__((vector_size(16)));

// The bytes that the cleaning replaces, marked, in comparisons that every
// vector unit makes in one instruction: adding 5 takes the bytes from "{"
// to 0xFA below zero and those from 0xFB and below 0x20 to 0 to 0x24, so
// that one signed comparison finds both, all but "|" of them; "@" and "`"
// differ only in 0x20, and "^" stands alone.
inline Bytes AwayMarks(Bytes bytes) {
  const auto shifted = SignedBytes(bytes + EachByte(5));
  const auto outside = Bytes(shifted < SignedBytes(EachByte(0x25)));
  const auto marks = Bytes(((bytes | EachByte(0x20)) == EachByte('`')) |
                           (bytes == EachByte('^')));
  return Bytes((outside & ~Bytes(bytes == EachByte('|'))) | marks);
}

inline void CleanSixteen(char* p, std::size_t skip = 0) {
  const Bytes bytes = Load(p);
  const Bytes away = AwayMarks(bytes);
  if (BitsOf(away) >> skip == 0) return;
  // The first `skip` stay as they are.
  const Bytes place = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const Bytes stays =
      ~away | Bytes(place < EachByte(static_cast<unsigned char>(skip)));
  const Bytes cleaned = (bytes & stays) | (EachByte(' ') & ~stays);
  std::memcpy(p, &cleaned, sizeof cleaned);
}

inline std::size_t FindControl(const char* data, std::size_t from,
                               std::size_t limit) {
  // Two at a time: most lines hold no control byte but their end.
  for (std::size_t at = from; at < limit; at += 32) {
    const std::uint32_t bits =
        BitsOf(Load(data + at) < EachByte(0x20)) |
        BitsOf(Load(data + at + 16) < EachByte(0x20)) << 16;
    if (bits != 0) return at + TrailingZeroBits(bits);
  }
  return limit;
}

}  // namespace kx::sixteen

#endif  // KX_STRINGS_VECTOR_SIXTEEN_BYTES_IMPL_H_
