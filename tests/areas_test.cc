// kx_areas prints a suite's areas and, with a list, what kx_desc would do
// with it; it changes nothing.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

// Runs the program with the temporary folder as both the KESTRIX value and the working directory,
// so the suite's files and a list named without a folder are looked for in the same place. `input`
// becomes the program's standard input, which matters only to a run that reads its list from a
// pipe.
RunResult RunAreas(const TempDir& dir, std::vector<std::string> args = {},
                   std::string input = "") {
  RunOptions options;
  options.environment = {"KESTRIX=" + dir.path()};
  options.directory = dir.path();
  options.args = std::move(args);
  options.standardInput = std::move(input);
  return RunKxAreasProgram(KX_AREAS_PATH, options);
}

// With no list there is nothing to compare, so a row's status speaks only of the entry and its
// record. GAMES at offset 0 stands after TOOLS at 724: rows follow the index, not the offsets.
TEST(KxAreas, PrintsEveryAreaInIndexOrder) {
  TempDir dir;
  // Exactly 50 characters, the longest description that is still "ok". The last one differs from
  // the rest, so a text cut one short would show in the comparison.
  const std::string fifty = std::string(49, 'F') + "!";
  Suite suite = BuildSuite({{"TOOLS", "Disk and file tools", kRecord},
                            {"GAMES", "", 0},
                            {"WRONG", "x", 1448, 25},
                            {"FIFTY", fifty, kRecord * 3},
                            {"HALF", "cut short", kRecord * 4},
                            {"GONE", "far", kRecord * 9},
                            {"BAD", "bad", -kRecord}});
  // The file now ends at 4 * 724 + 362 = 3258. HALF's record starts at 2896 and would need bytes
  // up to 3620, while GONE's starts at 6516, past the end; both must give "no record".
  suite.records.resize(kRecord * 4 + 362);  // HALF's record ends in its middle
  // Byte 24 of a record is the length and the text starts at byte 25. 51 is the smallest length
  // that is too long, and the row still shows the 50 bytes from byte 25 on, which is why the
  // expected text is cut from the records themselves.
  suite.records[kRecord * 2 + 24] = 51;  // a description length over 50
  dir.Write("AREAFILE.KXX", suite.index);
  dir.Write("AREAFILE.KX", suite.records);
  const RunResult result = RunAreas(dir);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(
      result.standardOutput,
      "Entry  Tag                        Offset  Status       Description\n"
      "    1  TOOLS                         724  ok           Disk and file tools\n"
      "    2  GAMES                           0  ok           \n"
      "    3  JunK                         1448  too long     " +
          suite.records.substr(kRecord * 2 + 25, 50) + "\n"
      "    4  FIFTY                        2172  ok           " + fifty + "\n"
      "    5  HALF                         2896  no record    \n"
      "    6  GONE                         6516  no record    \n"
      "    7  BAD                          -724  bad offset   \n"));
  EXPECT_EQ(result.standardError, "");
  EXPECT_TRUE(SameBytes(dir.Read("AREAFILE.KXX"), suite.index));
  EXPECT_TRUE(SameBytes(dir.Read("AREAFILE.KX"), suite.records));
}

