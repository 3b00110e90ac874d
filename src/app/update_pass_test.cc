/*
 * Tests the lookup of a tag in the text list and the pass that rewrites area records. The lookup
 * is checked on a table of cases and against a plain scan of random lists. The pass runs over a
 * suite held in memory: the index and records are given to the platform, the list is filled, the
 * entries are matched to it, and the resulting bytes, messages and sequence of seeks, reads and
 * writes are compared. The list is global state, to be released with ListFree after use.
 */
#include "app/update_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/area_match.h"
#include "fixture.h"
#include "list/tag_index.h"
#include "list/text_list.h"
#include "memory_platform.h"
#include "strings/string_routines.h"
#include "suite/area_files.h"

namespace kx {
namespace {

using test::Area;
using test::BuildSuite;
using test::MemoryPlatform;
using test::SameBytes;
using test::WithDescription;

void FillList(const std::vector<std::string>& entries) {
  ListCreate();
  for (const auto& entry : entries) ListAppend(entry.c_str());
}

TEST(FindAreaDescription, FirstEntryWhoseFirstWordMatchesWins) {
  FillList({"TOOLS Disk  tools", "tools Other tools", "files lower Case",
            "TAG", "TAG2  ", "JUNK Junk area", "X\xE9 accented"});
  const struct {
    const char* tag;
    bool found;
    const char* description;
  } cases[] = {
      {"Tools", true, "Disk  tools"},
      {"TOOLS", true, "Disk  tools"},
      {"FILES", true, "lower Case"},
      {"TAG", true, ""},
      {"TAG2", true, ""},
      {"JunK", true, "Junk area"},
      {"X\xE9", true, "accented"},
      {"x\xC9", false, ""},  // only a to z are case-blind
      {"TOO", false, ""},
      {"TOOLSX", false, ""},
      {"TOOLS Disk", false, ""},  // a tag with a space never matches
      {"", false, ""},
  };
  // The tags expected to miss go into the index too, so a miss comes from the list and not from a
  // tag the index was never built for.
  std::vector<std::string> tags;
  for (const auto& c : cases) tags.push_back(c.tag);
  const TagIndex index(tags);
  for (const auto& c : cases) {
    const std::string tag = c.tag;
    const std::optional<std::string> found = FindAreaDescription(index, tag);
    EXPECT_EQ(found.has_value(), c.found) << c.tag;
    if (found) {
      EXPECT_EQ(*found, c.description) << c.tag;
    }
    EXPECT_EQ(tag, c.tag);  // the caller's tag is left as it was
  }
  ListFree();
}

// The lookup as a plain scan of the list with the word routines: the
// reference that the indexed lookup must agree with.
bool FindByScan(const std::string& tag, std::string& description) {
  char entry[256], upper[256], first[256], found[256];
  for (std::int32_t n = 1; n <= ListCount(); ++n) {
    (void)ListGet(entry, n);
    // Only the copy is upper-cased, for the comparison; the description is cut from the entry
    // itself, so "files lower Case" gives "lower Case" for FILES.
    std::strcpy(upper, entry);
    for (char* p = upper; *p; ++p) {
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
    if (tag != ExtractWords(first, 1, 1, upper)) continue;
    // Takes the words from the second to the last. An entry of one word, such as "TAG", asks for 1
    // - 1 = 0 words and so gives an empty description.
    description = ExtractWords(
        found, 2, static_cast<std::uint8_t>(WordCount(entry) - 1), entry);
    return true;
  }
  return false;
}

TEST(FindAreaDescription, AgreesWithAPlainScanOfTheList) {
  std::mt19937 random(11);
  // Six characters and words of at most three make repeated tags frequent. As the space is one of
  // them, entries may start with spaces or hold more than two words, and tags may contain a space.
  // The byte \xE1 must pass through without case folding.
  const std::string letters = "aAbB \xE1";
  auto word = [&] {
    std::string w;
    const int length = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < length; ++i) w += letters[random() % letters.size()];
    return w;
  };
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> entries;
    // The count may be 0, so an empty list can occur here as well.
    const int count = static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) entries.push_back(word() + " " + word());
    std::vector<std::string> tags;
    for (int probe = 0; probe < 100; ++probe) tags.push_back(word());
    FillList(entries);
    const TagIndex index(tags);
    for (const std::string& tag : tags) {
      // FindByScan compares the tag as it is given and needs it in capitals, while
      // FindAreaDescription gets the mixed-case tag and has to fold it itself.
      std::string upper = tag;
      for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      std::string expected;
      const bool expectedFound = FindByScan(upper, expected);
      const std::optional<std::string> found = FindAreaDescription(index, tag);
      ASSERT_EQ(found.has_value(), expectedFound) << tag;
      if (expectedFound) {
        ASSERT_EQ(*found, expected) << tag;
      }
    }
    ListFree();
  }
}

