// The progress dots go to the controlling terminal, whatever happens to
// standard output, and are dropped when there is no terminal. What reaches a
// terminal is shown in its character set, and no echoed byte can control it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
    expected = WithDescription(expected, kRecord, "two new");
    expected = WithDescription(expected, kRecord * 3, "three new");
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

// A locale of the given character set, made for the test in a directory of
// its own (LOCPATH), since a machine may have none installed; empty when it
// cannot be made here.
std::string MakeLocale(const TempDir& dir, const std::string& charset) {
  const std::string command = "localedef -i en_US -f " + charset + " " +
                              dir.File("en_US." + charset) +
                              " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 ? dir.path() : "";
}

// Everything on the terminal, in the terminal's own character set: the
// bullet (U+25A0), an accented letter (0x82, U+00E9) and the code page's
// 0x9B (U+00A2, which is the 8-bit CSI if sent raw) are converted where
// the set has them and shown as "?" where it has not, so in the C locale
// the terminal gets ASCII only; the escape, the tab and DEL in an echoed
// line are "?" everywhere. The dots share the terminal's line with the
// final message, which ends it.
TEST_F(TerminalTest, TerminalShowsTheConsoleCharacters) {
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper writes to the terminal too";
  dir_.Write("FILEBONE.NA",
             "A ONE 1 X one new\nBAD\x1b[2J\tX\x82\x9b" "2J\x7f\n"
             "A TWO 1 X two new\nA THREE 1 X three new\n");
  TempDir locales;
  const std::string latin1 = MakeLocale(locales, "ISO-8859-1");
  const struct {
    std::vector<std::string> environment;
    std::string bullet;
    std::string accent;
    std::string cent;
  } cases[] = {
      {{"LANG=C.UTF-8"}, "\xE2\x96\xA0", "\xC3\xA9", "\xC2\xA2"},
      {{"LOCPATH=" + latin1, "LANG=en_US.ISO-8859-1"}, "?", "\xE9", "\xA2"},
      {{"LC_ALL=C"}, "?", "?", "?"},
  };
  for (const auto& c : cases) {
    if (c.environment[0] == "LOCPATH=") {
      ADD_FAILURE() << "no ISO-8859-1 locale could be made with localedef";
      continue;
    }
    dir_.Write("AREAFILE.KX", suite_.records);
    RunOptions options;
    options.directory = dir_.path();
    options.environment = c.environment;
    options.terminal = TerminalKind::kPseudoForAll;
    const RunResult result = RunProgram(KX_DESC_PATH, options);
    EXPECT_EQ(result.exitCode, 0);
    const std::string expected = CrLf(
        Banner("Linux") + c.bullet + " Reading FILEBONE.NA file\n"
        "\n! Invalid line #2: BAD?[2J?X" + c.accent + c.cent + "2J?\n" +
        c.bullet + " Updating area descriptions\n...\n" + c.bullet +
        " 3 FILEBONE areas found and changed\n");
    EXPECT_TRUE(SameBytes(result.terminal, expected)) << c.environment.back();
  }
}

// Each stream is converted when it is itself a terminal: standard error on
// a terminal with standard output in a file, and the reverse.
TEST_F(TerminalTest, EachStreamIsConvertedWhenItIsATerminal) {
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper writes to the terminal too";
  test::Suite suite = BuildSuite({{"ONE", "1"}, {"TWO", "2"}});
  suite.records.resize(kRecord + 100);  // TWO's record is cut short
  dir_.Write("AREAFILE.KXX", suite.index);
  dir_.Write("AREAFILE.KX", suite.records);
  dir_.Write("FILEBONE.NA", "A ONE 1 X one new\nA TWO 1 X two new\nBAD\x82\n");
  RunOptions options;
  options.directory = dir_.path();
  options.environment = {"LANG=C.UTF-8"};

  options.terminal = TerminalKind::kPseudoForError;
  const RunResult onError = RunKxAreasProgram(KX_AREAS_PATH, [&] {
    RunOptions o = options;
    o.args = {"FILEBONE.NA"};
    return o;
  }());
  EXPECT_EQ(onError.exitCode, 0);
  // The invalid line goes to standard error, the terminal, converted; the
  // table to the file, as stored.
  EXPECT_NE(onError.terminal.find("! Invalid line #3: BAD\xC3\xA9\n"),
            std::string::npos)
      << HexDump(onError.terminal);
  EXPECT_EQ(onError.standardOutput.find("\xC3"), std::string::npos);

  options.terminal = TerminalKind::kPseudoForOutput;
  const RunResult onOutput = RunProgram(KX_DESC_PATH, options);
  EXPECT_EQ(onOutput.exitCode, 0);
  EXPECT_NE(onOutput.terminal.find("\xE2\x96\xA0 Updating"), std::string::npos)
      << HexDump(onOutput.terminal);
  EXPECT_EQ(onOutput.standardError,
            "\r\n! Cannot read the record of area TWO at offset 724\r\n");
  EXPECT_NE(onOutput.terminal.find("BAD\xC3\xA9"), std::string::npos);
}

