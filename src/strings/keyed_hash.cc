#include "strings/keyed_hash.h"

#include <random>

namespace kx {
namespace {

constexpr std::uint64_t Rotl(std::uint64_t x, int bits) {
  return x << bits | x >> (64 - bits);
}

// Eight bytes as a number, the first the lowest, on any byte order.
std::uint64_t LittleEndian(const unsigned char* p, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  }
  return value;
}

struct State {
  std::uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1; v1 = Rotl(v1, 13); v1 ^= v0; v0 = Rotl(v0, 32);
    v2 += v3; v3 = Rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = Rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = Rotl(v1, 17); v1 ^= v2; v2 = Rotl(v2, 32);
  }

  void Compress(std::uint64_t m) {
    v3 ^= m;
    Round();
    Round();
    v0 ^= m;
  }
};

}  // namespace

std::uint64_t SipHash24(const HashKey& key, const void* data, std::size_t size) {
  State s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
          key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  const auto* bytes = static_cast<const unsigned char*>(data);
  const std::size_t whole = size - size % 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    s.Compress(LittleEndian(bytes + at, 8));
  }
  s.Compress(LittleEndian(bytes + whole, size % 8) |
             static_cast<std::uint64_t>(size & 0xFF) << 56);
  s.v2 ^= 0xFF;
  for (int i = 0; i < 4; ++i) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

const HashKey& ProcessHashKey() {
  static const HashKey key = [] {
    std::random_device source;
    auto draw = [&source] {
      return static_cast<std::uint64_t>(source()) << 32 ^ source();
    };
    HashKey drawn;
    drawn.k0 = draw();
    drawn.k1 = draw();
    return drawn;
  }();
  return key;
}

}  // namespace kx
