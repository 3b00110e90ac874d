#ifndef KX_TESTS_FIXTURE_H_
#define KX_TESTS_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Builders for the suite's binary files, what kx_desc prints of a run, and
// helpers to compare bytes.
namespace kx::test {

// The size of a record of AREAFILE.KX.
inline constexpr int kRecord = 724;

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

// The names in the directory `path`, sorted; none when it cannot be read.
[[nodiscard]] std::vector<std::string> NamesIn(const std::string& path);

// `text` with each '.' as a space: tables of texts write spaces as dots, so
// that spacing shows.
//   EXPECT_EQ(Dots("..AB"), "  AB");
[[nodiscard]] std::string Dots(std::string text);

// The console form of `text`: each "\n" as CR LF.
[[nodiscard]] std::string CrLf(const std::string& text);

// `text`, whose every line must end in CR LF (a failure of the test
// otherwise), with each line ending in a line feed alone.
[[nodiscard]] std::string FromCrLfLines(const std::string& text);

// The first lines of every run of kx_desc (with line feeds), for the system
// the program is a port for ("Linux", "Windows").
[[nodiscard]] std::string Banner(const std::string& port);

// The lines of a complete run from the reading of the list on (with line
// feeds): the list's name as shown, the invalid lines it holds (as the
// message quotes them, each with its number), the areas' dots or lines
// ("" on a console that is no terminal), and the count of areas found.
[[nodiscard]] std::string RunTail(
    const std::string& list, int found,
    const std::vector<std::pair<long, std::string>>& invalid = {},
    const std::string& areas = "");

// `records` with the descriptions of the records at offsets 0 and kRecord
// rewritten to `first` and `second`, as a run writes them.
[[nodiscard]] std::string UpdatedRecords(const std::string& records,
                                         const std::string& first,
                                         const std::string& second);

// Writes the suite's index and records as `directory` + `index` and
// `directory` + `records`: into a directory of the test, or into the files
// of an in-memory platform.
void Place(const Suite& suite, const TempDir& dir, const std::string& directory,
           const std::string& index = "AREAFILE.KXX",
           const std::string& records = "AREAFILE.KX");
void Place(const Suite& suite, std::map<std::string, std::string>& files,
           const std::string& directory);

}  // namespace kx::test

#endif  // KX_TESTS_FIXTURE_H_
