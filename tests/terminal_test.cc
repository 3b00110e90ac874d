// The progress dots go to the controlling terminal, whatever happens to
// standard output, and are dropped when there is no terminal.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

class TerminalTest : public ::testing::Test {
 protected:
  TerminalTest() {
    suite_ = BuildSuite({{"ONE", "1"}, {"TWO", "2"}, {"NONE", "-"},
                         {"THREE", "3"}});
    dir_.Write("AREAFILE.KXX", suite_.index);
    dir_.Write("AREAFILE.KX", suite_.records);
    dir_.Write("FILEBONE.NA",
               "A ONE 1 X one new\nA TWO 1 X two new\nA THREE 1 X three new\n");
  }

  RunResult Run(TerminalKind terminal) {
    RunOptions options;
    options.directory = dir_.path();
    options.terminal = terminal;
    return RunProgram(KX_DESC_PATH, options);
  }

  void ExpectUpdated(const RunResult& result) {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, "");
    EXPECT_NE(result.standardOutput.find(
                  "\r\n\xFE Updating area descriptions\r\n"
                  "\r\n\xFE 3 FILEBONE areas found and changed\r\n"),
              std::string::npos)
        << HexDump(result.standardOutput);
    std::string expected = WithDescription(suite_.records, 0, "one new");
    expected = WithDescription(expected, 724, "two new");
    expected = WithDescription(expected, 724 * 3, "three new");
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), expected));
  }

  TempDir dir_;
  Suite suite_;
};

TEST_F(TerminalTest, DotsReachTheTerminalAndNothingElseDoes) {
  const RunResult result = Run(TerminalKind::kPseudo);
  EXPECT_TRUE(SameBytes(result.terminal, "..."));
  ExpectUpdated(result);
}

TEST_F(TerminalTest, WithoutATerminalTheRunIsTheSame) {
  const RunResult result = Run(TerminalKind::kNone);
  EXPECT_EQ(result.terminal, "");
  ExpectUpdated(result);
}

}  // namespace
}  // namespace kx::test
