#include "app/kx_areas.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstdio>
#include <string>
#include <vector>

#include "app/kx_desc.h"
#include "fixture.h"
#include "memory_platform.h"

namespace kx {
namespace {

using test::kRecord;
using test::BuildSuite;
using test::WithDescription;
using test::SameBytes;
using test::MemoryPlatform;

// Runs kx_areas on `platform`. Where the system ends lines of text in CR
// LF, each line of its output is checked to, and then given with a line
// feed, so that one expectation serves every system.
// kx_areas --export: its list ends its lines in CR LF on every system, its
// messages as the system's text does (given here with line feeds).
ExitCode Export(const std::vector<std::string>& args, MemoryPlatform& platform) {
  const ExitCode code = RunKxAreas(args, platform);
  if (Conventions().crLfLines) {
    platform.standardError = test::FromCrLfLines(platform.standardError);
  }
  return code;
}

ExitCode Areas(const std::vector<std::string>& args, MemoryPlatform& platform) {
  const ExitCode code = RunKxAreas(args, platform);
  if (!Conventions().crLfLines) return code;
  platform.standardOutput = test::FromCrLfLines(platform.standardOutput);
  platform.standardError = test::FromCrLfLines(platform.standardError);
  return code;
}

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
  for (const auto& c : cases) {
    std::string field = "x";  // appended after what the row holds
    AppendTsvField(field, c.field);
    EXPECT_EQ(field, "x" + c.escaped);
  }
}

// A suite with a bad offset in the middle: FOUR lies past the end of the
// record file, and tags are in both cases.
MemoryPlatform SuiteWithABadOffset() {
  test::Suite suite = BuildSuite({{"one", "One", 0},
                                  {"BAD", "x", -kRecord},
                                  {"THREE", "Three", kRecord},
                                  {"FOUR", "Four", kRecord * 5}},
                                 kRecord * 2);
  suite.records.resize(kRecord * 2);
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
  ASSERT_EQ(Areas({"--tsv"}, platform), ExitCode::kSuccess);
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
  ASSERT_EQ(Areas({"NET.NA"}, platform), ExitCode::kSuccess);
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
  EXPECT_EQ(Areas({"NET.NA"}, platform), ExitCode::kFailure);
  EXPECT_EQ(platform.standardOutput, "");
  EXPECT_EQ(platform.standardError,
            "\nError reading NET.NA file\nkx_areas: NET.NA: Input/output error\n");
}

// --check passes a list a run can use and fails one it cannot, each reason
// a line on standard error; -q leaves the table out.
TEST(KxAreas, CheckSaysWhetherARunIsSafeToMake) {
  const test::Suite suite = BuildSuite(
      {{"ONE", "One", 0}, {"TWO", "Two", kRecord}, {"CUT", "x", kRecord * 2}}, kRecord * 3);
  test::Suite cut = suite;
  cut.records.resize(kRecord * 2 + 100);
  test::Suite bad = BuildSuite({{"ONE", "One", 0}, {"BAD", "x", -kRecord}});
  const struct {
    const char* name;
    test::Suite suite;
    std::string list;
    ExitCode code;
    std::string reasons;
  } cases[] = {
      {"clean", suite, "AREA ONE 1 X New one\n", ExitCode::kSuccess, ""},
      {"no record", cut, "AREA ONE 1 X New one\n", ExitCode::kFailure,
       "kx_areas: entry 3 (CUT) has no whole record at offset 1448; a run "
       "would skip it\n"},
      {"bad offset", bad, "AREA ONE 1 X New one\n", ExitCode::kFailure,
       "kx_areas: entry 2 (BAD) has the record offset -724; a run would stop "
       "there\n"},
      {"nothing listed", suite, "AREA OTHER 1 X Another suite's\n",
       ExitCode::kFailure, "kx_areas: the list names none of the suite's areas\n"},
  };
  for (const auto& c : cases) {
    for (const bool quiet : {false, true}) {
      MemoryPlatform platform;
      platform.files = {{"AREAFILE.KXX", c.suite.index},
                        {"AREAFILE.KX", c.suite.records},
                        {"NET.NA", c.list}};
      std::vector<std::string> args = {"--check", "NET.NA"};
      if (quiet) args.push_back("-q");
      EXPECT_EQ(Areas(args, platform), c.code) << c.name;
      EXPECT_EQ(platform.standardError, c.reasons) << c.name;
      EXPECT_EQ(platform.standardOutput.empty(), quiet) << c.name;
    }
  }
  // With no list named, the gate judges FILEBONE.NA, as a run reads it.
  MemoryPlatform noList;
  noList.files = {{"AREAFILE.KXX", cases[1].suite.index},
                  {"AREAFILE.KX", cases[1].suite.records}};
  EXPECT_EQ(Areas({"--check", "-q"}, noList), ExitCode::kCannotOpen);
  EXPECT_EQ(noList.opened.back(), "FILEBONE.NA");
  noList.files["FILEBONE.NA"] = cases[1].list;
  noList.standardError.clear();
  EXPECT_EQ(Areas({"--check", "-q"}, noList), cases[1].code);
  EXPECT_EQ(noList.standardError, cases[1].reasons);
}

// The export's heading is one comment line within the list reader's 255
// characters, whatever the paths, and no byte of a name ends it early: a
// run of the export reads no line of it as an area.
TEST(KxAreas, TheExportsHeadingIsOneLine) {
  const test::Suite suite = BuildSuite({{"ONE", "One area here"}});
  MemoryPlatform platform;
  const std::string directory = std::string(120, 'd') + "\nAREA X 1 X injected";
  platform.environment = {{"KESTRIX", directory}};
  test::Place(suite, platform.files, directory + "\\");
  const std::string records = "r\r\nAREA ONE 1 X from the name" + std::string(200, 'r');
  platform.files[records] = suite.records;
  ASSERT_EQ(RunKxAreas({"--export", "--records", records}, platform),
            ExitCode::kSuccess)
      << platform.standardError;
  const std::string& list = platform.standardOutput;
  const std::size_t end = list.find("\r\n");
  ASSERT_NE(end, std::string::npos);
  EXPECT_LE(end, 255u) << list;
  EXPECT_EQ(list[0], '%');
  EXPECT_EQ(list.substr(end + 2), "AREA ONE 0 - One area here\r\n");
  EXPECT_EQ(list.substr(0, end).find_first_of(std::string("\r\n\x1A\0", 4)),
            std::string::npos);

  // In another set too, each name is cut to its last 67 characters after
  // "...", so that the heading stays one line of the list.
  MemoryPlatform encoded;
  encoded.environment = platform.environment;
  encoded.files = platform.files;
  ASSERT_EQ(RunKxAreas({"--export", "--records", records, "--to", "UTF-8"},
                       encoded),
            ExitCode::kSuccess)
      << encoded.standardError;
  const std::string& heading = encoded.standardOutput;
  const std::size_t headingEnd = heading.find("\r\n");
  ASSERT_NE(headingEnd, std::string::npos);
  EXPECT_LE(headingEnd, 255u) << heading;
  std::string shown = directory + "\\";
  shown[shown.find('\n')] = '?';
  EXPECT_NE(heading.find("suite in ..." + shown.substr(shown.size() - 67) + ","),
            std::string::npos)
      << heading;
  EXPECT_NE(heading.find("records from ..." + records.substr(records.size() - 67) +
                         ","),
            std::string::npos)
      << heading;
  EXPECT_EQ(heading.substr(headingEnd + 2), "AREA ONE 0 - One area here\r\n");
}

// --export --to: the list in another character set, which kx_desc --from
// reads back as the suite holds it; an area with a character the set
// lacks is a comment, named.
TEST(KxAreas, AnExportInAnotherSetComesBackAsWritten) {
  // "é" and "è" within the first 16 characters, and "╬", which ISO-8859-1
  // lacks.
  const test::Suite suite = BuildSuite(
      {{"TOOLS", "Caf\x82 cr\x8Ame"}, {"GAMES", "Box \xCE drawn"}});
  MemoryPlatform platform;
  test::Place(suite, platform.files, "");
  ASSERT_EQ(Export({"--export", "--to", "UTF-8"}, platform), ExitCode::kSuccess)
      << platform.standardError;
  const std::string list = platform.standardOutput;
  EXPECT_NE(list.find("exported by kx_areas "), std::string::npos);
  EXPECT_NE(list.find(" in UTF-8 on "), std::string::npos) << list;
  EXPECT_NE(list.find("\r\nAREA TOOLS 0 - Caf\xC3\xA9 cr\xC3\xA8me\r\n"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("\r\nAREA GAMES 0 - Box \xE2\x95\xAC drawn\r\n"),
            std::string::npos)
      << list;
  EXPECT_EQ(platform.standardError, "");

  // Back through kx_desc --from UTF-8, on the suite changed meanwhile.
  MemoryPlatform back;
  test::Place(suite, back.files, "");
  back.files["AREAFILE.KX"] = WithDescription(
      WithDescription(suite.records, 0, "changed"), kRecord, "changed too");
  back.files["UTF8.NA"] = list;
  ASSERT_EQ(RunKxDesc({"--from", "UTF-8", "UTF8.NA"}, back), ExitCode::kSuccess)
      << back.standardError;
  // The texts changed meanwhile were as long as the stored ones: the
  // records are the suite's again, byte for byte.
  EXPECT_TRUE(SameBytes(back.files["AREAFILE.KX"], suite.records));
  EXPECT_EQ(test::DescriptionAt(back.files["AREAFILE.KX"], 0), "Caf\x82 cr\x8Ame");
  EXPECT_EQ(test::DescriptionAt(back.files["AREAFILE.KX"], kRecord),
            "Box \xCE drawn");

  MemoryPlatform latin;
  test::Place(suite, latin.files, "");
  ASSERT_EQ(Export({"--export", "--to", "ISO-8859-1"}, latin), ExitCode::kSuccess);
  EXPECT_NE(latin.standardOutput.find("\r\nAREA TOOLS 0 - Caf\xE9 cr\xE8me\r\n"),
            std::string::npos);
  EXPECT_NE(latin.standardOutput.find("\r\n%AREA GAMES 0 - Box ? drawn\r\n"),
            std::string::npos)
      << latin.standardOutput;
  EXPECT_EQ(latin.standardError,
            "kx_areas: entry 2 (GAMES) is exported as a comment: it holds a "
            "character that the character set of --to lacks\n");

  // A repeated tag whose first entry the set cannot carry: the next entry
  // of the tag has the line, as a run would give it to both.
  const test::Suite repeated = BuildSuite(
      {{"BOXES", "Box \xCE drawn"}, {"boxes", "Boxes in words"}});
  MemoryPlatform second;
  test::Place(repeated, second.files, "");
  ASSERT_EQ(Export({"--export", "--to", "ISO-8859-1"}, second), ExitCode::kSuccess);
  EXPECT_NE(second.standardOutput.find("\r\n%AREA BOXES 0 - Box ? drawn\r\n"
                                       "AREA boxes 0 - Boxes in words\r\n"),
            std::string::npos)
      << second.standardOutput;

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--to", "UTF-8"},
        std::vector<std::string>{"--export", "--to", "NO-SUCH-SET"}}) {
    MemoryPlatform refused;
    EXPECT_EQ(Areas(args, refused), ExitCode::kUsage) << args.back();
    EXPECT_TRUE(refused.opened.empty());
  }
}

