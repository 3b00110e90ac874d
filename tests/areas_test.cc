// kx_areas prints a suite's areas and changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

TEST(KxAreas, PrintsEveryAreaInIndexOrder) {
  TempDir dir;
  Suite suite = BuildSuite({{"TOOLS", "Disk and file tools", 724},
                            {"GAMES", "", 0},
                            {"WRONG", "x", 1448, 25},
                            {"GONE", "far", 724 * 9}});
  suite.records.resize(724 * 3);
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
      "    4  GONE                         6516  (no whole record at this offset)\n"));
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
}

}  // namespace
}  // namespace kx::test
