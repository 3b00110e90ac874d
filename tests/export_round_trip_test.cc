// kx_areas --export against kx_desc on random suites: the list exported,
// read back by a run after any changes to the descriptions, gives every
// exported area its description again, byte for byte, and leaves every
// other byte as the changes left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

#include "app/kx_areas.h"
#include "app/kx_desc.h"
#include "fixture.h"
#include "memory_platform.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

using test::kRecord;
using test::Area;
using test::BuildSuite;
using test::DescriptionAt;
using test::MemoryPlatform;
using test::SameBytes;
using test::WithDescription;

const std::string kKx = "S\\AREAFILE.KX";
const std::string kKxx = "S\\AREAFILE.KXX";

// A text of `length` bytes drawn from `alphabet`, at times with one byte of
// `odd` in it.
std::string Text(std::mt19937& random, std::size_t length,
                 const std::string& alphabet, const std::string& odd) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += alphabet[random() % alphabet.size()];
  }
  if (!text.empty() && !odd.empty() && random() % 6 == 0) {
    text[random() % text.size()] = odd[random() % odd.size()];
  }
  return text;
}

struct RandomSuite {
  std::vector<Area> areas;
  test::Suite files;
};

// Tags at and past the reader's limits (one to 20 characters, the cleaning
// from the 17th character of "tag description" on, duplicates in another
// case, a length byte over 20), descriptions of zero to 50 bytes with the
// characters the reader turns into spaces or that end a line, records in
// any order, shared or overlapping, cut short or at a negative offset.
RandomSuite MakeSuite(std::mt19937& random) {
  const std::string word = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-!.";
  const std::string odd = std::string("@~^`{} \t\x1b\x7f\x0d\x0a\x1a\xe9\x82", 16) +
                          std::string(1, '\0');
  const std::string text = word + "      ,;:()[]|?/&";
  RandomSuite suite;
  const std::size_t count = 1 + random() % 24;
  std::int32_t next = static_cast<std::int32_t>(random() % 3) * 100;
  for (std::size_t i = 0; i < count; ++i) {
    std::string tag = Text(random, 1 + random() % 20, word, odd);
    if (!suite.areas.empty() && random() % 8 == 0) {
      tag = suite.areas[random() % suite.areas.size()].tag;
      for (char& c : tag) c = (random() % 2) ? static_cast<char>(c ^ 0x20) : c;
      tag = tag.substr(0, 20);
    }
    std::string description = Text(random, random() % 51, text, odd);
    if (random() % 3 == 0) description = Text(random, 2 + random() % 10, word, "") +
                                         " " + Text(random, 1 + random() % 30, word, "");
    description = description.substr(0, 50);
    std::int32_t offset = next;
    const unsigned where = random() % 40;
    if (where == 0 && !suite.areas.empty()) {
      offset = *suite.areas[random() % suite.areas.size()].offset;  // shared
    } else if (where == 1) {
      offset = next - static_cast<std::int32_t>(random() % 700);  // overlaps
      if (offset < 0) offset = 0;
    } else if (where == 2) {
      offset = -kRecord;
    } else {
      next += static_cast<std::int32_t>(kRecord + random() % 50);
    }
    const int tagLength = random() % 30 == 0 ? 21 + static_cast<int>(random() % 200) : -1;
    suite.areas.push_back(Area(tag, description, offset, tagLength));
  }
  // The last record cut short, now and then.
  std::size_t size = 0;
  for (const Area& area : suite.areas) {
    if (*area.offset >= 0) {
      size = std::max(size, static_cast<std::size_t>(*area.offset) + kRecord);
    }
  }
  suite.files = BuildSuite(suite.areas, size);
  if (random() % 10 == 0 && size > 100) suite.files.records.resize(size - 100);
  // A length byte over 50, now and then.
  for (const Area& area : suite.areas) {
    const std::size_t at = static_cast<std::size_t>(*area.offset) + 24;
    if (*area.offset >= 0 && at < suite.files.records.size() &&
        random() % 25 == 0) {
      suite.files.records[at] = static_cast<char>(51 + random() % 200);
    }
  }
  return suite;
}

