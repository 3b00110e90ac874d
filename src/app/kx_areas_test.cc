#include "app/kx_areas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "memory_platform.h"

namespace kx {
namespace {

using test::BuildSuite;
using test::MemoryPlatform;

TEST(TsvField, EscapesWhatWouldBreakARow) {
  const struct {
    std::string field;
    std::string escaped;
  } cases[] = {
      {"Disk and file tools", "Disk and file tools"},
      {"a\tb", "a\\tb"},
      {"a\nb", "a\\nb"},
      {"a\\b", "a\\\\b"},
      {"\x1b[2J\r", "\\x1B[2J\\x0D"},
      {std::string("\0\x7f", 2), "\\x00\\x7F"},
      {"\xFE\x82", "\xFE\x82"},  // the stored bytes, as they are
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TsvField(c.field), c.escaped);
}

// A suite with a bad offset in the middle: FOUR lies past the end of the
// record file, and tags are in both cases.
MemoryPlatform SuiteWithABadOffset() {
  test::Suite suite = BuildSuite({{"one", "One", 0},
                                  {"BAD", "x", -724},
                                  {"THREE", "Three", 724},
                                  {"FOUR", "Four", 724 * 5}},
                                 724 * 2);
  suite.records.resize(724 * 2);
  MemoryPlatform platform;
  platform.files = {{"AREAFILE.KXX", suite.index},
                    {"AREAFILE.KX", suite.records},
                    {"NET.NA", "AREA ONE 1 X New one\nAREA FIVE 1 X Five area\n"}};
  return platform;
}

// Without a list the table is a listing: a bad offset stops nothing, and
// every later area that can be read is "ok".
TEST(KxAreas, WithoutAListEveryReadableAreaIsOk) {
  MemoryPlatform platform = SuiteWithABadOffset();
  ASSERT_EQ(RunKxAreas({"--tsv"}, platform), ExitCode::kSuccess);
  EXPECT_EQ(platform.standardOutput,
            "entry\ttag\toffset\tstatus\tdescription\tnew\n"
            "1\tone\t0\tok\tOne\t\n"
            "2\tBAD\t-724\tbad offset\t\t\n"
            "3\tTHREE\t724\tok\tThree\t\n"
            "4\tFOUR\t3620\tno record\t\t\n");
}

// With a list, the entries after a bad offset are not reached, as a run
// stops there; the list's ONE is the suite's "one", so it is not missing;
// the summary counts each status where it belongs.
TEST(KxAreas, WithAListTheReportStopsWhereARunStops) {
  MemoryPlatform platform = SuiteWithABadOffset();
  ASSERT_EQ(RunKxAreas({"NET.NA"}, platform), ExitCode::kSuccess);
  const std::string& out = platform.standardOutput;
  EXPECT_NE(out.find("    1  one                             0  change       "
                     "One -> New one\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("    3  THREE                         724  not reached  \n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("    -  FIVE                            -  missing      Five area\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("ONE  "), std::string::npos) << out;
  EXPECT_NE(out.find("\n4 areas in the suite: 1 change, 0 same, 0 unlisted, 0 no "
                     "record, 1 bad offset, 2 not reached; 1 area of the list "
                     "missing from the suite\n"),
            std::string::npos)
      << out;
}

// A list that cannot be read to its end gives no table: only the error.
TEST(KxAreas, AListThatCannotBeReadGivesNoTable) {
  MemoryPlatform platform = SuiteWithABadOffset();
  platform.watched = "NET.NA";
  platform.failAt = 1;
  EXPECT_EQ(RunKxAreas({"NET.NA"}, platform), ExitCode::kFailure);
  EXPECT_EQ(platform.standardOutput, "");
  EXPECT_EQ(platform.standardError, "\nError reading NET.NA file\n");
}

}  // namespace
}  // namespace kx