// The export's limits, exactly: a description of 50 characters, an entry
// of 59 and a tag of 20 are lines; one character more is a comment. And
// the export stops at a bad offset, as it says.
TEST(KxAreas, TheExportGoesToItsLimitsAndStopsWhereItSays) {
  const std::string fifty = "Fifty " + std::string(44, 'f');
  const std::string tag20 = "TWENTY_CHARACTER_TAG";
  const test::Suite suite = BuildSuite({
      {"DOCS", fifty},                                    // 5 + 50 = 55
      {"EIGHTCHR", fifty},                                // 9 + 50 = 59
      {"NINECHARS", fifty},                               // 10 + 50 = 60
      {tag20, "Desc " + std::string(33, 'd')},            // 21 + 38 = 59
      {"BAD", "bad offset", -kRecord},
      {"AFTER", "After the bad one"},
  });
  MemoryPlatform platform;
  test::Place(suite, platform.files, "");
  ASSERT_EQ(Export({"--export"}, platform), ExitCode::kSuccess);
  const std::string& list = platform.standardOutput;
  for (const std::string& line :
       {"AREA DOCS 0 - " + fifty, "AREA EIGHTCHR 0 - " + fifty,
        "AREA " + tag20 + " 0 - Desc " + std::string(33, 'd')}) {
    EXPECT_NE(list.find("\r\n" + line + "\r\n"), std::string::npos) << line;
  }
  EXPECT_NE(list.find("\r\n%AREA NINECHARS 0 - "), std::string::npos) << list;
  EXPECT_EQ(list.find("AFTER"), std::string::npos) << list;
  EXPECT_NE(platform.standardError.find(
                "kx_areas: entry 5 (BAD) has the record offset -724; it and the "
                "1 entries after it are not exported, since a run stops there\n"),
            std::string::npos)
      << platform.standardError;
  EXPECT_EQ(platform.standardError.find("AFTER"), std::string::npos);
}

