#include "suite/area_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "memory_platform.h"

namespace kx {
namespace {

using test::kRecord;
using test::IndexEntryBytes;
using test::MemoryPlatform;

TEST(LoadAreaIndex, CountsWholeEntriesUpToTheTableSize) {
  const struct {
    std::size_t bytes;
    std::uint16_t entries;
    bool overflow;  // more than 2000 whole entries in the file
    std::size_t fileEntries;
  } cases[] = {
      {0, 0, false, 0},            {25, 0, false, 0},
      {26, 1, false, 1},           {27, 1, false, 1},
      {51999, 1999, false, 1999},  {52000, 2000, false, 2000},
      {52025, 2000, false, 2000},  {52026, 2000, true, 2001},
      {60000, 2000, true, 2307},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    std::string index;
    for (std::size_t i = 0; index.size() < c.bytes; ++i) {
      index += IndexEntryBytes("T" + std::to_string(i),
                               static_cast<std::int32_t>(i * kRecord));
    }
    index.resize(c.bytes);
    platform.files["AREAFILE.KXX"] = index;
    platform.watched = "AREAFILE.KXX";
    auto file = platform.OpenReadWrite("AREAFILE.KXX");
    const Result<AreaIndexTable> loaded = LoadAreaIndex(*file);
    ASSERT_TRUE(loaded.ok());
    const AreaIndexTable& table = *loaded;
    EXPECT_EQ(table.overflow, c.overflow) << c.bytes << " bytes";
    EXPECT_EQ(table.entries.size(), c.entries) << c.bytes << " bytes";
    EXPECT_EQ(table.fileEntries, c.fileEntries) << c.bytes << " bytes";
    // One block read of the whole table and one entry more, then the close;
    // only when there is more is the rest read, to count it.
    std::vector<std::string> expected = {"read 52026 at 0"};
    if (c.overflow) {
      expected.push_back("read 65536 at 52026");
      if (c.bytes > 52026) expected.push_back("read 65536 at " + std::to_string(c.bytes));
    }
    expected.push_back("close");
    EXPECT_EQ(platform.operations, expected) << c.bytes << " bytes";
    if (c.entries > 0) {
      const std::uint16_t last = c.entries;
      EXPECT_EQ(table.entries.back().recordOffset, (last - 1) * kRecord);
      EXPECT_EQ(table.entries.back().tag, "T" + std::to_string(last - 1));
    }
  }
}

TEST(LoadAreaIndex, AFailedReadGivesNoEntries) {
  MemoryPlatform platform;
  platform.files["X"] = IndexEntryBytes("ONE", 0) + IndexEntryBytes("TWO", kRecord);
  platform.watched = "X";
  platform.failAt = 1;  // the block read fails
  auto file = platform.OpenReadWrite("X");
  const Result<AreaIndexTable> table = LoadAreaIndex(*file);
  ASSERT_FALSE(table.ok());
  EXPECT_EQ(table.status().text(), "Input/output error");
}

// The entries past those kept are read for their count alone; a read of
// them that fails is a failed read of the index all the same.
TEST(LoadAreaIndex, AFailedReadPastTheKeptEntriesFailsTheIndex) {
  MemoryPlatform platform;
  std::string index;
  for (int i = 0; i < 2100; ++i) index += IndexEntryBytes("T" + std::to_string(i), 0);
  platform.files["X"] = index;
  platform.watched = "X";
  platform.failAt = 2;  // the read of what follows the first 2001 entries
  auto file = platform.OpenReadWrite("X");
  EXPECT_FALSE(LoadAreaIndex(*file).ok());
  platform.failAt = 0;
  auto again = platform.OpenReadWrite("X");
  const Result<AreaIndexTable> whole = LoadAreaIndex(*again);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole->fileEntries, 2100u);
  EXPECT_TRUE(whole->overflow);
}

TEST(RecordOffset, IsSignedLittleEndian) {
  const std::int32_t values[] = {0, 724, 0x01020304, -1, -724,
                                 INT32_MIN, INT32_MAX};
  for (const std::int32_t value : values) {
    const std::string entry = IndexEntryBytes("TAG", value);
    EXPECT_EQ(RecordOffset(reinterpret_cast<const std::uint8_t*>(entry.data())),
              value);
  }
  const std::string entry = IndexEntryBytes("TAG", 0x01020304);
  EXPECT_EQ(entry.substr(21, 4), "\x04\x03\x02\x01");
}

// A tag's counted string as text: a zero byte ends it, a length over 20
// gives JunK; the offset is read whatever the tag.
TEST(DecodeIndexEntry, ReadsTheCountedTag) {
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  const struct {
    std::string tag;
    int length;
    std::string text;
  } cases[] = {
      {"FILES", 5, "FILES"},
      {twenty, 20, twenty},
      {"", 0, ""},
      {twenty, 21, "JunK"},
      {"SHORT", 255, "JunK"},
      {std::string("AB\0CD", 5), 5, "AB"},  // a zero byte ends the text
  };
  for (const auto& c : cases) {
    const std::string entry = IndexEntryBytes(c.tag, -123456, c.length);
    const AreaIndexEntry decoded =
        DecodeIndexEntry(reinterpret_cast<const std::uint8_t*>(entry.data()));
    EXPECT_EQ(decoded.tag, c.text) << "length " << c.length;
    EXPECT_EQ(decoded.recordOffset, -123456);
    EXPECT_EQ(decoded.tagTooLong, c.length > kTagMax);
  }
  // A zero byte at each place of the field, before, at and past the
  // length, and the offset's bytes after the field (which are none of it).
  for (int length = 0; length <= kTagMax; ++length) {
    for (std::size_t zero = 0; zero < 20; ++zero) {
      std::string field = twenty;
      field[zero] = '\0';
      const std::string entry = IndexEntryBytes(field, 0x00414243, length);
      const AreaIndexEntry decoded =
          DecodeIndexEntry(reinterpret_cast<const std::uint8_t*>(entry.data()));
      const std::size_t size =
          std::min(zero, static_cast<std::size_t>(length));
      ASSERT_EQ(decoded.tag, twenty.substr(0, size)) << length << ", " << zero;
    }
  }
}

// Decoding leaves the index's bytes alone, so a second walk sees the same
// tags; a length over 20 is JunK.
TEST(DecodeIndexEntry, GivesTheTagAndOffsetAsValues) {
  const std::string bytes = IndexEntryBytes("ABCDEFGHIJKLMNOPQRST", kRecord) +
                            IndexEntryBytes("LONG", -5, 21) +
                            IndexEntryBytes("", 0);
  const std::string before = bytes;
  const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (int walk = 0; walk < 2; ++walk) {
    const AreaIndexEntry twenty = DecodeIndexEntry(at);
    EXPECT_EQ(twenty.tag, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(twenty.recordOffset, kRecord);
    EXPECT_EQ(DecodeIndexEntry(at + 26).tag, "JunK");
    EXPECT_EQ(DecodeIndexEntry(at + 26).recordOffset, -5);
    EXPECT_EQ(DecodeIndexEntry(at + 52).tag, "");
  }
  EXPECT_EQ(bytes, before);
}

TEST(StoreDescription, WritesACountedStringAndKeepsTheRest) {
  std::uint8_t record[kRecordSize];
  std::memset(record, 'r', sizeof record);
  record[kDescriptionAt] = 30;
  StoreDescription(record, "New text");
  EXPECT_EQ(StoredDescription(record), "New text");
  EXPECT_TRUE(HoldsDescription(record, "New text"));
  EXPECT_FALSE(HoldsDescription(record, "New tex"));
  // The old characters after the new ones stay; the rest of the record too.
  EXPECT_EQ(record[kDescriptionAt + 1 + 8], 'r');
  EXPECT_EQ(record[kDescriptionAt - 1], 'r');
  StoreDescription(record, std::string(50, 'f'));
  EXPECT_EQ(StoredDescription(record), std::string(50, 'f'));
  EXPECT_EQ(record[kDescriptionAt + 51], 'r');
  record[kDescriptionAt] = 60;  // a length byte over 50 shows 50
  EXPECT_EQ(StoredDescription(record), std::string(50, 'f'));
  EXPECT_FALSE(HoldsDescription(record, std::string(50, 'f')));
  // An empty one is its length byte alone.
  StoreDescription(record, "");
  EXPECT_EQ(record[kDescriptionAt], 0);
  EXPECT_EQ(record[kDescriptionAt + 1], 'f');
  EXPECT_EQ(StoredDescription(record), "");
}

}  // namespace
}  // namespace kx
