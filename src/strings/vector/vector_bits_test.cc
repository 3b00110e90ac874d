#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "strings/sixteen_bytes.h"

namespace kx::sixteen {
namespace {

// The processor's way to a comparison's bits and the plain one agree on
// every pattern of marks: each is held to the other wherever the build
// has both.
TEST(VectorBits, TheBuildsBitsAreThePlainBits) {
  std::mt19937 random(64);
  for (std::uint32_t pattern = 0; pattern < 0x10000; ++pattern) {
    char text[16];
    for (std::size_t i = 0; i < 16; ++i) {
      char other = static_cast<char>(random());
      if (other == 'x') other = 'y';
      text[i] = (pattern >> i & 1) != 0 ? 'x' : other;
    }
    const auto compared = Load(text) == EachByte('x');
    ASSERT_EQ(BitsOf(compared), pattern);
    ASSERT_EQ(GatherBits(MarksOf(compared)), pattern);
  }
}

}  // namespace
}  // namespace kx::sixteen