// Each help is shown whole, a percent sign in it and all.
TEST(KxAreas, EachHelpIsShownWhole) {
  MemoryPlatform areas;
  EXPECT_EQ(Areas({"-h"}, areas), ExitCode::kSuccess);
  EXPECT_NE(areas.standardOutput.find("(N%: N percent) a new description"),
            std::string::npos);
  EXPECT_NE(areas.standardOutput.find("says more."), std::string::npos);
  MemoryPlatform desc;
  EXPECT_EQ(RunKxDesc({"-h"}, desc), ExitCode::kSuccess);
  EXPECT_NE(desc.standardOutput.find("(N%: N percent of the index's"),
            std::string::npos);
  EXPECT_NE(desc.standardOutput.find("says more."), std::string::npos);
}

// Where options take a slash, each program's help names its own options
// in that form, and none of the other's.
TEST(KxAreas, TheSlashHelpNamesItsOwnOptions) {
  if (!Conventions().slashOptions) {
    GTEST_SKIP() << "options take no slash on this system";
  }
  MemoryPlatform areas;
  EXPECT_EQ(Areas({"/?"}, areas), ExitCode::kSuccess);
  EXPECT_NE(areas.standardOutput.find("/records:FILE"), std::string::npos);
  EXPECT_EQ(areas.standardOutput.find("/dry-run"), std::string::npos);
  EXPECT_EQ(areas.standardOutput.find("/backup"), std::string::npos);
  MemoryPlatform desc;
  EXPECT_EQ(RunKxDesc({"/?"}, desc), ExitCode::kSuccess);
  EXPECT_NE(desc.standardOutput.find("/backup:FILE"), std::string::npos);
  EXPECT_EQ(desc.standardOutput.find("/records"), std::string::npos);
}

