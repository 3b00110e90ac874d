#include "app/update_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/area_files.h"
#include "app/line_buffer.h"
#include "fixture.h"
#include "list/text_list.h"
#include "memory_platform.h"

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
  for (const auto& c : cases) {
    char tag[64];
    std::strcpy(tag, c.tag);
    std::strcpy(LineBuffer(), "untouched");
    EXPECT_EQ(FindAreaDescription(tag), c.found) << c.tag;
    EXPECT_STREQ(LineBuffer(), c.found ? c.description : "untouched") << c.tag;
  }
  ListFree();
}

TEST(FindAreaDescription, EmptyListFindsNothing) {
  FillList({});
  char tag[] = "tools";
  EXPECT_FALSE(FindAreaDescription(tag));
  ListFree();
}

class UpdatePassTest : public ::testing::Test {
 protected:
  void TearDown() override { ListFree(); }

  // Loads `suite` into the index table and runs the pass over its records.
  UpdateResult Run(const test::Suite& suite,
                   const std::vector<std::string>& entries) {
    platform_.files["KXX"] = suite.index;
    platform_.files["KX"] = suite.records;
    platform_.watched = "KX";
    LoadAreaIndex(*platform_.OpenReadOnly("KXX"));
    FillList(entries);
    Console console(platform_, LineEnds::kLf);
    auto records = platform_.OpenReadWrite("KX");
    return RunUpdatePass(*records, console);
  }

  MemoryPlatform platform_;
};

TEST_F(UpdatePassTest, RewritesTheDescriptionOfEveryAreaFound) {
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
  EXPECT_EQ(result.found, 3);
  EXPECT_EQ(platform_.terminal, "...");
  EXPECT_EQ(platform_.standardError, "");

  std::string expected = WithDescription(suite.records, 724 * 2, "New  tools");
  expected = WithDescription(expected, 0, "First games");
  EXPECT_TRUE(SameBytes(platform_.files["KX"], expected));
  // The shorter description leaves the old characters behind it.
  EXPECT_EQ(platform_.files["KX"].substr(724 * 2 + 24, 31),
            "\x0A" "New  tools" + old30.substr(10));
  // One read per entry; a positioning and a write per area found, even when
  // the description does not change.
  EXPECT_EQ(platform_.operations,
            (std::vector<std::string>{
                "seek 1448", "read 724", "seek 1448", "write 724",  //
                "seek 0", "read 724", "seek 0", "write 724",        //
                "seek 724", "read 724",                             //
                "seek 2172", "read 724", "seek 2172", "write 724"}));
}

TEST_F(UpdatePassTest, StoresAtMostFiftyCharacters) {
  const test::Suite suite = BuildSuite({{"AB", "x"}});
  const std::string long53 = std::string(50, 'L') + "xyz";
  const UpdateResult result = Run(suite, {"AB " + long53});
  EXPECT_EQ(result.found, 1);
  EXPECT_TRUE(SameBytes(platform_.files["KX"],
                        WithDescription(suite.records, 0, std::string(50, 'L'))));
}

TEST_F(UpdatePassTest, OversizedTagLengthIsLookedUpAsJunk) {
  const test::Suite suite = BuildSuite({{"WHATEVER", "old", {}, 21}});
  const UpdateResult result = Run(suite, {"junk Junk  area"});
  EXPECT_EQ(result.found, 1);
  EXPECT_EQ(test::StoredDescription(platform_.files["KX"], 0), "Junk  area");
}

TEST_F(UpdatePassTest, EmptyDescriptionIsStoredWithLengthZero) {
  const test::Suite suite = BuildSuite({{"TAG", "something"}});
  const UpdateResult result = Run(suite, {"TAG"});
  EXPECT_EQ(result.found, 1);
  EXPECT_TRUE(
      SameBytes(platform_.files["KX"], WithDescription(suite.records, 0, "")));
}

TEST_F(UpdatePassTest, RecordCutShortIsReportedAndNeverWritten) {
  test::Suite suite = BuildSuite({{"ONE", "one"}, {"TWO", "two"}});
  suite.records.resize(724 + 723);
  const UpdateResult result = Run(suite, {"ONE New one", "TWO New two"});
  EXPECT_EQ(result.status, UpdateStatus::kDone);
  EXPECT_EQ(result.found, 1);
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
  EXPECT_EQ(result.status, UpdateStatus::kSeekFailed);
  EXPECT_EQ(result.found, 1);
  EXPECT_TRUE(SameBytes(platform_.files["KX"],
                        WithDescription(suite.records, 0, "New one")));
}

TEST_F(UpdatePassTest, EmptyIndexTouchesNoRecord) {
  const UpdateResult result = Run({"", "untouched"}, {"ONE New one"});
  EXPECT_EQ(result.status, UpdateStatus::kDone);
  EXPECT_EQ(result.found, 0);
  EXPECT_TRUE(platform_.operations.empty());
}

}  // namespace
}  // namespace kx
