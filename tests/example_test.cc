// The shipped example suite is what its builder makes, and a run over a copy
// of it changes exactly the areas its list names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "example_suite.h"
#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

// Binary mode keeps the CR LF pairs and high bytes as stored. A file that cannot be opened gives
// an empty string rather than an error, so it shows up only as a mismatch in the caller's
// comparison.
std::string ReadExample(const std::string& name) {
  std::ifstream in(std::string(KX_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A change to ExampleSuite() must be carried into the shipped files as well, or this fails.
TEST(Example, CommittedSuiteMatchesItsBuilder) {
  const Suite suite = ExampleSuite();
  EXPECT_TRUE(SameBytes(ReadExample("suite/AREAFILE.KXX"), suite.index));
  EXPECT_TRUE(SameBytes(ReadExample("suite/AREAFILE.KX"), suite.records));
}

TEST(Example, RunChangesTheListedAreas) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("suite").c_str(), 0755), 0);
  // The suite comes from the builder and only the list from the shipped files, so the expected
  // bytes below start from the same records.
  const Suite suite = ExampleSuite();
  dir.Write("suite/AREAFILE.KXX", suite.index);
  dir.Write("suite/AREAFILE.KX", suite.records);
  dir.Write("FILEBONE.NA", ReadExample("FILEBONE.NA"));
  RunOptions options;
  options.environment = {"KESTRIX=" + dir.File("suite")};
  options.directory = dir.path();
  const RunResult result = RunProgram(KX_DESC_PATH, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardOutput.find(
                "\r\n! Invalid line #10: AREA NETWORK  1\r\n"
                "\xFE Updating area descriptions\r\n"
                "\r\n\xFE 9 FILEBONE areas found and changed\r\n"),
            std::string::npos)
      << HexDump(result.standardOutput);

  // A slot is a record's position in AREAFILE.KX, not its place in the index: DOCS is the first
  // entry but has slot 4, so its text goes in at 4 * 724 = 2896.
  std::string expected = suite.records;
  const struct {
    int slot;
    const char* description;
  } changed[] = {
      {4, "Manuals, references  and how-to texts"},
      {1, "Games and puzzles for every taste"},
      {7, "Pictures, icons and drawing programs of every size"},
      {9, "Music files and players"},
      {11, "Newsletters and bulletins"},
      {3, "Applications for the desktop"},
      {8, "Program sources in C, Pascal and Rexx"},
      {5, "Disk and file tools"},
      {6, "Small utilities for the command line"},
  };
  for (const auto& c : changed) {
    expected = WithDescription(expected, c.slot * kRecord, c.description);
  }
  // Comparing the whole file also proves that slots 0, 2 and 10 (LOCAL, NETWORK, UPLOADS) kept
  // their old descriptions.
  EXPECT_TRUE(SameBytes(dir.Read("suite/AREAFILE.KX"), expected));
}

}  // namespace
}  // namespace kx::test
