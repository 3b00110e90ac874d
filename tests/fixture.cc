/*
 * Builds index and record files as byte strings, gives the tests their expected bytes and console
 * texts, and compares or dumps the results. BuildSuite settles each area's offset, fills the
 * records with a positional pattern and then stores the descriptions through WithDescription.
 * Tests call that same helper for their expected records, so the layout it uses must match the
 * program's. Place moves a finished suite to a TempDir on disk or to a map of in-memory files.
 */
#include "fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kx::test {
namespace {

// One length byte, 20 tag bytes, four offset bytes and a last byte that belongs to neither: 1 + 20
// + 4 + 1.
constexpr std::size_t kEntrySize = 26;
// Position of the description's length byte within a record; its characters start one byte later,
// at 25.
constexpr std::size_t kDescriptionAt = 24;

// Positions 0, 1 and 9 give 7, 38 and 30 (286 cut to a byte). As 31 is odd, 256 consecutive
// positions give 256 different values, so a byte shifted by less than that shows.
char Pattern(std::size_t position) {
  return static_cast<char>((position * 31 + 7) & 0xFF);
}

}  // namespace

std::string IndexEntryBytes(const std::string& tag, std::int32_t offset,
                            int tagLength) {
  std::string entry(kEntrySize, '\0');
  // An explicit length may contradict the tag, which is how tests make damaged entries. The loop
  // below stores at most 20 characters whatever this byte says.
  entry[0] = static_cast<char>(tagLength < 0 ? tag.size() : tagLength);
  for (std::size_t i = 0; i < tag.size() && i < 20; ++i) entry[1 + i] = tag[i];
  // Unsigned, so that shifting a negative offset is well defined. The low byte goes first: -724 is
  // 0xFFFFFD2C, stored as 2C FD FF FF.
  const auto value = static_cast<std::uint32_t>(offset);
  for (int i = 0; i < 4; ++i) {
    entry[21 + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  entry[25] = '\x5A';
  return entry;
}

Suite BuildSuite(const std::vector<Area>& areas, std::size_t recordFileSize) {
  Suite suite;
  std::int64_t next = 0;
  std::int64_t end = 0;
  std::vector<std::int64_t> offsets;
  for (const Area& area : areas) {
    // An explicit offset also moves the default for the areas after it: none, 2172, none gives 0,
    // 2172, 2896. A negative one leaves the default where it was.
    const std::int64_t offset = area.offset ? *area.offset : next;
    offsets.push_back(offset);
    if (offset >= 0) {
      next = offset + static_cast<std::int64_t>(kRecord);
      // Records may come in any order, so the file's end is the furthest end seen, not the last
      // one.
      if (next > end) end = next;
    }
    suite.index += IndexEntryBytes(area.tag, static_cast<std::int32_t>(offset),
                                   area.tagLength);
  }
  std::size_t size = static_cast<std::size_t>(end);
  if (recordFileSize > size) size = recordFileSize;
  suite.records.resize(size);
  // The pattern must go in before the descriptions, or it would overwrite them.
  for (std::size_t i = 0; i < size; ++i) suite.records[i] = Pattern(i);
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (offsets[i] >= 0 &&
        offsets[i] + static_cast<std::int64_t>(kRecord) <=
        static_cast<std::int64_t>(size)) {
      // Where two areas share an offset, the later description wins, and the tail of a longer
      // earlier one remains behind it.
      suite.records =
          WithDescription(suite.records, offsets[i], areas[i].description);
    }
  }
  return suite;
}

// For offset 724 and "AB", byte 748 becomes 2 and bytes 749 and 750 the characters. Leftovers of a
// longer old description stay. at() throws if the length byte lies past the end; the size is
// unchanged only if the characters fit too.
std::string WithDescription(std::string records, std::int64_t offset,
                            const std::string& description) {
  const std::size_t at = static_cast<std::size_t>(offset) + kDescriptionAt;
  records.at(at) = static_cast<char>(description.size());
  records.replace(at + 1, description.size(), description);
  return records;
}

std::string DescriptionAt(const std::string& records,
                              std::int64_t offset) {
  const std::size_t at = static_cast<std::size_t>(offset) + kDescriptionAt;
  // Without the unsigned cast, a length byte over 127 could turn negative and then into a huge
  // count.
  return records.substr(at + 1, static_cast<unsigned char>(records[at]));
}

std::vector<std::string> NamesIn(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code forms keep a directory that cannot be opened from throwing: the loop then never
  // starts.
  for (std::filesystem::directory_iterator it(path, error), end;
       !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Dots(std::string text) {
  for (char& c : text) {
    if (c == '.') c = ' ';
  }
  return text;
}

std::string HexDump(const std::string& bytes) {
  std::ostringstream out;
  char line[100];
  for (std::size_t row = 0; row < bytes.size(); row += 16) {
    std::string ascii;
    int used = std::snprintf(line, sizeof line, "%06zx ", row);
    for (std::size_t i = row; i < row + 16; ++i) {
      if (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        used += std::snprintf(line + used, sizeof line - used, " %02x", c);
        ascii += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
      } else {
        // Three blanks stand for each missing byte, so the text column of a short last row stays
        // aligned.
        used += std::snprintf(line + used, sizeof line - used, "   ");
      }
    }
    out << line << "  " << ascii << "\n";
  }
  return out.str();
}

::testing::AssertionResult SameBytes(const std::string& actual,
                                     const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t first = 0;
  // If one string is a prefix of the other, this stops at the shorter length.
  while (first < actual.size() && first < expected.size() &&
         actual[first] == expected[first]) {
    ++first;
  }
  auto failure = ::testing::AssertionFailure();
  failure << "bytes differ at offset " << first << " (actual " << actual.size()
          << " bytes, expected " << expected.size() << ")";
  // Large files are shown around the first difference only.
  const std::size_t from = first >= 64 ? (first - 64) & ~std::size_t{15} : 0;
  // A first difference at 100 starts the dump at 32. HexDump numbers its rows from zero, so add
  // `from` to get file offsets.
  failure << "\nactual from " << from << ":\n"
          << HexDump(actual.substr(std::min(from, actual.size()), 256))
          << "expected from " << from << ":\n"
          << HexDump(expected.substr(std::min(from, expected.size()), 256));
  return failure;
}

TempDir::TempDir() {
  namespace fs = std::filesystem;
  const char* base = std::getenv("TMPDIR");
  const fs::path root =
      base && *base ? fs::path(base) : fs::temp_directory_path();
  // Shared by every TempDir in the process, so successive directories draw different names.
  static std::mt19937_64 random(
      std::random_device{}() ^
      static_cast<std::uint64_t>(
          std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        root / ("kx_test_" + std::to_string(random() % 1000000000000u));
    std::error_code error;
    // False also when the name already exists, so a directory left by another run is never
    // adopted; another name is tried.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  // Passing an error code keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  (void)std::filesystem::remove_all(path_, error);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + File(name));
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string CrLf(const std::string& text) {
  std::string result;
  for (const char c : text) {
    // A CR already in the text is not recognised: "\r\n" becomes "\r\r\n".
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

std::string FromCrLfLines(const std::string& text) {
  std::string lines;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n') {
      EXPECT_TRUE(at > 0 && text[at - 1] == '\r')
          << "a line that does not end in CR LF:\n" << HexDump(text);
      // Only the CR directly before a line feed is dropped; any other stays in the result.
      if (!lines.empty() && lines.back() == '\r') lines.pop_back();
    }
    lines += text[at];
  }
  return lines;
}

std::string Banner(const std::string& port) {
  return "\nKX_DESC/2 v0.1.2 - Update area descriptions from FILEBONE.NA file.\n"
         "Rewrites the descriptions in AREAFILE.KX in place; " +
         port + " console port.\n";
}

std::string RunTail(const std::string& list, int found,
                    const std::vector<std::pair<long, std::string>>& invalid,
                    const std::string& areas) {
  std::string tail = "\xFE Reading " + list + " file\n";
  for (const auto& [number, line] : invalid) {
    tail += "\n! Invalid line #" + std::to_string(number) + ": " + line + "\n";
  }
  return tail + "\xFE Updating area descriptions\n" + areas + "\n\xFE " +
         std::to_string(found) + " FILEBONE areas found and changed\n";
}

std::string UpdatedRecords(const std::string& records, const std::string& first,
                           const std::string& second) {
  // Both records must exist: the second length byte is at 748.
  return WithDescription(WithDescription(records, 0, first), kRecord, second);
}

// `directory` is joined as it stands, so it needs its own trailing separator, and the directory
// must already exist.
void Place(const Suite& suite, const TempDir& dir, const std::string& directory,
           const std::string& index, const std::string& records) {
  dir.Write(directory + index, suite.index);
  dir.Write(directory + records, suite.records);
}

void Place(const Suite& suite, std::map<std::string, std::string>& files,
           const std::string& directory) {
  files[directory + "AREAFILE.KXX"] = suite.index;
  files[directory + "AREAFILE.KX"] = suite.records;
}

}  // namespace kx::test
