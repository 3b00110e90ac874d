#ifndef KX_TESTS_FIXTURE_H_
#define KX_TESTS_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Builders for the suite's binary files and helpers to compare bytes.
namespace kx::test {

struct Area {
  Area(std::string tag_, std::string description_,
       std::optional<std::int32_t> offset_ = std::nullopt, int tagLength_ = -1)
      : tag(std::move(tag_)),
        description(std::move(description_)),
        offset(offset_),
        tagLength(tagLength_) {}

  std::string tag;
  std::string description;  // the description stored before a run
  // Byte position of the record; none places it after the previous record.
  // A negative position goes into the index, and no record is made for it.
  std::optional<std::int32_t> offset;
  // Length byte written for the tag; -1 writes the tag's length.
  int tagLength = -1;
};

struct Suite {
  std::string index;    // AREAFILE.KXX
  std::string records;  // AREAFILE.KX
};

// The index and record files for `areas`. Record bytes that the program does
// not own hold a pattern that depends on their position, so any change to
// them shows. The record file ends after the last record, or is padded to
// `recordFileSize` when that is larger.
[[nodiscard]] Suite BuildSuite(const std::vector<Area>& areas,
                               std::size_t recordFileSize = 0);

// One 26-byte index entry.
[[nodiscard]] std::string IndexEntryBytes(const std::string& tag,
                                          std::int32_t offset,
                                          int tagLength = -1);

// `records` with the record at `offset` given `description` as kx_desc
// writes it: the length byte and the characters, the rest unchanged.
[[nodiscard]] std::string WithDescription(std::string records,
                                          std::int64_t offset,
                                          const std::string& description);

// The description stored in the record at `offset`.
[[nodiscard]] std::string DescriptionAt(const std::string& records,
                                            std::int64_t offset);

// A hex dump, 16 bytes to a line, with printable characters beside it.
[[nodiscard]] std::string HexDump(const std::string& bytes);

// Success when `actual` equals `expected` byte for byte; otherwise both as
// hex dumps and the first differing offset.
[[nodiscard]] ::testing::AssertionResult SameBytes(const std::string& actual,
                                                   const std::string& expected);

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string File(const std::string& name) const {
    return path_ + "/" + name;
  }
  void Write(const std::string& name, const std::string& bytes) const;
  [[nodiscard]] std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

// `text` with each '.' as a space: tables of texts write spaces as dots, so
// that spacing shows.
//   EXPECT_EQ(Dots("..AB"), "  AB");
[[nodiscard]] std::string Dots(std::string text);

// The console form of `text`: each "\n" as CR LF.
[[nodiscard]] std::string CrLf(const std::string& text);

// `text`, whose every line must end in CR LF (a failure of the test
// otherwise), with each line ending in a line feed alone.
[[nodiscard]] std::string FromCrLfLines(const std::string& text);

}  // namespace kx::test

#endif  // KX_TESTS_FIXTURE_H_
