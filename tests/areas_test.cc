// kx_areas prints a suite's areas and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

TEST(KxAreas, PrintsEveryAreaInIndexOrder) {
  TempDir dir;
  const std::string fifty = std::string(49, 'F') + "!";
  Suite suite = BuildSuite({{"TOOLS", "Disk and file tools", 724},
                            {"GAMES", "", 0},
                            {"WRONG", "x", 1448, 25},
                            {"FIFTY", fifty, 724 * 3},
                            {"HALF", "cut short", 724 * 4},
                            {"GONE", "far", 724 * 9}});
  suite.records.resize(724 * 4 + 362);  // HALF's record ends in its middle
  suite.records[724 * 2 + 24] = 51;  // a description length over 50
  dir.Write("AREAFILE.KXX", suite.index);
  dir.Write("AREAFILE.KX", suite.records);
  RunOptions options;
  options.environment = {"KESTRIX=" + dir.path()};
  const RunResult result = RunProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(
      result.standardOutput,
      "Entry  Tag                        Offset  Description\n"
      "    1  TOOLS                         724  Disk and file tools\n"
      "    2  GAMES                           0  \n"
      "    3  JunK                         1448  (description length 51 is over 50)\n"
      "    4  FIFTY                        2172  " + fifty + "\n"
      "    5  HALF                         2896  (no whole record at this offset)\n"
      "    6  GONE                         6516  (no whole record at this offset)\n"));
  EXPECT_EQ(result.standardError, "");
  EXPECT_TRUE(SameBytes(dir.Read("AREAFILE.KXX"), suite.index));
  EXPECT_TRUE(SameBytes(dir.Read("AREAFILE.KX"), suite.records));
}

TEST(KxAreas, ReportsAMissingSuite) {
  TempDir dir;
  RunOptions options;
  options.environment = {"KESTRIX=" + dir.path()};
  const RunResult result = RunProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.standardOutput,
            "Cannot open " + dir.path() + "\\AREAFILE.KXX\n");
  EXPECT_EQ(result.standardError, "kx_areas: " + dir.path() +
                                      "/AREAFILE.KXX: No such file or directory\n");
}

TEST(KxAreas, ReportsEntriesPastThe2000th) {
  TempDir dir;
  std::vector<Area> areas;
  for (int i = 1; i <= 2001; ++i) areas.emplace_back("T" + std::to_string(i), "d");
  const Suite suite = BuildSuite(areas);
  dir.Write("AREAFILE.KXX", suite.index);
  dir.Write("AREAFILE.KX", suite.records);
  RunOptions options;
  options.environment = {"KESTRIX=" + dir.path()};
  const RunResult result = RunProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError,
            "\n! AREAFILE.KXX holds more than 2000 areas; only the first 2000 "
            "are updated\n");
  EXPECT_NE(result.standardOutput.find(" 2000  T2000 "), std::string::npos);
  EXPECT_EQ(result.standardOutput.find("T2001"), std::string::npos);
}

}  // namespace
}  // namespace kx::test