// The suite directory and the list's name are the system's text: on a
// UTF-8 terminal they are shown as the UTF-8 they are (the letters a to z
// of the list name in capitals), not as code page 437 characters; in the C
// locale their bytes from 0x80 on are "?"; redirected, they are as given.
TEST_F(TerminalTest, NamesAreShownAsTheSystemGivesThem) {
  if (UnderWrapper() && !WindowsPrograms()) {
    GTEST_SKIP() << "the wrapper writes to the terminal too";
  }
  const std::string suite = dir_.File("Donn\xC3\xA9" "es");
  ASSERT_EQ(::mkdir(suite.c_str(), 0755), 0);
  dir_.Write("Donn\xC3\xA9" "es/AREAFILE.KXX", suite_.index);
  dir_.Write("Donn\xC3\xA9" "es/AREAFILE.KX", suite_.records);
  dir_.Write("liste \xC3\xA9.na", "A ONE 1 X one new\n");
  const struct {
    const char* locale;
    std::string accent;  // what the terminal shows for the name's "é"
  } cases[] = {{"LANG=C.UTF-8", "\xC3\xA9"}, {"LC_ALL=C", "??"}};
  if (WindowsPrograms()) {
    // Under wine the names come to the program in the ANSI code page and go
    // to the console as its characters, which wine shows on the terminal
    // in UTF-8, among cursor sequences of its own.
    RunOptions options;
    options.directory = dir_.path();
    options.environment = {"LANG=C.UTF-8", "KESTRIX=" + suite};
    options.args = {"liste \xC3\xA9.na"};
    options.terminal = TerminalKind::kPseudoForAll;
    const RunResult result = RunProgram(KX_DESC_PATH, options);
    EXPECT_EQ(result.exitCode, 0);
    std::string shown;
    for (std::size_t i = 0; i < result.terminal.size(); ++i) {
      if (result.terminal[i] != '\x1b') {
        shown += result.terminal[i];
        continue;
      }
      // An escape sequence: ESC [ ... final byte, ESC ] ... BEL, or ESC
      // and one more byte.
      const char kind = i + 1 < result.terminal.size() ? result.terminal[i + 1] : '\0';
      if (kind != '[' && kind != ']') {
        ++i;
        continue;
      }
      std::size_t end = i + 2;
      while (end < result.terminal.size() &&
             !(kind == ']' ? result.terminal[end] == '\x07'
                           : (result.terminal[end] >= '@' && result.terminal[end] <= '~'))) {
        ++end;
      }
      i = end;
    }
    EXPECT_NE(shown.find("Donn\xC3\xA9" "es"), std::string::npos) << HexDump(shown);
    EXPECT_NE(shown.find("LISTE \xC3\xA9.NA"), std::string::npos) << HexDump(shown);
    EXPECT_EQ(shown.find("Donn\xE2\x94\x9C"), std::string::npos) << HexDump(shown);
    return;
  }
  for (const auto& c : cases) {
    RunOptions options;
    options.directory = dir_.path();
    options.environment = {c.locale, "KESTRIX=" + suite};
    options.args = {"liste \xC3\xA9.na"};
    options.terminal = TerminalKind::kPseudoForAll;
    const RunResult result = RunProgram(KX_DESC_PATH, options);
    EXPECT_EQ(result.exitCode, 0) << c.locale;
    EXPECT_NE(result.terminal.find("Using " + dir_.File("Donn") + c.accent +
                                   "es\\\r\n"),
              std::string::npos)
        << c.locale << "\n" << HexDump(result.terminal);
    EXPECT_NE(result.terminal.find(" Reading LISTE " + c.accent + ".NA file\r\n"),
              std::string::npos)
        << c.locale << "\n" << HexDump(result.terminal);
  }
  RunOptions redirected;
  redirected.directory = dir_.path();
  redirected.environment = {"LANG=C.UTF-8", "KESTRIX=" + suite};
  redirected.args = {"liste \xC3\xA9.na"};
  const RunResult file = RunProgram(KX_DESC_PATH, redirected);
  EXPECT_NE(file.standardOutput.find("Using " + suite + "\\\r\n"),
            std::string::npos);
  EXPECT_NE(file.standardOutput.find("Reading LISTE \xC3\xA9.NA file"),
            std::string::npos);
}

TEST_F(TerminalTest, WithoutATerminalTheRunIsTheSame) {
  const RunResult result = Run(TerminalKind::kNone);
  EXPECT_EQ(result.terminal, "");
  ExpectUpdated(result);
}

