#ifndef KX_STRINGS_VECTOR_X86_64_VECTOR_BITS_H_
#define KX_STRINGS_VECTOR_X86_64_VECTOR_BITS_H_

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

// A comparison's sixteen marks as sixteen bits, on x86-64: SSE2's byte
// mask, one instruction, which every x86-64 processor has.
namespace kx::sixteen {

template <typename Compared>
inline std::uint32_t BitsOf(Compared compared) {
  static_assert(sizeof compared == 16, "sixteen bytes");
  __m128i marks;
  std::memcpy(&marks, &compared, sizeof marks);
  return static_cast<std::uint32_t>(_mm_movemask_epi8(marks));
}

}  // namespace kx::sixteen

#endif  // KX_STRINGS_VECTOR_X86_64_VECTOR_BITS_H_
