#ifndef KX_STRINGS_SIXTEEN_BYTES_H_
#define KX_STRINGS_SIXTEEN_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

// Sixteen bytes of a text compared at once, with the vector types of GCC
// and Clang, which each target compiles to its own vector instructions
// (SSE2 on x86-64, NEON on ARM) or to plain code where it has none. A
// comparison gives a mask: bit i for byte i of those it holds for.
namespace kx::sixteen {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the masks take a vector's first byte as its lowest");

typedef unsigned char Bytes __attribute__((vector_size(16)));

inline Bytes Load(const char* p) {
  Bytes bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

inline Bytes All(unsigned char c) {
  return Bytes{c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};
}

// The mask of a comparison's result, whose bytes are all ones or zero.
template <typename Compared>
inline unsigned Mask(Compared compared) {
  static_assert(sizeof compared == 16, "sixteen bytes");
  std::uint64_t halves[2];
  std::memcpy(halves, &compared, sizeof halves);
  // The high bit of each byte, gathered into the top byte in order.
  auto gather = [](std::uint64_t half) {
    return static_cast<unsigned>(
        ((half & 0x8080808080808080u) >> 7) * 0x0102040810204080u >> 56);
  };
  return gather(halves[0]) | gather(halves[1]) << 8;
}

// The bytes below 0x20.
inline unsigned Controls(const char* p) { return Mask(Load(p) < All(0x20)); }

// The spaces.
inline unsigned Spaces(const char* p) { return Mask(Load(p) == All(' ')); }

// The bytes from 0x80 on.
inline unsigned High(const char* p) { return Mask(Load(p) >= All(0x80)); }

// The position of the first byte below 0x20 in `data` from `from` on,
// looked for sixteen bytes at a time up to `limit`: a position at or after
// `limit` when there is none before it. One such byte must stand before the
// end of `data`, and sixteen bytes be readable from each position before it.
inline std::size_t FindControl(const char* data, std::size_t from,
                               std::size_t limit) {
  for (std::size_t at = from; at < limit; at += 16) {
    const unsigned marks = Controls(data + at);
    if (marks != 0) return at + static_cast<std::size_t>(__builtin_ctz(marks));
  }
  return limit;
}

}  // namespace kx::sixteen

#endif  // KX_STRINGS_SIXTEEN_BYTES_H_