// The report: each area's status, then the list's areas that the suite
// lacks, then the counts; the same rows as tab-separated values.
TEST(KxAreas, ReportsWhatARunWouldDoWithAList) {
  TempDir dir;
  // Areas given no offset here take the record of their own position: 0, 724, 1448. AFTER stands
  // behind BAD in the index although its record, at 2172, comes before SHORT's at 2896.
  Suite suite = BuildSuite({{"TOOLS", "old tools"},
                            {"SAME", "Same text"},
                            {"OTHER", "other"},
                            {"SHORT", "short", kRecord * 4},
                            {"BAD", "x", -1},
                            {"AFTER", "after", kRecord * 3}});
  // Leaves 2996 bytes: AFTER's record, 2172 to 2896, is whole, and SHORT keeps 100 bytes of its
  // own. AFTER is therefore "not reached" because of the bad offset before it and not for want of
  // a record, whereas the short record does not end the walk, since BAD is still reported after
  // it.
  suite.records.resize(kRecord * 4 + 100);
  dir.Write("AREAFILE.KXX", suite.index);
  dir.Write("AREAFILE.KX", suite.records);
  // Tags match whatever their case, as "tools" and "short" show. NEW is listed twice, the second
  // time in lower case, yet makes one missing row with the text of its first line, so the count of
  // missing areas is 2.
  const std::string list =
      // The tab stands before the 17th character, and becomes a space all
      // the same: no control character of a list reaches a record.
      "AREA tools 1 X Disk\tand file tools\n"
      "AREA SAME 1 X Same text\n"
      "AREA NEW 1 X Not in the suite\n"
      "AREA short 1 X Cut short\n"
      "AREA new 1 X Second line of NEW\n"
      "AREA AFTER 1 X After the bad one\n"
      "AREA NEWER 1 X Also missing\n"
      "BAD LINE\n";
  dir.Write("NET.NA", list);
  // The list was written as NET.NA and is asked for in lower case, so this run also needs the name
  // to be found whatever its case.
  const RunResult table = RunAreas(dir, {"net.na"});
  EXPECT_EQ(table.exitCode, 0);
  EXPECT_TRUE(SameBytes(
      table.standardOutput,
      "Entry  Tag                        Offset  Status       Description\n"
      "    1  TOOLS                           0  change       old tools -> Disk and file tools\n"
      "    2  SAME                          724  same         Same text\n"
      "    3  OTHER                        1448  unlisted     other\n"
      "    4  SHORT                        2896  no record    \n"
      "    5  BAD                            -1  bad offset   \n"
      "    6  AFTER                        2172  not reached  \n"
      "    -  NEW                             -  missing      Not in the suite\n"
      "    -  NEWER                           -  missing      Also missing\n"
      "\n6 areas in the suite: 1 change, 1 same, 1 unlisted, 1 no record, "
      "1 bad offset, 1 not reached; 2 areas of the list missing from the "
      "suite\n"));
  // Messages about the list go to standard error, away from the table.
  EXPECT_EQ(table.standardError, "\n! Invalid line #8: BAD LINE\n");

  // The list from a pipe, where the system has a name for one.
  const RunResult tsv = WindowsPrograms()
                            ? RunAreas(dir, {"--tsv", "NET.NA"})
                            : RunAreas(dir, {"--tsv", "/dev/stdin"}, list);
  EXPECT_EQ(tsv.exitCode, 0);
  // A missing area leaves its entry and offset fields empty where the table prints "-", and the
  // line of counts is not part of this form. An unlisted area keeps the tab before its empty last
  // field, so each row has six fields.
  EXPECT_TRUE(SameBytes(tsv.standardOutput,
                        "entry\ttag\toffset\tstatus\tdescription\tnew\n"
                        "1\tTOOLS\t0\tchange\told tools\tDisk and file tools\n"
                        "2\tSAME\t724\tsame\tSame text\tSame text\n"
                        "3\tOTHER\t1448\tunlisted\tother\t\n"
                        "4\tSHORT\t2896\tno record\t\t\n"
                        "5\tBAD\t-1\tbad offset\t\t\n"
                        "6\tAFTER\t2172\tnot reached\t\t\n"
                        "\tNEW\t\tmissing\t\tNot in the suite\n"
                        "\tNEWER\t\tmissing\t\tAlso missing\n"));
  EXPECT_TRUE(SameBytes(dir.Read("AREAFILE.KX"), suite.records));
}

