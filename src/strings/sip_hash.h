#ifndef KX_STRINGS_SIP_HASH_H_
#define KX_STRINGS_SIP_HASH_H_

#include <cstddef>
#include <cstdint>

#include "strings/keyed_hash.h"
#include "strings/little_endian.h"

// SipHash with any count of rounds, each eight-byte word upper-cased (a to
// z) before it is taken when asked: SipHash13UpperCased is one form of it;
// SipHash<2, 4> of the bytes as they are is the reference form, by whose
// published values the tests hold the others.
namespace kx::sip {

constexpr std::uint64_t Rotl(std::uint64_t x, int bits) {
  return x << bits | x >> (64 - bits);
}

struct State {
  std::uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1; v1 = Rotl(v1, 13); v1 ^= v0; v0 = Rotl(v0, 32);
    v2 += v3; v3 = Rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = Rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = Rotl(v1, 17); v1 ^= v2; v2 = Rotl(v2, 32);
  }
};

// Each of a to z in the eight bytes upper-cased, and only those: the bytes
// from 0x80 on stay as they are, and no byte's test carries into the next.
inline std::uint64_t UpperCasedBytes(std::uint64_t bytes) {
  constexpr std::uint64_t kEach = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  const std::uint64_t low = bytes & ~kHigh;
  const std::uint64_t fromA = low + (0x80 - 'a') * kEach;      // >= 'a'
  const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * kEach;  // > 'z'
  const std::uint64_t letters = fromA & ~pastZ & ~bytes & kHigh;
  return bytes ^ letters >> 2;  // 0x80 >> 2 is the bit of the small letters
}

// SipHash with `compression` rounds per word and `finalization` rounds at
// the end, of `size` bytes, each word upper-cased first with `upperCase`.
template <int compression, int finalization>
inline std::uint64_t SipHash(const HashKey& key, const void* data,
                             std::size_t size, bool upperCase) {
  State s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
          key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const auto* bytes = static_cast<const unsigned char*>(data);
  auto compress = [&s](std::uint64_t m) {
    s.v3 ^= m;
    for (int i = 0; i < compression; ++i) s.Round();
    s.v0 ^= m;
  };
  const std::size_t whole = size - size % 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    const std::uint64_t word = LoadLittleEndian<8>(bytes + at);
    compress(upperCase ? UpperCasedBytes(word) : word);
  }
  const std::uint64_t tail = LoadLittleEndian(bytes + whole, size % 8);
  compress((upperCase ? UpperCasedBytes(tail) : tail) |
           static_cast<std::uint64_t>(size & 0xFF) << 56);
  s.v2 ^= 0xFF;
  for (int i = 0; i < finalization; ++i) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace kx::sip

#endif  // KX_STRINGS_SIP_HASH_H_