TEST(FindAreaDescription, EmptyListFindsNothing) {
  FillList({});
  EXPECT_FALSE(FindAreaDescription(TagIndex({"tools"}), "tools"));
  ListFree();
}

// Runs the pass on a suite in memory and keeps the platform, so that a test can look at the files,
// messages and operations afterwards.
class UpdatePassTest : public ::testing::Test {
 protected:
  void TearDown() override { ListFree(); }

  // Loads `suite`'s index, matches it against `entries` and runs the pass
  // over its records.
  UpdateResult Run(const test::Suite& suite,
                   const std::vector<std::string>& entries,
                   PassMode mode = PassMode::kRewrite) {
    platform_.files["KXX"] = suite.index;
    platform_.files["KX"] = suite.records;
    // Only operations on the records are noted, so loading the index leaves no trace in the
    // sequences the tests expect.
    platform_.watched = "KX";
    const AreaIndexTable table = LoadAreaIndex(*platform_.OpenReadOnly("KXX"));
    EXPECT_FALSE(table.readFailed);
    // MatchAreas is given the entries alone and finds their lines in the global list, so the list
    // must be filled before it is called.
    FillList(entries);
    Console console(platform_, LineEnds::kLf);
    auto records = platform_.OpenReadWrite("KX");
    return RunUpdatePass(table.entries, MatchAreas(table.entries), *records,
                         console, mode);
  }

  MemoryPlatform platform_;
};

TEST_F(UpdatePassTest, RewritesTheDescriptionOfEveryAreaFound) {
  // Thirty characters, so that the ten of "New  tools" leave twenty behind. The 31 bytes checked
  // below, from offset 24 of the record, are the length 10, those ten characters and these last
  // twenty.
  const std::string old30 = "an old description of thirty c";
  const test::Suite suite = BuildSuite({
      {"TOOLS", old30, 724 * 2},
      {"games", "Games", 0},
      {"NOTLISTED", "Stays", 724},
      {"SAME", "Same text", 724 * 3},
  });
  const UpdateResult result =
      Run(suite, {"GAMES First games", "games Second games",
                  "tools New  tools", "SAME Same text"});
  EXPECT_EQ(result.status, UpdateStatus::kDone);
  // Three of the four entries are listed. SAME counts although its text stays equal, and of the
  // two lines for GAMES the first one wins.
  EXPECT_EQ(result.found, 3);
  EXPECT_EQ(platform_.terminal, "...");
  EXPECT_EQ(platform_.standardError, "");

  std::string expected = WithDescription(suite.records, 724 * 2, "New  tools");
  expected = WithDescription(expected, 0, "First games");
  EXPECT_TRUE(SameBytes(platform_.files["KX"], expected));
  // The shorter description leaves the old characters behind it.
  EXPECT_EQ(platform_.files["KX"].substr(724 * 2 + 24, 31),
            "\x0A" "New  tools" + old30.substr(10));
  // The records, which lie together, are read in one sweep; then a
  // positioning per entry, and a positioning and a write per area found,
  // even when the description does not change.
  EXPECT_EQ(platform_.operations,
            (std::vector<std::string>{
                "seek 0", "read 2896",                 //
                "seek 1448", "seek 1448", "write 724",  //
                "seek 0", "seek 0", "write 724",        //
                "seek 724",                             //
                "seek 2172", "seek 2172", "write 724"}));
}

// Records spread far apart are read one by one: a sweep would read mostly
// bytes that no entry names.
TEST_F(UpdatePassTest, ReadsRecordsSpreadFarApartOneByOne) {
  // One sweep over these would read 101 * 724 = 73124 bytes to get three records of 724.
  const test::Suite suite = BuildSuite({
      {"TOOLS", "tools", 724 * 2},
      {"games", "Games", 0},
      {"FAR", "far", 724 * 100},
  });
  const UpdateResult result = Run(suite, {"tools New tools", "FAR New far"});
  EXPECT_EQ(result.found, 2);
  // Reading leaves the position behind the record, so each write needs a second seek to the same
  // offset. The area "games" is not in the list: its record is read, but no write follows.
  EXPECT_EQ(platform_.operations,
            (std::vector<std::string>{
                "seek 1448", "read 724", "seek 1448", "write 724",  //
                "seek 0", "read 724",                               //
                "seek 72400", "read 724", "seek 72400", "write 724"}));
  std::string expected = WithDescription(suite.records, 724 * 2, "New tools");
  expected = WithDescription(expected, 724 * 100, "New far");
  EXPECT_TRUE(SameBytes(platform_.files["KX"], expected));
}

