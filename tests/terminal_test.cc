// The progress dots go to the controlling terminal, whatever happens to
// standard output, and are dropped when there is no terminal. What reaches a
// terminal is shown in its character set, and no echoed byte can control it.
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

// Standard output goes to a file, so the terminal's line of dots is ended
// by the program itself.
TEST_F(TerminalTest, DotsReachTheTerminalAndNothingElseDoes) {
  if (WindowsPrograms()) {
    GTEST_SKIP() << "wine writes its own cursor sequences around console output";
  }
  const RunResult result = Run(TerminalKind::kPseudo);
  EXPECT_TRUE(SameBytes(result.terminal, "...\r\n"));
  ExpectUpdated(result);
}

// Everything on the terminal: the bullet and the high byte in an invalid
// line are shown as their code page 437 characters in a UTF-8 locale and as
// the bytes themselves in the C locale; the escape sequence and the tab in
// that line are "?" in both. The dots share the terminal's line with the
// final message, which ends it.
TEST_F(TerminalTest, TerminalShowsTheConsoleCharacters) {
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper writes to the terminal too";
  dir_.Write("FILEBONE.NA",
             "A ONE 1 X one new\nBAD\x1b[2J\tX\x82\nA TWO 1 X two new\n"
             "A THREE 1 X three new\n");
  const struct {
    const char* locale;
    std::string bullet;
    std::string accent;
  } cases[] = {
      {"LANG=C.UTF-8", "\xE2\x96\xA0", "\xC3\xA9"},
      {"LC_ALL=C", "\xFE", "\x82"},
  };
  for (const auto& c : cases) {
    dir_.Write("AREAFILE.KX", suite_.records);
    RunOptions options;
    options.directory = dir_.path();
    options.environment = {c.locale};
    options.terminal = TerminalKind::kPseudoForAll;
    const RunResult result = RunProgram(KX_DESC_PATH, options);
    EXPECT_EQ(result.exitCode, 0);
    const std::string expected = CrLf(
        "\nKX_DESC/2 v0.1.2 - Update area descriptions from FILEBONE.NA file.\n"
        "Rewrites the descriptions in AREAFILE.KX in place; Linux console "
        "port.\n" +
        c.bullet + " Reading FILEBONE.NA file\n"
        "\n! Invalid line #2: BAD?[2J?X" + c.accent + "\n" +
        c.bullet + " Updating area descriptions\n...\n" + c.bullet +
        " 3 FILEBONE areas found and changed\n");
    EXPECT_TRUE(SameBytes(result.terminal, expected)) << c.locale;
  }
}

TEST_F(TerminalTest, WithoutATerminalTheRunIsTheSame) {
  const RunResult result = Run(TerminalKind::kNone);
  EXPECT_EQ(result.terminal, "");
  ExpectUpdated(result);
}

// kx_areas on a UTF-8 terminal: the table shows a description's escape
// sequence as "?" and its 0xFE as the square; the TSV writes the stored
// bytes, escaped, and converts nothing.
TEST_F(TerminalTest, KxAreasShowsTheTableForATerminalAndTheTsvAsStored) {
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper writes to the terminal too";
  const Suite suite = BuildSuite({{"ESC", "a\x1b[2Jb\xFE"}});
  dir_.Write("AREAFILE.KXX", suite.index);
  dir_.Write("AREAFILE.KX", suite.records);
  RunOptions options;
  options.directory = dir_.path();
  options.environment = {"LANG=C.UTF-8"};
  options.terminal = TerminalKind::kPseudoForAll;
  const RunResult table = RunProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(table.exitCode, 0);
  EXPECT_NE(table.terminal.find("  ok           a?[2Jb\xE2\x96\xA0\n"),
            std::string::npos)
      << HexDump(table.terminal);
  options.args = {"--tsv"};
  const RunResult tsv = RunProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(tsv.exitCode, 0);
  EXPECT_NE(tsv.terminal.find("\tok\ta\\x1B[2Jb\xFE\t\n"), std::string::npos)
      << HexDump(tsv.terminal);
}

}  // namespace
}  // namespace kx::test
