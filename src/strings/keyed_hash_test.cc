#include "strings/keyed_hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "strings/string_routines.h"

namespace kx {
namespace {

// A word's hash is its upper-cased form's, for every byte value at every
// place of words of 0 to 40 bytes (a to z alone upper-cased), under any
// key.
TEST(UpperCasedHash, HashesAWordAsItsUpperCasedForm) {
  std::mt19937_64 random(13);
  for (std::size_t size = 0; size <= 40; ++size) {
    for (int round = 0; round < 300; ++round) {
      const HashKey key{random() | 1, random()};
      std::string word(size, '\0');
      for (char& c : word) c = static_cast<char>(random());
      if (size > 0) word[random() % size] = static_cast<char>(round % 256);
      std::string upper = word;
      for (char& c : upper) c = UpperCaseChar(c);
      ASSERT_EQ(UpperCasedHash(key, word), UpperCasedHash(key, upper))
          << size << " bytes";
    }
  }
  const HashKey key = ProcessHashKey();
  EXPECT_EQ(UpperCasedHash(key, "Tools"), UpperCasedHash(key, "TOOLS"));
  // Only a to z: "`" and "{" are not "@" and "[", nor 0xE9 0xC9.
  EXPECT_NE(UpperCasedHash(key, "`{"), UpperCasedHash(key, "@["));
  EXPECT_NE(UpperCasedHash(key, "\xE9"), UpperCasedHash(key, "\xC9"));
}

// The process's key is drawn at random: an odd multiplier, not the key of
// no one, and a thousand tags hash apart under it; a word and the word
// with a zero byte after it differ.
TEST(UpperCasedHash, TheProcessKeyIsDrawn) {
  const HashKey& key = ProcessHashKey();
  EXPECT_EQ(key.multiplier & 1, 1u);
  EXPECT_FALSE(key.multiplier == 1 && key.seed == 0);
  EXPECT_EQ(&key, &ProcessHashKey());
  std::set<std::uint32_t> hashes;
  for (int i = 0; i < 1000; ++i) hashes.insert(UpperCasedHash(key, "TAG" + std::to_string(i)));
  EXPECT_GE(hashes.size(), 999u);
  EXPECT_NE(UpperCasedHash(key, "AB"), UpperCasedHash(key, std::string("AB\0", 3)));
}

// Tags chosen to share one slot of a 4096-slot table under a fixed
// function (the low twelve bits of FNV-1a) spread over the table under a
// drawn key as any tags do: no slot takes more than a handful.
TEST(UpperCasedHash, TagsCraftedForAFixedFunctionSpread) {
  auto fnv = [](const std::string& word) {
    std::uint32_t hash = 2166136261u;
    for (const char c : word) {
      hash ^= static_cast<unsigned char>(UpperCaseChar(c));
      hash *= 16777619u;
    }
    return hash;
  };
  std::mt19937 random(7);
  std::set<std::string> crafted;
  std::string tag = "AxxxxxxZ";
  while (crafted.size() < 4096) {
    for (int i = 1; i <= 6; ++i) tag[i] = static_cast<char>('A' + random() % 26);
    if ((fnv(tag) & 4095) == 0) crafted.insert(tag);
  }
  for (int draw = 0; draw < 5; ++draw) {
    std::mt19937_64 keys(100 + draw);
    const HashKey key{keys() | 1, keys()};
    std::vector<int> slots(4096, 0);
    for (const std::string& word : crafted) ++slots[UpperCasedHash(key, word) & 4095];
    // 4096 words in 4096 slots: about 1 each, and by chance at most ten.
    EXPECT_LE(*std::max_element(slots.begin(), slots.end()), 10) << draw;
  }
}

}  // namespace
}  // namespace kx