// A record whose length byte is over 50 holds its 50 characters and more:
// storing those 50 changes the length byte, so the area is "change".
TEST(KxAreas, ALengthByteOverFiftyIsAChange) {
  TempDir dir;
  // 24 + 1 + 25 = 50 characters, the same text in the record and in the list, which leaves the
  // length byte as the only difference.
  const std::string fifty = std::string(24, 'f') + " " + std::string(25, 'g');
  Suite suite = BuildSuite({{"LONG", fifty}});
  suite.records[24] = 60;
  dir.Write("AREAFILE.KXX", suite.index);
  dir.Write("AREAFILE.KX", suite.records);
  dir.Write("NET.NA", "AREA LONG 1 X " + fifty + "\n");
  const RunResult result = RunAreas(dir, {"-t", "NET.NA"});
  EXPECT_EQ(result.exitCode, 0);
  // Old and new text are equal in the row, so only the status tells that the record would change.
  EXPECT_EQ(result.standardOutput,
            "entry\ttag\toffset\tstatus\tdescription\tnew\n"
            "1\tLONG\t0\tchange\t" + fifty + "\t" + fifty + "\n");
}

// A TSV field holds no tab, line end or control byte of its own: escaped.
TEST(KxAreas, TsvEscapesTheStoredBytes) {
  TempDir dir;
  // One byte of each kind: a tab in the tag, then a backslash, an escape, a line feed and 0xFE in
  // the description. The first four come out as escapes; 0xFE is no control byte and passes
  // unchanged.
  const Suite suite = BuildSuite({{"T\tAB", "a\\b\x1b[2J\n\xFE"}});
  dir.Write("AREAFILE.KXX", suite.index);
  dir.Write("AREAFILE.KX", suite.records);
  const RunResult result = RunAreas(dir, {"-t"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(result.standardOutput,
                        "entry\ttag\toffset\tstatus\tdescription\tnew\n"
                        "1\tT\\tAB\t0\tok\ta\\\\b\\x1B[2J\\n\xFE\t\n"));
}

// The folder stays empty throughout, so each run that gets as far as the suite fails with 255,
// while a bad command line gives 2.
TEST(KxAreas, ReportsAMissingSuiteASecondListAndABadCommandLine) {
  TempDir dir;
  const RunResult result = RunAreas(dir);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(result.standardError,
            "Cannot open " + dir.path() + "\\AREAFILE.KXX\n" + "kx_areas: " +
                ShownHostName(dir.path() + "\\AREAFILE.KXX") + ": " +
                SystemReason("No such file or directory") + "\n");

  // Only the first list counts; the run is that of the first.
  const RunResult two = RunAreas(dir, {"a.na", "b.na"});
  EXPECT_EQ(two.exitCode, 255);
  EXPECT_EQ(two.standardError, "kx_areas: only the first list is read; b.na is "
                               "ignored\n" + result.standardError);

  // The refusal comes before the suite is opened: standard error holds the option's message and
  // the usage, with no "Cannot open" line although the index is still missing.
  const RunResult usage = RunAreas(dir, {"--tsv=yes"});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(usage.standardError,
            "kx_areas: option '--tsv' takes no value\n"
            "Usage: kx_areas [-h] [-V] [-t] [--check [-q] [--max-changes N] [--log FILE]] [--export [--to CHARSET]] [--records FILE] [--from CHARSET] [--] [list | --diff BACKUP]\n");
  EXPECT_EQ(usage.standardOutput, "");
}

// 2001 areas are one more than is shown. The last row must be entry 2000, the surplus is told on
// standard error alone, and the exit code stays 0.
TEST(KxAreas, ReportsEntriesPastThe2000th) {
  TempDir dir;
  std::vector<Area> areas;
  for (int i = 1; i <= 2001; ++i) areas.emplace_back("T" + std::to_string(i), "d");
  const Suite suite = BuildSuite(areas);
  dir.Write("AREAFILE.KXX", suite.index);
  dir.Write("AREAFILE.KX", suite.records);
  const RunResult result = RunAreas(dir);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError,
            "\n! AREAFILE.KXX holds 2001 areas; only the first 2000 are shown\n");
  EXPECT_NE(result.standardOutput.find(" 2000  T2000 "), std::string::npos);
  EXPECT_EQ(result.standardOutput.find("T2001"), std::string::npos);
}

}  // namespace
}  // namespace kx::test
