#include "list/tag_index.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "strings/string_routines.h"

namespace kx {
namespace {

TextList FillList(const std::vector<std::string>& entries) {
  TextList list;
  for (const auto& entry : entries) list.Append(entry.c_str());
  return list;
}

// Every word hashed alike: each lookup walks one run of slots, so that a
// probe that stops early or runs past its run shows.
std::uint32_t SameForEveryWord(const HashKey&, std::string_view) { return 7; }
// Only the length tells words apart: tags of one length collide, the
// others spread.
std::uint32_t ByLength(const HashKey&, std::string_view word) {
  return static_cast<std::uint32_t>(word.size());
}

// The hashers the sets are held to: the keyed one under the process's key,
// under an all-zero key, and two degenerate ones.
std::vector<WordHasher> Hashers() {
  WordHasher keyed;
  WordHasher zeroKey;
  zeroKey.key = HashKey{};
  WordHasher same;
  same.hash = &SameForEveryWord;
  WordHasher byLength;
  byLength.hash = &ByLength;
  return {keyed, zeroKey, same, byLength};
}

// A word of a padded line is found as the same word alone, whatever the
// bytes after it: tags and near misses of every length to 20, each followed
// by letters that would make another tag.
TEST(TagSet, AWordOfAPaddedLineIsFoundAsTheWordAlone) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  std::vector<std::string> tags;
  for (std::size_t n = 1; n <= 20; ++n) tags.push_back(letters.substr(0, n));
  for (const WordHasher& hasher : Hashers()) {
    const TagSet set(tags, hasher);
    for (std::size_t n = 0; n <= 21; ++n) {
      for (const std::string& word :
           {UpperCased(letters.substr(0, n)), letters.substr(1, n)}) {
        const std::string line = word + letters;  // eight bytes readable
        const std::string_view inLine(line.data(), word.size());
        ASSERT_EQ(set.FindPadded(inLine), set.Find(word)) << word;
      }
      if (n >= 1 && n <= 20) {
        ASSERT_GE(set.Find(letters.substr(0, n)), 0) << n;
      }
    }
  }
}

// Sixteen tags fill the smallest table that would hold them; the table is
// kept at most half full, so a list tag that the suite lacks, and a lookup
// of it, still find an empty slot, whatever the hash.
TEST(TagIndex, ATagTheSuiteLacksIsFoundToBeMissing) {
  std::vector<std::string> tags;
  std::vector<std::string> entries;
  for (int i = 0; i < 16; ++i) {
    tags.push_back("AREA" + std::to_string(i));
    entries.push_back("area" + std::to_string(i) + " Area " + std::to_string(i));
  }
  entries.push_back("OTHER Not in the suite");
  const TextList list = FillList(entries);
  for (const WordHasher& hasher : Hashers()) {
    const TagIndex index(tags, list, hasher);
    EXPECT_EQ(index.Find("OTHER"), 0);
    EXPECT_EQ(index.Find("AREA15"), 16);
    EXPECT_EQ(index.Find("area0"), 1);
    EXPECT_EQ(index.Find("AREA1"), 2);  // a prefix of AREA10 to AREA15
  }
}

// With every word in one run of slots, each tag keeps its own number, in
// any case, and no other word is taken for one.
TEST(TagSet, EachTagKeepsItsNumberWhenEveryHashCollides) {
  std::vector<std::string> tags;
  for (int i = 0; i < 300; ++i) tags.push_back("Tag" + std::to_string(i));
  tags.push_back("TAG7");  // a repeat, in another case
  // Bytes that differ from each other as a capital from a small letter
  // does, but are no letters: other tags.
  tags.push_back("A@[\\]^B");
  tags.push_back("LONGER@TAG[1]");
  for (const WordHasher& hasher : Hashers()) {
    const TagSet set(tags, hasher);
    ASSERT_EQ(set.size(), 302u);
    for (int i = 0; i < 300; ++i) {
      const std::string tag = "tag" + std::to_string(i);
      EXPECT_EQ(set.Find(tag), i) << tag;
      EXPECT_EQ(set.Find(UpperCased(tag)), i) << tag;
      EXPECT_EQ(set.Find("Tag" + std::to_string(i)), i) << tag;  // as given
      EXPECT_EQ(set.NumberOfTagAt(static_cast<std::size_t>(i)), i);
    }
    EXPECT_EQ(set.NumberOfTagAt(300), 7);
    EXPECT_EQ(set.Find("a@[\\]^b"), 300);
    EXPECT_EQ(set.Find("longer@tag[1]"), 301);
    for (const char* other : {"Tag300", "Tag", "Tag07", "", "Tag1 ", "xTag1",
                              "A`{|}~B", "a`{|}~b", "LONGER`TAG[1]",
                              "LONGER@TAG{1}"}) {
      EXPECT_EQ(set.Find(other), -1) << other;
    }
  }
}

// The word set holds each word once in any case, through every growth of
// its table, whatever the hash.
TEST(WordSet, HoldsEachWordOnceInAnyCase) {
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) words.push_back("Word" + std::to_string(i));
  std::vector<std::string> upper = words;
  for (std::string& word : upper) word = UpperCased(word);
  for (const WordHasher& hasher : Hashers()) {
    WordSet set(hasher);
    for (const std::string& word : words) EXPECT_TRUE(set.Insert(word)) << word;
    for (const std::string& word : upper) EXPECT_FALSE(set.Insert(word)) << word;
    EXPECT_TRUE(set.Insert("Word3000"));
    EXPECT_FALSE(set.Insert("wORD0"));
  }
}

// A tag given twice, in another case, has one number, and the index finds
// each given tag by its place as it finds it by its name.
TEST(TagIndex, FindsEachGivenTagByItsPlace) {
  const std::vector<std::string> tags = {"Tools", "games", "TOOLS", "news"};
  const TagSet set(tags);
  EXPECT_EQ(set.size(), 3u);
  EXPECT_EQ(set.NumberOfTagAt(0), set.NumberOfTagAt(2));
  EXPECT_NE(set.NumberOfTagAt(0), set.NumberOfTagAt(1));
  const TextList list = FillList({"news Latest", "tools Disk tools", "x y"});
  const TagIndex index(tags, list);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(index.FindTagAt(i), index.Find(tags[i])) << tags[i];
  }
  EXPECT_EQ(index.FindTagAt(2), 2);
  EXPECT_EQ(index.FindTagAt(1), 0);
}

// A set holds up to kMostTags distinct tags, each found; one more is
// refused, never stored where another's number would be.
TEST(TagSet, HoldsUpToItsMostTags) {
  std::vector<std::string> tags;
  for (std::size_t i = 0; i < TagSet::kMostTags; ++i) tags.push_back("T" + std::to_string(i));
  const TagSet set(tags);
  EXPECT_EQ(set.size(), TagSet::kMostTags);
  EXPECT_EQ(set.Find("t" + std::to_string(TagSet::kMostTags - 1)),
            static_cast<int>(TagSet::kMostTags - 1));
  tags.push_back("ONE MORE");
  EXPECT_THROW(TagSet{tags}, std::length_error);
}

}  // namespace
}  // namespace kx
