#ifndef KX_STRINGS_VECTOR_ANY_VECTOR_BITS_H_
#define KX_STRINGS_VECTOR_ANY_VECTOR_BITS_H_

#include <cstdint>

// A comparison's sixteen marks as sixteen bits, on any processor: each
// half gathered by GatherBits (sixteen_bytes_impl.h).
namespace kx::sixteen {

template <typename Compared>
inline std::uint32_t BitsOf(Compared compared) {
  return GatherBits(MarksOf(compared));
}

}  // namespace kx::sixteen

#endif  // KX_STRINGS_VECTOR_ANY_VECTOR_BITS_H_
