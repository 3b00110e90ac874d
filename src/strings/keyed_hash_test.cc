#include "strings/keyed_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "strings/sip_hash.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

// The forms the keyed hash is held to: SipHash-2-4 and -1-3 of the bytes as
// they are, and SipHash-2-4 of a text upper-cased.
std::uint64_t SipHash24(const HashKey& key, const void* data, std::size_t size) {
  return sip::SipHash<2, 4>(key, data, size, false);
}
std::uint64_t SipHash13(const HashKey& key, const void* data, std::size_t size) {
  return sip::SipHash<1, 3>(key, data, size, false);
}
std::uint64_t SipHash24UpperCased(const HashKey& key, std::string_view text) {
  return sip::SipHash<2, 4>(key, text.data(), text.size(), true);
}

// The reference vectors of SipHash-2-4: key 00 01 ... 0f, messages of 0 to
// 15 bytes 00 01 ...
TEST(SipHash24, GivesTheReferenceValues) {
  const HashKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
  unsigned char message[16];
  for (int i = 0; i < 16; ++i) message[i] = static_cast<unsigned char>(i);
  const std::uint64_t expected[] = {
      0x726fdb47dd0e0e31ull, 0x74f839c593dc67fdull, 0x0d6c8009d9a94f5aull,
      0x85676696d7fb7e2dull, 0xcf2794e0277187b7ull, 0x18765564cd99a68dull,
      0xcbc9466e58fee3ceull, 0xab0200f58b01d137ull, 0x93f5f5799a932462ull,
      0x9e0082df0ba9e4b0ull, 0x7a5dbbc594ddb9f3ull, 0xf4b32f46226bada7ull,
      0x751e8fbc860ee5fbull, 0x14ea5627c0843d90ull, 0xf723ca908e7af2eeull,
      0xa129ca6149be45e5ull,
  };
  for (std::size_t size = 0; size < 16; ++size) {
    EXPECT_EQ(SipHash24(key, message, size), expected[size]) << size;
  }
}

// The process's key is drawn at random: it is not the zero key, and two
// texts that differ in one byte hash apart under it.
TEST(SipHash24, TheProcessKeyIsDrawn) {
  const HashKey& key = ProcessHashKey();
  EXPECT_FALSE(key.k0 == 0 && key.k1 == 0);
  EXPECT_EQ(&key, &ProcessHashKey());
  std::set<std::uint64_t> hashes;
  for (int i = 0; i < 1000; ++i) {
    const std::string text = "TAG" + std::to_string(i);
    hashes.insert(SipHash24(key, text.data(), text.size()));
  }
  EXPECT_EQ(hashes.size(), 1000u);
}

// Hashing a text as upper-cased gives the hash of the text upper-cased,
// a to z only, for every byte value at every place of texts of 0 to 40
// bytes; SipHash-2-4's form ties the rounds to the reference values above.
TEST(SipHash, HashesATextAsItsUpperCasedForm) {
  std::mt19937 random(13);
  const HashKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
  for (std::size_t size = 0; size <= 40; ++size) {
    for (int round = 0; round < 300; ++round) {
      std::string text(size, '\0');
      for (char& c : text) c = static_cast<char>(random());
      if (size > 0) text[random() % size] = static_cast<char>(round % 256);
      std::string upper = text;
      for (char& c : upper) c = UpperCaseChar(c);
      ASSERT_EQ(SipHash24UpperCased(key, text), SipHash24(key, upper.data(), upper.size()));
      ASSERT_EQ(SipHash13UpperCased(key, text), SipHash13(key, upper.data(), upper.size()));
    }
  }
  // Fewer rounds give another function.
  EXPECT_NE(SipHash13(key, "TOOLS", 5), SipHash24(key, "TOOLS", 5));
}

}  // namespace
}  // namespace kx