TEST_F(UpdatePassTest, StoresAtMostFiftyCharacters) {
  const test::Suite suite = BuildSuite({{"AB", "x"}});
  // The three characters past the fiftieth differ from the rest, so storing 53, or the wrong 50,
  // shows in the comparison of bytes.
  const std::string long53 = std::string(50, 'L') + "xyz";
  const UpdateResult result = Run(suite, {"AB " + long53});
  EXPECT_EQ(result.found, 1);
  EXPECT_TRUE(SameBytes(platform_.files["KX"],
                        WithDescription(suite.records, 0, std::string(50, 'L'))));
}

TEST_F(UpdatePassTest, OversizedTagLengthIsLookedUpAsJunk) {
  // The 21 is the length given for the tag, though WHATEVER has 8 letters. Such an entry is looked
  // up as JUNK, so the "junk" line of the list rewrites its record.
  const test::Suite suite = BuildSuite({{"WHATEVER", "old", {}, 21}});
  const UpdateResult result = Run(suite, {"junk Junk  area"});
  EXPECT_EQ(result.found, 1);
  EXPECT_EQ(test::StoredDescription(platform_.files["KX"], 0), "Junk  area");
}

TEST_F(UpdatePassTest, EmptyDescriptionIsStoredWithLengthZero) {
  const test::Suite suite = BuildSuite({{"TAG", "something"}});
  // A line with nothing but the tag still lists the area. The pass goes by the match's listed
  // flag, not by whether there is text, so the record is rewritten.
  const UpdateResult result = Run(suite, {"TAG"});
  EXPECT_EQ(result.found, 1);
  EXPECT_TRUE(
      SameBytes(platform_.files["KX"], WithDescription(suite.records, 0, "")));
}

TEST_F(UpdatePassTest, RecordCutShortIsReportedAndNeverWritten) {
  test::Suite suite = BuildSuite({{"ONE", "one"}, {"TWO", "two"}});
  // The second record starts at 724 and is one byte short, 723 instead of 724. The pass reports it
  // and goes on, so the status is still kDone.
  suite.records.resize(724 + 723);
  const UpdateResult result = Run(suite, {"ONE New one", "TWO New two"});
  EXPECT_EQ(result.status, UpdateStatus::kDone);
  EXPECT_EQ(result.found, 1);
  // The dot is printed only after a record was read whole, so TWO gets none.
  EXPECT_EQ(platform_.terminal, ".");
  EXPECT_EQ(platform_.standardError,
            "\n! Cannot read the record of area TWO at offset 724\n");
  EXPECT_TRUE(SameBytes(platform_.files["KX"],
                        WithDescription(suite.records, 0, "New one")));
}

TEST_F(UpdatePassTest, NegativeOffsetStopsThePassAfterEarlierRewrites) {
  const test::Suite suite =
      BuildSuite({{"ONE", "one", 0}, {"BAD", "x", -724}, {"TWO", "two", 724}});
  const UpdateResult result =
      Run(suite, {"ONE New one", "BAD New bad", "TWO New two"});
  // Unlike a record cut short, a failed seek ends the pass: TWO is listed and its record is sound,
  // yet it is never reached.
  EXPECT_EQ(result.status, UpdateStatus::kSeekFailed);
  EXPECT_EQ(result.found, 1);
  EXPECT_TRUE(SameBytes(platform_.files["KX"],
                        WithDescription(suite.records, 0, "New one")));
}

// A preview reads what a run reads and writes nothing: a line per area found
// instead of the dot and the write.
TEST_F(UpdatePassTest, PreviewSaysWhatARunWouldStoreAndWritesNothing) {
  const test::Suite suite = BuildSuite({
      {"TOOLS", "old tools"}, {"OTHER", "other"}, {"SAME", "Same text"}});
  const UpdateResult result =
      Run(suite, {"tools New  tools", "SAME Same text"}, PassMode::kPreview);
  EXPECT_EQ(result.status, UpdateStatus::kDone);
  EXPECT_EQ(result.found, 2);
  EXPECT_EQ(platform_.standardOutput,
            "TOOLS: \"old tools\" -> \"New  tools\"\n"
            "SAME: \"Same text\" -> \"Same text\"\n");
  EXPECT_EQ(platform_.terminal, "");
  EXPECT_EQ(platform_.files["KX"], suite.records);
  // Equal bytes alone would not prove this, since rewriting SAME with its own text changes
  // nothing. With position 0, rfind matches only at the start of the operation's name.
  for (const std::string& op : platform_.operations) {
    EXPECT_EQ(op.rfind("write", 0), std::string::npos) << op;
  }
}