// The gate with --max-changes foresees a run that the limit would refuse.
TEST(KxAreas, TheGateJudgesTheChangeLimit) {
  const test::Suite suite =
      BuildSuite({{"ONE", "One"}, {"TWO", "Two"}, {"SAME", "Same text"}});
  for (const auto& [limit, code] :
       std::vector<std::pair<std::string, ExitCode>>{
           {"1", ExitCode::kFailure}, {"2", ExitCode::kSuccess},
           {"34%", ExitCode::kFailure}, {"67%", ExitCode::kSuccess}}) {
    MemoryPlatform platform;
    platform.files = {{"AREAFILE.KXX", suite.index},
                      {"AREAFILE.KX", suite.records},
                      {"FILEBONE.NA",
                       "AREA ONE 1 X New one\nAREA TWO 1 X New two\n"
                       "AREA SAME 1 X Same text\n"}};
    EXPECT_EQ(Areas({"--check", "-q", "--max-changes", limit}, platform), code)
        << limit;
    EXPECT_EQ(platform.standardError,
              code == ExitCode::kSuccess
                  ? ""
                  : "kx_areas: a run would give 2 areas a new description, "
                    "over the limit of 1\n")
        << limit;
  }
}

// The gate with --records judges that file, and says so: a record the
// backup lacks is not one a run, which reads AREAFILE.KX, would skip.
TEST(KxAreas, TheGateNamesTheRecordsItJudged) {
  const test::Suite suite = BuildSuite({{"ONE", "One"}, {"TWO", "Two"}});
  MemoryPlatform platform;
  platform.files = {{"AREAFILE.KXX", suite.index},
                    {"AREAFILE.KX", suite.records},
                    {"short.kx", suite.records.substr(0, kRecord)},
                    {"FILEBONE.NA", "AREA TWO 1 X New two\n"}};
  EXPECT_EQ(Areas({"--check", "-q", "--records", "short.kx"}, platform),
            ExitCode::kFailure);
  EXPECT_EQ(platform.standardError,
            "kx_areas: entry 2 (TWO) has no whole record at offset 724 of "
            "short.kx, the records judged in place of the suite's "
            "AREAFILE.KX\n");
}