// The areas of an exported list: tag to description, the first line of a
// tag counting, compared as a run compares tags.
std::map<std::string, std::string> ExportedAreas(const std::string& list,
                                                 std::size_t* lines) {
  std::map<std::string, std::string> areas;
  *lines = 0;
  for (std::size_t at = 0, end; (end = list.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    const std::string line = list.substr(at, end - at);
    if (line.rfind("AREA ", 0) != 0) continue;
    ++*lines;
    const std::size_t tagEnd = line.find(' ', 5);
    const std::string tag = line.substr(5, tagEnd - 5);
    EXPECT_EQ(line.substr(tagEnd, 5), " 0 - ") << line;
    EXPECT_TRUE(areas.emplace(UpperCased(tag), line.substr(tagEnd + 5)).second)
        << "a tag exported twice: " << line;
  }
  return areas;
}

TEST(ExportRoundTrip, AnExportedListGivesEveryAreaItsDescriptionBack) {
  std::mt19937 random(20261224);
  int exportedInAll = 0;
  int commentedInAll = 0;
  int suitesWithNothingToWrite = 0;
  int rewrittenNamed = 0;  // suites whose export named an area it rewrites
  constexpr int kSuites = 250;
  for (int round = 0; round < kSuites; ++round) {
    const RandomSuite suite = MakeSuite(random);
    MemoryPlatform exporter;
    exporter.environment = {{"KESTRIX", "S"}};
    exporter.files[kKxx] = suite.files.index;
    exporter.files[kKx] = suite.files.records;
    ASSERT_EQ(RunKxAreas({"--export"}, exporter), ExitCode::kSuccess)
        << exporter.standardError;
    const std::string list = exporter.standardOutput;
    ASSERT_EQ(list.rfind("% Areas of the suite in S\\, records from "
                         "S\\AREAFILE.KX, exported by kx_areas ", 0), 0u)
        << list;
    std::size_t lines = 0;
    const std::map<std::string, std::string> exported = ExportedAreas(list, &lines);
    exportedInAll += static_cast<int>(lines);
    for (std::size_t at = 0; (at = list.find("\r\n%", at)) != std::string::npos; ++at) {
      ++commentedInAll;
    }

    // What a run would leave: each entry before the first bad offset whose
    // record can be read whole and whose tag the list names gets that
    // tag's description, in index order.
    auto model = [&](std::string records) {
      for (const Area& area : suite.areas) {
        const std::int32_t offset = *area.offset;
        if (offset < 0) break;
        if (static_cast<std::size_t>(offset) + kRecord > records.size()) continue;
        const std::string tag =
            area.tagLength > 20 ? "JUNK" : UpperCased(area.tag.substr(0, area.tag.find('\0')));
        const auto it = exported.find(tag);
        if (it != exported.end()) records = WithDescription(records, offset, it->second);
      }
      return records;
    };

    // The run on the unchanged suite: -c writes only what the model
    // changes (nothing, unless two entries of one tag hold two
    // descriptions), and a plain run leaves what the model leaves.
    // A run stops at a bad offset, as the export does.
    const bool stops = std::any_of(suite.areas.begin(), suite.areas.end(),
                                   [](const Area& a) { return *a.offset < 0; });
    const ExitCode ends = stops ? ExitCode::kFailure : ExitCode::kSuccess;
    MemoryPlatform again;
    again.environment = exporter.environment;
    again.files = exporter.files;
    again.files["X.NA"] = list;
    again.watched = kKx;
    ASSERT_EQ(RunKxDesc({"-c", "X.NA"}, again), ends)
        << again.standardError;
    const std::string unchanged = model(suite.files.records);
    EXPECT_TRUE(SameBytes(again.files[kKx], unchanged)) << "round " << round;
    const bool writes = std::any_of(
        again.operations.begin(), again.operations.end(),
        [](const std::string& op) { return op.rfind("write", 0) == 0; });
    EXPECT_EQ(writes, unchanged != suite.files.records) << "round " << round;
    suitesWithNothingToWrite += !writes;
    // The export named every area that this run rewrote, and no other.
    std::set<std::int64_t> written;
    for (const std::string& op : again.operations) {
      if (op.rfind("write 724 at ", 0) == 0) written.insert(std::stoll(op.substr(13)));
    }
    std::set<std::int64_t> named;
    const std::string said = exporter.standardError;
    const std::string mark = "would be rewritten by a run of the export";
    for (std::size_t at = 0; (at = said.find("kx_areas: entry ", at)) != std::string::npos;
         ++at) {
      const std::size_t end = said.find('\n', at);
      if (said.substr(at, end - at).find(mark) == std::string::npos) continue;
      const std::size_t number = std::stoul(said.substr(at + 16));
      named.insert(*suite.areas[number - 1].offset);
    }
    EXPECT_EQ(named, written) << "round " << round << "\n" << said;
    // The same export in UTF-8, read back with --from UTF-8, does what the
    // export in the suite's own code page does.
    MemoryPlatform utf8;
    utf8.environment = exporter.environment;
    utf8.files = exporter.files;
    ASSERT_EQ(RunKxAreas({"--export", "--to", "UTF-8"}, utf8), ExitCode::kSuccess);
    utf8.files["U.NA"] = utf8.standardOutput;
    ASSERT_EQ(RunKxDesc({"-c", "--from", "UTF-8", "U.NA"}, utf8), ends)
        << utf8.standardError;
    EXPECT_TRUE(SameBytes(utf8.files[kKx], again.files[kKx])) << "round " << round;
    rewrittenNamed += !named.empty();

    // Changes to the descriptions, then a run with the exported list.
    std::string changed = suite.files.records;
    for (const Area& area : suite.areas) {
      const std::int32_t offset = *area.offset;
      if (offset < 0 || static_cast<std::size_t>(offset) + kRecord > changed.size() ||
          random() % 2 == 0) {
        continue;
      }
      changed = WithDescription(changed, offset,
                                Text(random, random() % 51, "abcXYZ 0123~@", ""));
    }
    MemoryPlatform undo;
    undo.environment = exporter.environment;
    undo.files = exporter.files;
    undo.files[kKx] = changed;
    undo.files["X.NA"] = list;
    ASSERT_EQ(RunKxDesc({"X.NA"}, undo), ends) << undo.standardError;
    EXPECT_TRUE(SameBytes(undo.files[kKx], model(changed))) << "round " << round;
    // An area whose line was exported has its own description back.
    for (const Area& area : suite.areas) {
      const std::int32_t offset = *area.offset;
      if (offset < 0) break;
      if (static_cast<std::size_t>(offset) + kRecord > changed.size() ||
          area.tagLength > 20) {
        continue;
      }
      const auto it = exported.find(UpperCased(area.tag));
      if (it == exported.end()) continue;
      const std::string before =
          std::string(1, suite.files.records[static_cast<std::size_t>(offset) + 24]) +
          suite.files.records.substr(static_cast<std::size_t>(offset) + 25,
                                     static_cast<unsigned char>(
                                         suite.files.records[static_cast<std::size_t>(offset) + 24]));
      if (before.substr(1) != it->second) continue;  // another entry's line
      EXPECT_EQ(undo.files[kKx].substr(static_cast<std::size_t>(offset) + 24,
                                       before.size()),
                before)
          << "round " << round << ", tag " << area.tag;
    }
  }
  // The rounds reach both sides of the export, and mostly suites in line.
  EXPECT_GT(exportedInAll, 1000);
  EXPECT_GT(commentedInAll, 200);
  EXPECT_GT(suitesWithNothingToWrite, kSuites / 2);
  EXPECT_GT(rewrittenNamed, 0);
}

}  // namespace
}  // namespace kx
