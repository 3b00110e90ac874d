#ifndef KX_STRINGS_KEYED_HASH_H_
#define KX_STRINGS_KEYED_HASH_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

// SipHash: a hash keyed by 128 secret bits, so that no one who does not
// know the key can choose texts that collide. SipHash-2-4 is the reference
// form; the tables of tags take SipHash-1-3, the same function with fewer
// rounds, as the hash tables of Python and Rust do.
namespace kx {

struct HashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash-1-3 of `text` with each of a to z upper-cased, read as it is:
// the hash of the text that UpperCased gives, without making it.
[[nodiscard]] std::uint64_t SipHash13UpperCased(const HashKey& key,
                                                std::string_view text);

// A key drawn at random once for the process, from the system's source of
// random bits.
[[nodiscard]] const HashKey& ProcessHashKey();

}  // namespace kx

#endif  // KX_STRINGS_KEYED_HASH_H_