// On a terminal every line fits: the new description on a line of its own,
// long texts cut with a mark, the summary wrapped; the same rows, redirected,
// are one line each.
TEST(KxAreas, TheTableFitsTheTerminal) {
  const std::string long50(50, 'L');
  const test::Suite suite =
      BuildSuite({{"TOOLS", "Old tools"}, {"LONG", long50}});
  for (const std::size_t width : {std::size_t{80}, std::size_t{120}, std::size_t{60}}) {
    MemoryPlatform platform;
    platform.files = {{"AREAFILE.KXX", suite.index},
                      {"AREAFILE.KX", suite.records},
                      {"NET.NA", "AREA TOOLS 1 X Disk and file tools for everyone\n"
                                 "AREA MISSING 1 X Not in the suite yet\n"}};
    platform.stdoutIsTerminal = true;
    platform.terminalWidth = width;
    ASSERT_EQ(Areas({"NET.NA"}, platform), ExitCode::kSuccess);
    const std::string& out = platform.standardOutput;
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos;
         at = end + 1) {
      EXPECT_LE(end - at, width) << width << ": " << out.substr(at, end - at);
      ++lines;
    }
    auto fit = [&](const std::string& line) {
      return line.size() <= width ? line : line.substr(0, width - 3) + "...";
    };
    const std::string change =
        fit("    1  TOOLS                           0  change       Old tools") +
        "\n" + fit(std::string(55, ' ') + "-> Disk and file tools for everyone") +
        "\n";
    EXPECT_NE(out.find(change), std::string::npos) << width << "\n" << out;
    EXPECT_EQ(out.find(long50) != std::string::npos, width >= 105) << width;
    EXPECT_NE(out.find(width >= 105 ? long50 : "LL..."), std::string::npos);
    EXPECT_GE(lines, 7u);
  }
  MemoryPlatform redirected;
  redirected.files = {{"AREAFILE.KXX", suite.index},
                      {"AREAFILE.KX", suite.records},
                      {"NET.NA", "AREA TOOLS 1 X Disk and file tools for everyone\n"}};
  ASSERT_EQ(Areas({"NET.NA"}, redirected), ExitCode::kSuccess);
  EXPECT_NE(redirected.standardOutput.find(
                "change       Old tools -> Disk and file tools for everyone\n"),
            std::string::npos);
  EXPECT_NE(redirected.standardOutput.find(long50 + "\n"), std::string::npos);
}