TEST_F(UpdatePassTest, EmptyIndexTouchesNoRecord) {
  // The list has a line and the file has bytes, but without entries not even a seek may happen.
  const UpdateResult result = Run({"", "untouched"}, {"ONE New one"});
  EXPECT_EQ(result.status, UpdateStatus::kDone);
  EXPECT_EQ(result.found, 0);
  EXPECT_TRUE(platform_.operations.empty());
}

// The sweep gives what reading record by record gives, on random suites
// whose entries name the same records, overlapping records, records cut
// short by the end of the file, offsets past the end and negative ones. The
// record-by-record run is the same run with the sweep's read made to fail.
TEST(UpdatePassSweep, GivesWhatReadingRecordByRecordGives) {
  std::mt19937 random(20261222);
  // Gives 0 to n - 1. The modulo needs n above 0, which holds for the calls below because there is
  // at least one record and one entry.
  auto below = [&](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  // Counts the rounds that really swept. Without it, both runs could read record by record and
  // agree without testing anything.
  int swept = 0;
  for (int round = 0; round < 300; ++round) {
    const int records = 1 + below(12);
    // Up to 723 bytes follow the last whole record, so an entry pointing there finds a record cut
    // short.
    std::string recordBytes(static_cast<std::size_t>(records) * 724 + below(724),
                            '\0');
    for (char& c : recordBytes) c = static_cast<char>(random());
    const int entries = 1 + below(30);
    std::string index;
    std::vector<std::string> list;
    for (int i = 0; i < entries; ++i) {
      const std::string tag = "T" + std::to_string(below(entries + 3));
      // Runs up to the offset just behind the last whole record. Shared and overlapping records
      // test that a sweep gives back what the pass has written: an entry at 724 stores from byte
      // 748, and a later one at 700 writes 700 to 1423 back whole, which would undo the change if
      // it had been read from old bytes.
      std::int32_t offset = 724 * below(records + 1);  // the same ones, often
      switch (below(6)) {
        case 0: offset = below(static_cast<int>(recordBytes.size()) + 800); break;
        // A negative offset ends the pass at its entry, so it comes up only once in 6 * 8 = 48
        // entries on average; more would leave few later entries to compare.
        case 1: if (below(8) == 0) offset = -724; break;
        default: break;
      }
      index += test::IndexEntryBytes(tag, offset);
    }
    for (int i = 0, n = below(2 * entries); i < n; ++i) {
      // The round and line number make each description different, so it shows which entry wrote a
      // shared record last.
      list.push_back("t" + std::to_string(below(entries + 3)) + " New " +
                     std::to_string(round) + "-" + std::to_string(i));
    }

    struct Outcome {
      UpdateResult result;
      std::string records, standardError, terminal;
      bool sweepRead = false;
    };
    auto run = [&](bool sweep) {
      MemoryPlatform platform;
      platform.files = {{"KXX", index}, {"KX", recordBytes}};
      platform.watched = "KX";
      // 724 still lets a single record through, while any longer read fails.
      if (!sweep) platform.largestRead = 724;
      const AreaIndexTable table = LoadAreaIndex(*platform.OpenReadOnly("KXX"));
      EXPECT_FALSE(table.readFailed);
      ListCreate();
      for (const auto& entry : list) ListAppend(entry.c_str());
      Console console(platform, LineEnds::kLf);
      auto file = platform.OpenReadWrite("KX");
      Outcome outcome;
      outcome.result = RunUpdatePass(table.entries, MatchAreas(table.entries),
                                     *file, console, PassMode::kRewrite);
      // Freed here so that the second run of the round starts with a list of its own.
      ListFree();
      outcome.records = platform.files["KX"];
      outcome.standardError = platform.standardError;
      outcome.terminal = platform.terminal;
      for (const std::string& op : platform.operations) {
        // A sweep of exactly 724 bytes looks like a single record and is not counted.
        if (op.rfind("read ", 0) == 0 && op != "read 724") outcome.sweepRead = true;
      }
      return outcome;
    };
    const Outcome withSweep = run(true);
    const Outcome oneByOne = run(false);
    swept += withSweep.sweepRead;
    const std::string at = "round " + std::to_string(round);
    EXPECT_EQ(withSweep.result.status, oneByOne.result.status) << at;
    EXPECT_EQ(withSweep.result.found, oneByOne.result.found) << at;
    EXPECT_TRUE(SameBytes(withSweep.records, oneByOne.records)) << at;
    // Covers the reports of unreadable records, which must name the same areas in the same order.
    EXPECT_EQ(withSweep.standardError, oneByOne.standardError) << at;
    EXPECT_EQ(withSweep.terminal, oneByOne.terminal) << at;
  }
  // Most suites lie close enough together to be swept.
  EXPECT_GT(swept, 200);
}

}  // namespace
}  // namespace kx
