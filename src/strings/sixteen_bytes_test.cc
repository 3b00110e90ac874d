#include "strings/sixteen_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "strings/entry_cleaning.h"

namespace kx::sixteen {
namespace {

// Every byte value at every place, among random neighbours: the first
// byte from 0x80 on is found, and each routine marks or cleans its kind.
TEST(SixteenBytes, FindsTheBytesOfEachKind) {
  std::mt19937 random(16);
  for (int round = 0; round < 16; ++round) {
    for (std::size_t place = 0; place < 16; ++place) {
      for (int value = 0; value < 256; ++value) {
        unsigned char bytes[16];
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
        bytes[place] = static_cast<unsigned char>(value);
        char text[16];
        std::memcpy(text, bytes, 16);
        std::size_t high = 16;
        for (std::size_t i = 16; i-- > 0;) {
          if (bytes[i] >= 0x80) high = i;
        }
        ASSERT_EQ(FirstHigh(text), high);
        std::uint32_t spaces = 0;
        for (std::size_t i = 0; i < 16; ++i) {
          if (bytes[i] == ' ') spaces |= std::uint32_t{1} << i;
        }
        ASSERT_EQ(SpaceBits(text), spaces);
        std::uint32_t controls = 0;
        for (std::size_t i = 0; i < 16; ++i) {
          if (bytes[i] < 0x20 || bytes[i] == 0x7F) controls |= std::uint32_t{1} << i;
        }
        ASSERT_EQ(ControlBits(text), controls);
        // Past the first `skip` bytes only.
        for (std::size_t skip = 0; skip < 16; skip += 5) {
          char kept[16];
          std::memcpy(kept, text, 16);
          CleanSixteen(kept, skip);
          for (std::size_t i = 0; i < 16; ++i) {
            const bool replaced = i >= skip && CleanedAway(bytes[i]);
            ASSERT_EQ(kept[i], replaced ? ' ' : text[i]) << skip << ", " << i;
          }
        }
      }
    }
  }
}

// Every pattern of spaces among sixteen bytes, whatever stands between
// them, gives its bits.
TEST(SixteenBytes, GivesTheSpacesAsBits) {
  std::mt19937 random(32);
  for (std::uint32_t pattern = 0; pattern < 0x10000; ++pattern) {
    char text[16];
    for (std::size_t i = 0; i < 16; ++i) {
      char other = static_cast<char>(random());
      if (other == ' ') other = '!';
      text[i] = (pattern >> i & 1) != 0 ? ' ' : other;
    }
    ASSERT_EQ(SpaceBits(text), pattern);
  }
}

TEST(SixteenBytes, FindsTheFirstControlAndAnyHighByteInLongerRuns) {
  // A zero byte stands after the text, and 32 readable bytes after it.
  char text[64 + 32] = {};
  std::memset(text, 'a', 64);
  for (std::size_t at = 0; at < 64; ++at) {
    text[at] = '\r';
    EXPECT_EQ(FindControl(text, 0, 64), at);
    EXPECT_EQ(FindControl(text, at, 64), at);
    // Not looked for from `limit` on: a position at or after it.
    EXPECT_GE(FindControl(text, 0, at), at);
    text[at] = 'a';
  }
  EXPECT_EQ(FindControl(text, 0, 80), 64u);  // the zero byte after the text
  // A byte from 0x80 on anywhere among 64.
  char bytes[64];
  std::memset(bytes, 'a', sizeof bytes);
  EXPECT_FALSE(AnyHigh64(bytes));
  for (std::size_t at = 0; at < 64; ++at) {
    bytes[at] = '\x80';
    EXPECT_TRUE(AnyHigh64(bytes)) << at;
    bytes[at] = 'a';
  }
}

}  // namespace
}  // namespace kx::sixteen