// The table's edges on a terminal: a row exactly as wide as the terminal
// stays whole and one a column wider is cut with the mark, a row with an
// empty description ends at its status, and a terminal that gives no width
// is taken as 80 columns wide.
TEST(KxAreas, TheTableAtTheTerminalsEdges) {
  const test::Suite suite = BuildSuite(
      {{"TOOLS", "Disk tools"}, {"EMPTY", ""}, {"LONG", std::string(50, 'L')}});
  const std::string row =
      "    1  TOOLS                           0  ok           Disk tools";
  const struct {
    std::size_t width;
    std::string line;  // the first area's line
  } cases[] = {
      {row.size(), row},
      {row.size() - 1, row.substr(0, row.size() - 4) + "..."},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    platform.files = {{"AREAFILE.KXX", suite.index}, {"AREAFILE.KX", suite.records}};
    platform.stdoutIsTerminal = true;
    platform.terminalWidth = c.width;
    ASSERT_EQ(Areas({}, platform), ExitCode::kSuccess);
    EXPECT_NE(platform.standardOutput.find("\n" + c.line + "\n"), std::string::npos)
        << c.width << "\n" << platform.standardOutput;
    EXPECT_NE(platform.standardOutput.find(
                  "\n    2  EMPTY                         724  ok\n"),
              std::string::npos)
        << platform.standardOutput;
  }
  MemoryPlatform unknown;
  unknown.files = {{"AREAFILE.KXX", suite.index}, {"AREAFILE.KX", suite.records}};
  unknown.stdoutIsTerminal = true;
  unknown.terminalWidth = 0;
  ASSERT_EQ(Areas({}, unknown), ExitCode::kSuccess);
  const std::string longRow = "    3  LONG                         1448  ok           " +
                              std::string(50, 'L');
  EXPECT_NE(unknown.standardOutput.find("\n" + longRow.substr(0, 77) + "...\n"),
            std::string::npos)
      << unknown.standardOutput;
}

// A list saved as UTF-8 with a byte-order mark is warned about, unless its
// character set is named.
// A list read as it is that looks saved as UTF-8 (a byte-order mark, or
// UTF-8 sequences and no byte that is not UTF-8) is warned of once, by both
// programs, after it is read, however its reads come in pieces.
TEST(KxAreas, BothProgramsWarnOfAListInUtf8) {
  const test::Suite suite = BuildSuite({{"TOOLS", "Old tools"}});
  const std::string bom = "the list starts with a UTF-8 byte-order mark; read it "
                          "with --from UTF-8\n";
  const std::string utf8 = "the list holds UTF-8 characters; read it with --from "
                           "UTF-8, or each is taken as two or three characters "
                           "of code page 437\n";
  const struct {
    const char* what;
    std::string list;
    bool from;
    std::string warning;
  } cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF% a list\nAREA TOOLS 1 X Caf\xC3\xA9 ok\n",
       false, bom},
      {"a byte-order mark, with --from", "\xEF\xBB\xBF% a list\nAREA TOOLS 1 X Caf\xC3\xA9 ok\n",
       true, ""},
      {"UTF-8 sequences", "AREA TOOLS 1 X R\xC3\xA9seau \xE2\x82\xAC ok\n", false, utf8},
      {"a sequence cut at the end", "AREA TOOLS 1 X R\xC3\xA9seau ok \xE2\x82", false, ""},
      {"ISO-8859-1", "AREA TOOLS 1 X R\xE9seau ok\n", false, ""},
      {"UTF-8 and one other byte", "AREA TOOLS 1 X R\xC3\xA9seau \xE9 ok\n", false, ""},
      {"ASCII", "AREA TOOLS 1 X Reseau ok\n", false, ""},
  };
  for (const auto& c : cases) {
    for (const bool desc : {false, true}) {
      MemoryPlatform platform;
      platform.files = {{"AREAFILE.KXX", suite.index},
                        {"AREAFILE.KX", suite.records},
                        {"NET.NA", c.list}};
      platform.readSizes = {1, 2, 7};
      std::vector<std::string> args = {"NET.NA"};
      if (c.from) args = {"--from", "UTF-8", "NET.NA"};
      if (desc) args.insert(args.begin(), "-n");
      const ExitCode code = desc ? RunKxDesc(args, platform) : Areas(args, platform);
      ASSERT_EQ(code, ExitCode::kSuccess) << c.what;
      const std::string program = desc ? "kx_desc: " : "kx_areas: ";
      const std::string expected =
          c.warning.empty() ? "" : program + c.warning;
      // kx_desc ends its lines as the console program did.
      const std::string err = desc ? test::FromCrLfLines(platform.standardError)
                                   : platform.standardError;
      // Read as it is, the mark makes the first line, a comment, an invalid
      // line; the warning comes once the list is read.
      const std::size_t at = err.find(program + "the list");
      EXPECT_EQ(at == std::string::npos ? std::string() : err.substr(at), expected)
          << c.what << (desc ? " (kx_desc)" : " (kx_areas)") << ": " << err;
    }
  }
}

