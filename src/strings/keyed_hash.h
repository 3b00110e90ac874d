#ifndef KX_STRINGS_KEYED_HASH_H_
#define KX_STRINGS_KEYED_HASH_H_

#include <cstddef>
#include <cstdint>

// SipHash-2-4: a hash keyed by 128 secret bits, so that no one who does not
// know the key can choose texts that collide.
namespace kx {

struct HashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash-2-4 of the `size` bytes at `data` under `key`.
//   key 00 01 ... 0f, bytes 00 01 ... 0e: 0xa129ca6149be45e5
[[nodiscard]] std::uint64_t SipHash24(const HashKey& key, const void* data,
                                      std::size_t size);

// A key drawn at random once for the process, from the system's source of
// random bits.
[[nodiscard]] const HashKey& ProcessHashKey();

}  // namespace kx

#endif  // KX_STRINGS_KEYED_HASH_H_
