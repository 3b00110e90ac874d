#include "strings/eight_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace kx::eight {
namespace {

// The first of `bytes` for which `is` holds, or 8.
template <typename Test>
std::size_t FirstWhere(const unsigned char* bytes, Test is) {
  std::size_t i = 0;
  while (i < 8 && !is(bytes[i])) ++i;
  return i;
}

// Every byte value at every place, among random neighbours: the lowest
// mark is the first byte of its kind, and Load puts the first byte lowest.
TEST(EightBytes, TheLowestMarkIsTheFirstByteOfItsKind) {
  std::mt19937 random(8);
  for (int round = 0; round < 64; ++round) {
    for (std::size_t place = 0; place < 8; ++place) {
      for (int value = 0; value < 256; ++value) {
        unsigned char bytes[8];
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
        bytes[place] = static_cast<unsigned char>(value);
        char text[8];
        std::memcpy(text, bytes, 8);
        const std::uint64_t word = Load(text);
        ASSERT_EQ(word & 0xFF, bytes[0]);
        ASSERT_EQ(word >> 56, bytes[7]);
        const auto wordEnd = [](unsigned char b) { return b == ' ' || b == 0; };
        const std::uint64_t ends = WordEndMarks(word);
        ASSERT_EQ(ends == 0 ? 8 : LowestMarked(ends), FirstWhere(bytes, wordEnd));
      }
    }
  }
}

// Every byte value at every place, among random neighbours: each of a to
// z upper-cased, every other byte as it is; LoadPart takes the first
// bytes only, the others zero.
TEST(EightBytes, UpperCasesTheLettersAToZAlone) {
  std::mt19937 random(9);
  for (int round = 0; round < 16; ++round) {
    for (std::size_t place = 0; place < 8; ++place) {
      for (int value = 0; value < 256; ++value) {
        char text[8];
        for (char& c : text) c = static_cast<char>(random());
        text[place] = static_cast<char>(value);
        char expected[8];
        for (std::size_t i = 0; i < 8; ++i) {
          const char c = text[i];
          expected[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        ASSERT_EQ(UpperCased(Load(text)), Load(expected)) << value << " at " << place;
        char part[8] = {};
        std::memcpy(part, text, place);
        ASSERT_EQ(LoadPart(text, place), Load(part)) << place;
      }
    }
  }
}

}  // namespace
}  // namespace kx::eight