// Through --from, a line that holds a sequence not valid in the character
// set is named by the number "Invalid line #" gives it, each piece of a
// line over 255 characters counting, and its warning comes in the order of
// the lines; a sequence cut short at the end of the list is one too.
TEST(KxAreas, InvalidTextIsNamedAsTheLinesAreCounted) {
  const test::Suite suite = BuildSuite({{"TOOLS", "Old tools"}});
  const std::string list = std::string(300, 'x') + "\n" +
                           "AREA TOOLS 1 X Disk tools \xFF\n"
                           "short \xFF\n"
                           "AREA OTHER 1 X Cut short \xE2\x82";
  const std::string warning = "kx_areas: line %d of the list is not valid "
                              "UTF-8; each such sequence is read as \"?\"\n";
  auto line = [&](int number) {
    char text[200];
    std::snprintf(text, sizeof text, warning.c_str(), number);
    return std::string(text);
  };
  MemoryPlatform platform;
  platform.files = {{"AREAFILE.KXX", suite.index},
                    {"AREAFILE.KX", suite.records},
                    {"NET.NA", list}};
  ASSERT_EQ(Areas({"--from", "UTF-8", "NET.NA"}, platform),
            ExitCode::kSuccess);
  EXPECT_EQ(platform.standardError,
            "\n! Invalid line #1: " + std::string(255, 'x') + "\n" +
                "\n! Invalid line #2: " + std::string(45, 'x') + "\n" +
                line(3) + line(4) + "\n! Invalid line #4: short ?\n" + line(5));
  EXPECT_NE(platform.standardOutput.find("Old tools -> Disk tools ?"),
            std::string::npos)
      << platform.standardOutput;
  EXPECT_NE(platform.standardOutput.find("OTHER  "), std::string::npos);
  EXPECT_NE(platform.standardOutput.find("Cut short ?"), std::string::npos);
}

// A read that fails through --from fails the run as any read of the list
// does: no record is written on the strength of part of a list.
TEST(KxAreas, AFailedReadThroughFromEndsTheRun) {
  const test::Suite suite = BuildSuite({{"TOOLS", "Old tools"}});
  for (const bool desc : {false, true}) {
    MemoryPlatform platform;
    platform.files = {{"AREAFILE.KXX", suite.index},
                      {"AREAFILE.KX", suite.records},
                      {"NET.NA", "AREA TOOLS 1 X Disk tools\n"}};
    platform.watched = "NET.NA";
    platform.failAt = 1;
    const std::vector<std::string> args = {"--from", "UTF-8", "NET.NA"};
    EXPECT_EQ(desc ? RunKxDesc(args, platform) : Areas(args, platform),
              ExitCode::kFailure);
    EXPECT_NE(platform.standardError.find("Error reading NET.NA file"),
              std::string::npos)
        << platform.standardError;
    EXPECT_EQ(platform.files["AREAFILE.KX"], suite.records);
  }
}