// kx_areas on a UTF-8 terminal: the table shows a description's escape
// sequence as "?" and its 0xFE as the square; the TSV escapes the control
// bytes and shows the others as the table does. Redirected, the TSV holds
// the stored bytes.
TEST_F(TerminalTest, KxAreasShowsTheTableAndTheTsvInTheTerminalsCharacters) {
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper writes to the terminal too";
  const Suite suite = BuildSuite({{"ESC", "a\x1b[2Jb\xFE"}});
  dir_.Write("AREAFILE.KXX", suite.index);
  dir_.Write("AREAFILE.KX", suite.records);
  RunOptions options;
  options.directory = dir_.path();
  options.environment = {"LANG=C.UTF-8"};
  options.terminal = TerminalKind::kPseudoForAll;
  const RunResult table = RunKxAreasProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(table.exitCode, 0);
  EXPECT_NE(table.terminal.find("  ok           a?[2Jb\xE2\x96\xA0\n"),
            std::string::npos)
      << HexDump(table.terminal);
  options.args = {"--tsv"};
  const RunResult tsv = RunKxAreasProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(tsv.exitCode, 0);
  EXPECT_NE(tsv.terminal.find("\tok\ta\\x1B[2Jb\xE2\x96\xA0\t\n"),
            std::string::npos)
      << HexDump(tsv.terminal);
  options.terminal = TerminalKind::kNone;
  const RunResult stored = RunKxAreasProgram(KX_AREAS_PATH, options);
  EXPECT_NE(stored.standardOutput.find("\tok\ta\\x1B[2Jb\xFE\t\n"),
            std::string::npos)
      << HexDump(stored.standardOutput);
}

// DEL in a tag and in a description of the suite reaches kx_areas's table
// on a terminal as "?", never raw.
TEST_F(TerminalTest, KxAreasShowsNoDeleteOnTheTerminal) {
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper writes to the terminal too";
  const Suite suite = BuildSuite({{"DE\x7FL", "rub\x7F out"}});
  dir_.Write("AREAFILE.KXX", suite.index);
  dir_.Write("AREAFILE.KX", suite.records);
  dir_.Write("L.NA", "AREA DE\x7FL 1 X rub\x7F again\n");
  RunOptions options;
  options.directory = dir_.path();
  options.environment = {"LANG=C.UTF-8"};
  options.terminal = TerminalKind::kPseudoForAll;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"L.NA"}}) {
    options.args = args;
    const RunResult table = RunKxAreasProgram(KX_AREAS_PATH, options);
    EXPECT_EQ(table.exitCode, 0);
    EXPECT_EQ(table.terminal.find('\x7F'), std::string::npos)
        << HexDump(table.terminal);
    EXPECT_NE(table.terminal.find("DE?L"), std::string::npos)
        << HexDump(table.terminal);
    EXPECT_NE(table.terminal.find("rub? out"), std::string::npos)
        << HexDump(table.terminal);
  }
}

// A usage error quotes what was typed as the system gave it, not as code
// page 437.
TEST_F(TerminalTest, AUsageErrorShowsWhatWasTyped) {
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper writes to the terminal too";
  RunOptions options;
  options.directory = dir_.path();
  options.environment = {"LANG=C.UTF-8"};
  options.terminal = TerminalKind::kPseudoForAll;
  options.args = {"--from=l\xC3\xA4st1"};
  const RunResult result = RunProgram(KX_DESC_PATH, options);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.terminal.find("kx_desc: 'l\xC3\xA4st1' is no character "
                                 "set's name\r\n"),
            std::string::npos)
      << HexDump(result.terminal);
}

// A list with ESC, BEL and DEL behind a short tag, where the cleaning of
// the list does not reach: the report under a terminal shows no control,
// and the run stores a space in the place of each.
TEST_F(TerminalTest, AListSendsNoControlToTheTerminalOrToARecord) {
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper writes to the terminal too";
  const Suite suite = BuildSuite({{"T", "old"}});
  dir_.Write("AREAFILE.KXX", suite.index);
  dir_.Write("AREAFILE.KX", suite.records);
  dir_.Write("E.NA", "AREA T 0 X \x1b]0;pwned\x07\x1b[2J gone\x7f now\n");
  RunOptions options;
  options.directory = dir_.path();
  options.environment = {"LANG=C.UTF-8"};
  options.terminal = TerminalKind::kPseudoForAll;
  options.terminalColumns = 120;
  options.args = {"E.NA"};
  const RunResult report = RunKxAreasProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(report.exitCode, 0);
  EXPECT_NE(report.terminal.find("-> ]0;pwned  [2J gone  now\n"),
            std::string::npos)
      << HexDump(report.terminal);
  for (const char control : {'\x1b', '\x07', '\x7f'}) {
    EXPECT_EQ(report.terminal.find(control), std::string::npos)
        << HexDump(report.terminal);
  }
  options.terminal = TerminalKind::kNone;
  ASSERT_EQ(RunProgram(KX_DESC_PATH, options).exitCode, 0);
  EXPECT_EQ(DescriptionAt(dir_.Read("AREAFILE.KX"), 0),
            "]0;pwned  [2J gone  now");
}

}  // namespace
}  // namespace kx::test
