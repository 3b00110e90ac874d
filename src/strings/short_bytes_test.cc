#include "strings/short_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace kx::short_bytes {
namespace {

// Each size to 64 at each alignment: the range is copied, and no byte
// around it on either side is touched.
TEST(ShortBytes, CopiesTheRangeAndNoByteAroundIt) {
  std::mt19937 random(64);
  for (std::size_t size = 0; size <= 64; ++size) {
    for (std::size_t shift = 0; shift < 16; ++shift) {
      std::vector<unsigned char> from(96), to(96), before;
      for (auto& b : from) b = static_cast<unsigned char>(random());
      for (auto& b : to) b = static_cast<unsigned char>(random());
      before = to;
      Copy(to.data() + 16 + shift, from.data() + 16, size);
      for (std::size_t i = 0; i < to.size(); ++i) {
        const bool inside = i >= 16 + shift && i < 16 + shift + size;
        ASSERT_EQ(to[i], inside ? from[i - shift] : before[i])
            << "size " << size << ", shift " << shift << ", byte " << i;
      }
    }
  }
}

// Each size to 64 with one byte changed at each place, inside the range
// and just outside it: the ranges differ only when the byte is inside.
TEST(ShortBytes, SameOnlyWhenEveryByteOfTheRangeIs) {
  std::mt19937 random(65);
  for (std::size_t size = 0; size <= 64; ++size) {
    std::vector<unsigned char> a(96);
    for (auto& b : a) b = static_cast<unsigned char>(random());
    EXPECT_TRUE(Same(a.data() + 16, a.data() + 16, size));
    for (std::size_t place = 15; place <= 16 + size; ++place) {
      std::vector<unsigned char> b = a;
      b[place] ^= static_cast<unsigned char>(1u << (place % 8));
      const bool inside = place >= 16 && place < 16 + size;
      ASSERT_EQ(Same(a.data() + 16, b.data() + 16, size), !inside)
          << "size " << size << ", place " << place;
      ASSERT_EQ(Same(a.data() + 16, b.data() + 16, size),
                std::memcmp(a.data() + 16, b.data() + 16, size) == 0);
    }
  }
}

}  // namespace
}  // namespace kx::short_bytes