// Every failure of --diff ends it with 255, never with 0 or 1: a backup
// that covers none of the suite, standard output that fails, a record of
// the suite that cannot be read. The export and the table end with 255 on
// a record that cannot be read too.
TEST(KxAreas, FailuresOfTheDiffAndTheExportAreNeverSuccess) {
  const test::Suite suite = BuildSuite({{"ONE", "One area here"}, {"TWO", "Two"}});
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(MemoryPlatform&)> fault;
  };
  const Case cases[] = {
      {"a backup that covers none", {"--diff", "b.kx"},
       [](MemoryPlatform& p) { p.files["b.kx"] = "short"; }},
      {"standard output failing", {"--diff", "b.kx"},
       [](MemoryPlatform& p) { p.standardOutputFails = true; }},
      {"a record read failing", {"--diff", "b.kx"},
       [](MemoryPlatform& p) {
         p.watched = "S\\AREAFILE.KX";
         p.failAt = 1;
       }},
      {"a record read failing in the export", {"--export"},
       [](MemoryPlatform& p) {
         p.watched = "S\\AREAFILE.KX";
         p.failAt = 1;
       }},
      {"a record read failing in the table", {},
       [](MemoryPlatform& p) {
         p.watched = "S\\AREAFILE.KX";
         p.failAt = 1;
       }},
  };
  for (const Case& c : cases) {
    MemoryPlatform platform;
    platform.environment = {{"KESTRIX", "S"}};
    test::Place(suite, platform.files, "S\\");
    platform.files["b.kx"] = WithDescription(suite.records, 0, "Another text");
    c.fault(platform);
    const ExitCode code = RunKxAreas(c.args, platform);
    EXPECT_NE(code, ExitCode::kSuccess) << c.what;
    if (!c.args.empty() && c.args[0] == "--diff") {
      EXPECT_EQ(code, ExitCode::kCannotOpen) << c.what << ": "
                                             << platform.standardError;
    }
    EXPECT_FALSE(platform.standardError.empty()) << c.what;
  }
}

// kx_areas --check --log appends one line for a night it refuses, with
// its first reason and its exit status, and none for a night it lets
// through; the log is no file the gate reads, and goes with --check alone.
TEST(KxAreas, TheGateLogsANightItRefuses) {
  const test::Suite suite = BuildSuite({{"ONE", "One"}, {"TWO", "Two"}});
  auto gate = [&](const std::vector<std::string>& args, MemoryPlatform& platform) {
    platform.environment = {{"KESTRIX", "S"}};
    test::Place(suite, platform.files, "S\\");
    platform.files["FILEBONE.NA"] =
        "AREA ONE 1 X First area here\nAREA TWO 1 X Second area here\n";
    return Areas(args, platform);
  };
  MemoryPlatform refused;
  EXPECT_EQ(gate({"--check", "-q", "--max-changes", "1", "--log", "kx.log"}, refused),
            ExitCode::kFailure);
  EXPECT_EQ(refused.files["kx.log"],
            "2026-12-24T03:00:00+01:00 kx_areas refused: a run would give 2 "
            "areas a new description, over the limit of 1, exit 1\n");

  MemoryPlatform passed;
  EXPECT_EQ(gate({"--check", "-q", "--log", "kx.log"}, passed), ExitCode::kSuccess);
  EXPECT_EQ(passed.files["kx.log"], "");

  MemoryPlatform missing;
  EXPECT_EQ(gate({"--check", "--log", "kx.log"}, missing), ExitCode::kSuccess);
  missing.files.erase("S\\AREAFILE.KXX");
  missing.standardOutput.clear();
  missing.standardError.clear();
  EXPECT_EQ(Areas({"--check", "--log", "kx.log"}, missing), ExitCode::kCannotOpen);
  EXPECT_EQ(missing.files["kx.log"],
            "2026-12-24T03:00:00+01:00 kx_areas refused: Cannot open "
            "S\\\\AREAFILE.KXX, exit 255\n");

  MemoryPlatform list;
  EXPECT_EQ(gate({"--check", "--log", "FILEBONE.NA"}, list), ExitCode::kFailure);
  EXPECT_EQ(list.standardError,
            "kx_areas: FILEBONE.NA cannot be the log: it is the list; nothing "
            "was written\n");

  MemoryPlatform alone;
  EXPECT_EQ(gate({"--log", "kx.log"}, alone), ExitCode::kUsage);
  EXPECT_NE(alone.standardError.find("option '--log' goes with '--check'"),
            std::string::npos);
  EXPECT_EQ(alone.files.count("kx.log"), 0u);

  // A line that cannot be written is said, and the refusal stands.
  MemoryPlatform lost;
  lost.watched = "kx.log";
  lost.failAt = 1;
  EXPECT_EQ(gate({"--check", "-q", "--max-changes", "1", "--log", "kx.log"}, lost),
            ExitCode::kFailure);
  EXPECT_NE(lost.standardError.find("kx_areas: the log /host/kx.log could not be "
                                    "written: Input/output error\n"),
            std::string::npos)
      << lost.standardError;
}

}  // namespace
}  // namespace kx
