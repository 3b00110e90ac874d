#ifndef KX_STRINGS_LITTLE_ENDIAN_H_
#define KX_STRINGS_LITTLE_ENDIAN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

// Numbers stored with their lowest byte first, as the suite's files and the
// hash read them, read the same on every machine: written out byte by
// byte, which compilers turn into one load where the byte order allows it.
namespace kx {

namespace little_endian {
template <std::size_t... at>
constexpr std::uint64_t Assemble(const unsigned char* p,
                                 std::index_sequence<at...>) {
  return ((std::uint64_t{p[at]} << (8 * at)) | ... | std::uint64_t{0});
}
}  // namespace little_endian

// The `kBytes` bytes at `p` (at most eight) as a number.
//   LoadLittleEndian<4>("\x04\x03\x02\x01") == 0x01020304
template <std::size_t kBytes>
constexpr std::uint64_t LoadLittleEndian(const unsigned char* p) {
  static_assert(kBytes >= 1 && kBytes <= 8, "at most eight bytes");
  return little_endian::Assemble(p, std::make_index_sequence<kBytes>{});
}

// The same for fewer than eight bytes, as many as `size` says.
inline std::uint64_t LoadLittleEndian(const unsigned char* p, std::size_t size) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, p, size < 8 ? size : 8);
  return LoadLittleEndian<8>(bytes);
}

}  // namespace kx

#endif  // KX_STRINGS_LITTLE_ENDIAN_H_
