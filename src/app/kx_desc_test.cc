#include "app/kx_desc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/kx_areas.h"
#include "app/run_log.h"
#include "fixture.h"
#include "list/backbone_list.h"
#include "list/text_mode.h"
#include "memory_platform.h"
#include "reference_strings.h"

namespace kx {
namespace {

using test::BuildSuite;
using test::CrLf;
using test::kRecord;
using test::MemoryPlatform;
using test::SameBytes;
using test::WithDescription;

// The second line names the system the program is a port for.
const std::string kHead = test::Banner(Conventions().name);

const char kList[] =
    "% comment\n"
    "AREA TOOLS 1 X Disk and file tools\n"
    "AREA GAMES 1 X\n"
    "\n"
    "AREA games 2 Y Second games line\n"
    "AREA Games 1 X Games for everyone\n";

class KxDescTest : public ::testing::Test {
 protected:
  KxDescTest() {
    suite_ = BuildSuite({{"TOOLS", "old tools"},
                         {"OTHER", "other"},
                         {"games", "old games"}});
    Place("S\\");
    platform_.files["FILEBONE.NA"] = kList;
    platform_.environment = {{"PATH", "/bin"}, {"KESTRIX", "S"}};
  }

  void Place(const std::string& directory) {
    test::Place(suite_, platform_.files, directory);
  }

  ExitCode Run(const std::vector<std::string>& args = {}) {
    return RunKxDesc(args, platform_);
  }

  // Gives `platform` the fixture's environment and files as they are now.
  void LikeTheFixture(MemoryPlatform& platform) const {
    platform.environment = platform_.environment;
    platform.files = platform_.files;
  }

  test::Suite suite_;
  MemoryPlatform platform_;
};

TEST_F(KxDescTest, CompleteRunWritesEveryMessageAndRecord) {
  EXPECT_EQ(Run(), ExitCode::kSuccess);
  EXPECT_TRUE(SameBytes(platform_.standardOutput,
                        CrLf(kHead + "Using S\\\n"
                                     "\xFE Reading FILEBONE.NA file\n"
                                     "\n! Invalid line #3: AREA GAMES 1 X\n"
                                     "\xFE Updating area descriptions\n"
                                     "\n\xFE 2 FILEBONE areas found and changed\n")));
  EXPECT_EQ(platform_.standardError, "");
  EXPECT_EQ(platform_.terminal, "..\r\n");  // the line ended after the pass
  EXPECT_EQ(platform_.locks, std::vector<std::string>{"try S\\AREAFILE.KX"});
  EXPECT_EQ(platform_.opened, (std::vector<std::string>{
                                  "S\\AREAFILE.KXX", "S\\AREAFILE.KX",
                                  "FILEBONE.NA"}));
  std::string expected =
      WithDescription(suite_.records, 0, "Disk and file tools");
  expected = WithDescription(expected, kRecord * 2, "Second games line");
  EXPECT_TRUE(SameBytes(platform_.files["S\\AREAFILE.KX"], expected));
  EXPECT_EQ(platform_.files["S\\AREAFILE.KXX"], suite_.index);
  EXPECT_EQ(platform_.files["FILEBONE.NA"], kList);
}

TEST_F(KxDescTest, SuiteDirectoryFromKestrix) {
  const struct {
    std::vector<std::pair<std::string, std::string>> environment;
    std::string directory;
  } cases[] = {
      {{}, ""},
      {{{"KESTRIX", ""}}, ""},
      {{{"KESTRIX", "S"}}, "S\\"},
      {{{"KESTRIX", "S\\"}}, "S\\"},
      {{{"KESTRIX", "/srv/suite/"}}, "/srv/suite/\\"},
      {{{"kestrix", "lower"}}, "lower\\"},
      {{{"KeStRiX", "first"}, {"KESTRIX", "second"}}, "first\\"},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    platform.environment = c.environment;
    platform.files[c.directory + "AREAFILE.KXX"] = suite_.index;
    platform.files[c.directory + "AREAFILE.KX"] = suite_.records;
    platform.files["FILEBONE.NA"] = kList;
    EXPECT_EQ(RunKxDesc({}, platform), ExitCode::kSuccess) << c.directory;
    const std::string using_ =
        c.directory.empty() ? "" : "Using " + c.directory + "\r\n";
    EXPECT_EQ(platform.standardOutput.substr(0, CrLf(kHead).size() + using_.size()),
              CrLf(kHead) + using_);
    EXPECT_EQ(platform.opened[0], c.directory + "AREAFILE.KXX");
    EXPECT_EQ(platform.opened[2], "FILEBONE.NA");  // never in the suite
  }
}

TEST_F(KxDescTest, FilesThatCannotBeOpened) {
  const struct {
    const char* name;
    std::vector<std::string> missing;
    std::string readOnly;
    std::string message;
    std::string reason;
    std::size_t opens;
  } cases[] = {
      {"all missing",
       {"S\\AREAFILE.KXX", "S\\AREAFILE.KX", "FILEBONE.NA"}, "",
       "Cannot open S\\AREAFILE.KXX\n",
       "S\\AREAFILE.KXX: No such file or directory", 1},
      {"records missing", {"S\\AREAFILE.KX", "FILEBONE.NA"}, "",
       "Cannot open S\\AREAFILE.KX\n",
       "S\\AREAFILE.KX: No such file or directory", 2},
      {"records read-only", {}, "S\\AREAFILE.KX",
       "Cannot open S\\AREAFILE.KX\n", "S\\AREAFILE.KX: Permission denied", 2},
      {"index read-only", {}, "S\\AREAFILE.KXX",
       "Cannot open S\\AREAFILE.KXX\n", "S\\AREAFILE.KXX: Permission denied",
       1},
      // A list's name is taken from the current directory, which the
      // reason names.
      {"list missing", {"FILEBONE.NA"}, "", "Cannot find FILEBONE.NA file\n",
       "FILEBONE.NA: No such file or directory (looked for in the current "
       "directory, /work)", 3},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    for (const auto& name : c.missing) platform.files.erase(name);
    platform.readOnly.insert(c.readOnly);
    EXPECT_EQ(RunKxDesc({}, platform), ExitCode::kCannotOpen) << c.name;
    EXPECT_EQ(platform.standardOutput, CrLf(kHead + "Using S\\\n" + c.message))
        << c.name;
    // The name as the system opened it, and its reason.
    EXPECT_EQ(platform.standardError, CrLf("kx_desc: /host/" + c.reason + "\n"))
        << c.name;
    EXPECT_EQ(platform.opened.size(), c.opens) << c.name;
    EXPECT_TRUE(platform.locks.empty()) << c.name;
    const auto records = platform.files.find("S\\AREAFILE.KX");
    if (records != platform.files.end()) {
      EXPECT_EQ(records->second, suite_.records) << c.name;
    }
  }
}

TEST_F(KxDescTest, NamedListIsOpenedAsTypedAndShownInCapitals) {
  platform_.files["lists/my.na"] = kList;
  EXPECT_EQ(Run({"lists/my.na"}), ExitCode::kSuccess);
  EXPECT_EQ(platform_.opened.back(), "lists/my.na");
  EXPECT_NE(platform_.standardOutput.find("\xFE Reading LISTS/MY.NA file\r\n"),
            std::string::npos);

  MemoryPlatform missing;
  LikeTheFixture(missing);
  EXPECT_EQ(RunKxDesc({"nothere.na"}, missing), ExitCode::kCannotOpen);
  EXPECT_EQ(missing.standardOutput,
            CrLf(kHead + "Using S\\\nCannot find NOTHERE.NA file\n"));
}

TEST_F(KxDescTest, EmptyListAndEmptyIndexReportZero) {
  const std::string tail = CrLf(
      "\xFE Reading FILEBONE.NA file\n"
      "\xFE Updating area descriptions\n"
      "\n\xFE 0 FILEBONE areas found and changed\n");
  platform_.files["FILEBONE.NA"] = "";
  EXPECT_EQ(Run(), ExitCode::kSuccess);
  EXPECT_EQ(platform_.standardOutput, CrLf(kHead + "Using S\\\n") + tail);
  EXPECT_EQ(platform_.files["S\\AREAFILE.KX"], suite_.records);

  MemoryPlatform empty;
  empty.files = {{"AREAFILE.KXX", ""}, {"AREAFILE.KX", ""},
                 {"FILEBONE.NA", kList}};
  empty.watched = "AREAFILE.KX";
  EXPECT_EQ(RunKxDesc({}, empty), ExitCode::kSuccess);
  EXPECT_EQ(empty.standardOutput,
            CrLf(kHead + "\xFE Reading FILEBONE.NA file\n"
                         "\n! Invalid line #3: AREA GAMES 1 X\n") + tail.substr(tail.find("\xFE Updating")));
  EXPECT_EQ(empty.operations, std::vector<std::string>{"close"});
}

TEST_F(KxDescTest, NegativeOffsetEndsTheRunAfterEarlierRewrites) {
  suite_ = BuildSuite({{"TOOLS", "old tools", 0}, {"GAMES", "x", -1}});
  Place("S\\");
  EXPECT_EQ(Run(), ExitCode::kFailure);
  // After the message, the entry and what was rewritten before it.
  EXPECT_EQ(platform_.standardError,
            "\r\nError in fseek Af\r\n"
            "kx_desc: entry 2 (GAMES) has the record offset -1; 1 area was "
            "rewritten before it\r\n");
  EXPECT_EQ(platform_.standardOutput.find("found and changed"),
            std::string::npos);
  EXPECT_TRUE(SameBytes(platform_.files["S\\AREAFILE.KX"],
                        WithDescription(suite_.records, 0,
                                        "Disk and file tools")));
}

// Each I/O operation on AREAFILE.KX made to fail in turn. This suite's
// operations are: 1 read (TOOLS, found), 2 write; 3 read (OTHER); 4 read
// (games, found), 5 write; 6 close. A record that cannot be read is
// reported and left alone; a write or close that fails ends the run.
TEST_F(KxDescTest, EveryFailedOperationOnTheRecordsIsReported) {
  const std::string& none = suite_.records;
  const std::string tools =
      WithDescription(suite_.records, 0, "Disk and file tools");
  const std::string games =
      WithDescription(suite_.records, kRecord * 2, "Second games line");
  const std::string both = WithDescription(tools, kRecord * 2, "Second games line");
  const std::string writeError = "\r\nError writing S\\AREAFILE.KX\r\n"
                                 "kx_desc: /host/S\\AREAFILE.KX: Input/output "
                                 "error\r\n";
  auto unwritten = [&](const std::string& entry, int offset, int before) {
    return writeError + "kx_desc: entry " + entry + ": its record at offset " +
           std::to_string(offset) + " could not be written; " +
           std::to_string(before) +
           (before == 1 ? " area was" : " areas were") + " rewritten before it\r\n";
  };
  // A record the system could not read: named with the reason; the run
  // goes on to its count line and ends with exit 1.
  auto unreadable = [](const std::string& tag, int offset) {
    return "\r\n! Cannot read the record of area " + tag + " at offset " +
           std::to_string(offset) +
           "\r\nkx_desc: /host/S\\AREAFILE.KX: Input/output error\r\n";
  };
  const struct {
    int failAt;
    std::string error;
    ExitCode code;
    std::string records;
    const char* dots;
    bool counted;  // the count line is printed
  } cases[] = {
      {1, unreadable("TOOLS", 0), ExitCode::kFailure, games, ".\r\n", true},
      {2, unwritten("1 (TOOLS)", 0, 0), ExitCode::kFailure, none, "", false},
      {3, unreadable("OTHER", kRecord), ExitCode::kFailure, both, "..\r\n", true},
      {4, unreadable("games", 1448), ExitCode::kFailure, tools, ".\r\n", true},
      {5, unwritten("3 (games)", 1448, 1), ExitCode::kFailure, tools,
       ".\r\n", false},
      // The flush to the disk, with the system's reason, then the close.
      {6, writeError, ExitCode::kFailure, both, "..\r\n", false},
      {7, writeError, ExitCode::kFailure, both, "..\r\n", false},
      {8, "", ExitCode::kSuccess, both, "..\r\n", true},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    platform.watched = "S\\AREAFILE.KX";
    platform.failAt = c.failAt;
    EXPECT_EQ(RunKxDesc({}, platform), c.code) << "operation " << c.failAt;
    EXPECT_EQ(platform.standardError, c.error) << "operation " << c.failAt;
    EXPECT_EQ(platform.terminal, c.dots) << "operation " << c.failAt;
    EXPECT_EQ(platform.standardOutput.find("found and changed") !=
                  std::string::npos,
              c.counted)
        << "operation " << c.failAt;
    EXPECT_TRUE(SameBytes(platform.files["S\\AREAFILE.KX"], c.records))
        << "operation " << c.failAt;
  }
}

// A read error on the index or on the list ends the run before any record
// is read: a partial index or list must never be acted on.
TEST_F(KxDescTest, ReadErrorsEndTheRunBeforeAnyRecord) {
  // A list of two reads' worth, so that the second read can fail too.
  std::string longList = kList;
  while (longList.size() < 70000) longList += "% padding comment line\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string watched;
    int failAt;
    std::string shown;  // standard output after the head
    std::string error;
  } cases[] = {
      // Each with the system's reason after the program's line.
      {"index", {}, "S\\AREAFILE.KXX", 1, "Using S\\\n",
       "\nError reading S\\AREAFILE.KXX\n"
       "kx_desc: /host/S\\AREAFILE.KXX: Input/output error\n"},
      {"list, first read", {}, "FILEBONE.NA", 1,
       "Using S\\\n\xFE Reading FILEBONE.NA file\n",
       "\nError reading FILEBONE.NA file\n"
       "kx_desc: FILEBONE.NA: Input/output error\n"},
      {"named list, second read", {"lists/my.na"}, "lists/my.na", 2,
       "Using S\\\n\xFE Reading LISTS/MY.NA file\n"
       "\n! Invalid line #3: AREA GAMES 1 X\n",
       "\nError reading LISTS/MY.NA file\n"
       "kx_desc: LISTS/MY.NA: Input/output error\n"},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    platform.files["lists/my.na"] = longList;
    platform.watched = c.watched;
    platform.failAt = c.failAt;
    EXPECT_EQ(RunKxDesc(c.args, platform), ExitCode::kFailure) << c.name;
    EXPECT_TRUE(SameBytes(platform.standardOutput, CrLf(kHead + c.shown)))
        << c.name;
    EXPECT_EQ(platform.standardError, CrLf(c.error)) << c.name;
    EXPECT_EQ(platform.terminal, "") << c.name;
    EXPECT_EQ(platform.files["S\\AREAFILE.KX"], suite_.records) << c.name;
  }
}

// A read error in the middle of a line: the part of it read is no line of
// the list, and is not reported as one.
TEST_F(KxDescTest, ALineCutShortByAReadErrorIsNotReported) {
  constexpr std::size_t kBlock = kTextModeBlockSize;
  std::string list;
  while (list.size() < kBlock - 200) list += "% padding comment line\n";
  list += std::string(kBlock - 6 - list.size() - 1, '%') + "\n";
  list += "AREA X 1 Y The rest of a line\n";  // the first read ends in "AREA X"
  ASSERT_EQ(list.substr(kBlock - 6, 6), "AREA X");
  platform_.files["FILEBONE.NA"] = list;
  platform_.watched = "FILEBONE.NA";
  platform_.failAt = 2;
  EXPECT_EQ(Run(), ExitCode::kFailure);
  EXPECT_EQ(platform_.operations,
            (std::vector<std::string>{"read " + std::to_string(kBlock),
                                      "read " + std::to_string(kBlock)}));
  EXPECT_EQ(platform_.standardOutput.find("Invalid line"), std::string::npos);
  EXPECT_EQ(platform_.standardError,
            "\r\nError reading FILEBONE.NA file\r\n"
            "kx_desc: FILEBONE.NA: Input/output error\r\n");
  EXPECT_EQ(platform_.files["S\\AREAFILE.KX"], suite_.records);
}

// Standard output that cannot be written never stops the update; the run
// says so at the end and fails, unless it had failed already.
TEST_F(KxDescTest, StandardOutputThatFailsIsReportedAtTheEnd) {
  platform_.standardOutputFails = true;
  EXPECT_EQ(Run(), ExitCode::kFailure);
  EXPECT_EQ(platform_.standardError,
            "\r\nError writing standard output\r\n"
            "kx_desc: standard output: No space left on device\r\n");
  std::string expected =
      WithDescription(suite_.records, 0, "Disk and file tools");
  expected = WithDescription(expected, kRecord * 2, "Second games line");
  EXPECT_TRUE(SameBytes(platform_.files["S\\AREAFILE.KX"], expected));
  EXPECT_EQ(platform_.terminal, "..\r\n");

  MemoryPlatform missing;
  missing.environment = platform_.environment;
  missing.standardOutputFails = true;
  EXPECT_EQ(RunKxDesc({}, missing), ExitCode::kCannotOpen);
  EXPECT_EQ(missing.standardError,
            "kx_desc: /host/S\\AREAFILE.KXX: No such file or directory\r\n"
            "\r\nError writing standard output\r\n"
            "kx_desc: standard output: No space left on device\r\n");
}

// Standard output is closed at the end, once; a failure that only its
// close reports is the same failure, and so is it for kx_areas.
TEST_F(KxDescTest, StandardOutputThatFailsAtItsCloseIsReported) {
  EXPECT_EQ(Run(), ExitCode::kSuccess);
  EXPECT_EQ(platform_.standardOutputCloses, 1);
  platform_.files["S\\AREAFILE.KX"] = suite_.records;
  platform_.standardOutputCloseFails = true;
  EXPECT_EQ(Run(), ExitCode::kFailure);
  EXPECT_EQ(platform_.standardError,
            "\r\nError writing standard output\r\n"
            "kx_desc: standard output: Input/output error\r\n");
  EXPECT_NE(platform_.standardOutput.find("found and changed"),
            std::string::npos);
  MemoryPlatform areas;
  LikeTheFixture(areas);
  areas.standardOutputCloseFails = true;
  EXPECT_EQ(RunKxAreas({}, areas), ExitCode::kFailure);
  EXPECT_NE(areas.standardError.find("standard output: Input/output error"),
            std::string::npos);
}

TEST_F(KxDescTest, WaitsOnceForAnotherRunsLock) {
  platform_.lockHeld = true;
  EXPECT_EQ(Run(), ExitCode::kSuccess);
  EXPECT_EQ(platform_.standardError,
            "Waiting for another run to finish with S\\AREAFILE.KX\r\n");
  EXPECT_EQ(platform_.locks, (std::vector<std::string>{
                                 "try S\\AREAFILE.KX", "wait S\\AREAFILE.KX"}));
  EXPECT_NE(platform_.files["S\\AREAFILE.KX"], suite_.records);

  MemoryPlatform refused;
  LikeTheFixture(refused);
  refused.lockRefused = true;
  EXPECT_EQ(RunKxDesc({}, refused), ExitCode::kSuccess);
  EXPECT_EQ(refused.standardError,
            "\r\n! Cannot lock S\\AREAFILE.KX; going on without the lock\r\n"
            "kx_desc: /host/S\\AREAFILE.KX: Input/output error\r\n");
}

// Entries after the 2000th are never updated, and the run says so before
// the list is read.
TEST_F(KxDescTest, MoreThan2000EntriesAreReported) {
  std::vector<test::Area> areas;
  for (int i = 1; i <= 2001; ++i) areas.emplace_back("T" + std::to_string(i), "old");
  suite_ = BuildSuite(areas);
  Place("S\\");
  platform_.files["FILEBONE.NA"] =
      "AREA T2000 1 X Last one kept\nAREA T2001 1 X One too many\n";
  EXPECT_EQ(Run(), ExitCode::kSuccess);
  EXPECT_EQ(platform_.standardError,
            "\r\n! AREAFILE.KXX holds more than 2000 areas; only the first "
            "2000 are updated\r\n");
  EXPECT_NE(platform_.standardOutput.find("\xFE 1 FILEBONE areas found"),
            std::string::npos);
  EXPECT_TRUE(SameBytes(platform_.files["S\\AREAFILE.KX"],
                        WithDescription(suite_.records, kRecord * 1999,
                                        "Last one kept")));
}

// A tag of exactly 20 characters, the longest a tag can be, is found and
// updated; one of 21 is taken as JunK.
TEST_F(KxDescTest, TagsOfTwentyCharactersAreUpdated) {
  suite_ = BuildSuite({{"ABCDEFGHIJKLMNOPQRST", "old"},
                       {"ABCDEFGHIJKLMNOPQRSTU", "old", {}, 21}});
  Place("S\\");
  platform_.files["FILEBONE.NA"] =
      "AREA abcdefghijklmnopqrst 1 X Twenty long\n"
      "AREA ABCDEFGHIJKLMNOPQRSTU 1 X Never matched\n";
  EXPECT_EQ(Run(), ExitCode::kSuccess);
  EXPECT_TRUE(SameBytes(platform_.files["S\\AREAFILE.KX"],
                        WithDescription(suite_.records, 0, "Twenty long")));
}

// On a terminal, control bytes in echoed text are "?"; elsewhere they go out
// as they are. Each stream is judged on its own.
TEST_F(KxDescTest, EchoedControlBytesAreHiddenFromTerminalsOnly) {
  platform_.files["FILEBONE.NA"] = "BAD\x1b]0;x\x07\tLINE\n";
  suite_ = BuildSuite({{"TOOLS", "old tools"}, {"ga\x1b" "mes", "old games"}});
  suite_.records.resize(kRecord + 100);  // a warning on stderr, with the tag
  Place("S\\");
  platform_.environment = {{"KESTRIX", "S\x1b[H"}};
  platform_.files["S\x1b[H\\AREAFILE.KXX"] = suite_.index;
  platform_.files["S\x1b[H\\AREAFILE.KX"] = suite_.records;
  const struct {
    bool out;
    bool err;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    platform.stdoutIsTerminal = c.out;
    platform.stderrIsTerminal = c.err;
    EXPECT_EQ(RunKxDesc({}, platform), ExitCode::kSuccess);
    const std::string directory = c.out ? "S?[H\\" : "S\x1b[H\\";
    const std::string line = c.out ? "BAD?]0;x??LINE" : "BAD\x1b]0;x\x07\tLINE";
    EXPECT_TRUE(SameBytes(
        platform.standardOutput,
        CrLf(kHead + "Using " + directory + "\n" +
             "\xFE Reading FILEBONE.NA file\n\n! Invalid line #1: " + line +
             "\n\xFE Updating area descriptions\n"
             "\n\xFE 0 FILEBONE areas found and changed\n")))
        << c.out << c.err;
    EXPECT_EQ(platform.standardError,
              std::string("\r\n! Cannot read the record of area ") +
                  (c.err ? "ga?mes" : "ga\x1bmes") + " at offset 724\r\n"
                  "kx_desc: the list names none of the suite's areas\r\n")
        << c.out << c.err;
  }
}

// Without KESTRIX the suite is looked for in the current directory, and the
// reason says so; a list named with its whole path is where it says.
TEST_F(KxDescTest, ReasonsSayWhereAFileWasLookedFor) {
  MemoryPlatform platform;
  platform.currentDirectory = "/home/op";
  platform.files["/lists/my.na"] = kList;
  EXPECT_EQ(RunKxDesc({}, platform), ExitCode::kCannotOpen);
  EXPECT_EQ(platform.standardError,
            "kx_desc: /host/AREAFILE.KXX: No such file or directory (KESTRIX "
            "is not set, so the suite was looked for in the current "
            "directory, /home/op)\r\n");
  platform.environment = {{"KESTRIX", ""}};
  platform.standardError.clear();
  EXPECT_EQ(RunKxDesc({}, platform), ExitCode::kCannotOpen);
  EXPECT_NE(platform.standardError.find("KESTRIX is not set"), std::string::npos);

  MemoryPlatform named;
  LikeTheFixture(named);
  EXPECT_EQ(RunKxDesc({"--", "/lists/none.na"}, named), ExitCode::kCannotOpen);
  EXPECT_EQ(named.standardError,
            "kx_desc: /host//lists/none.na: No such file or directory\r\n");
}

// Only the first list counts; the others are named on standard error first,
// and the run is the run of the first.
TEST_F(KxDescTest, ListsAfterTheFirstAreIgnored) {
  platform_.files["one.na"] = kList;
  EXPECT_EQ(Run({"one.na", "two.na"}), ExitCode::kSuccess);
  EXPECT_EQ(platform_.standardError,
            "kx_desc: only the first list is read; two.na is ignored\r\n");
  EXPECT_NE(platform_.standardOutput.find("\xFE Reading ONE.NA file"),
            std::string::npos);
  EXPECT_NE(platform_.standardOutput.find("2 FILEBONE areas found"),
            std::string::npos);

  MemoryPlatform three;
  LikeTheFixture(three);
  EXPECT_EQ(RunKxDesc({"missing.na", "two.na", "-n", "three.na"}, three),
            ExitCode::kCannotOpen);
  EXPECT_EQ(three.standardError.rfind(
                "kx_desc: only the first list is read; two.na and 1 more are "
                "ignored\r\n",
                0),
            0u);
}

// A command line that is not understood opens nothing and rewrites
// nothing, and says what was wrong; help and version open nothing either.
TEST_F(KxDescTest, OptionsOtherThanARunOpenNothing) {
  const struct {
    std::vector<std::string> args;
    ExitCode code;
    std::string out;
    std::string err;
  } cases[] = {
      {{"FILEBONE.NA", "--dryrun"}, ExitCode::kUsage, "",
       "kx_desc: unknown option '--dryrun'\r\n"
       "Usage: kx_desc [-h] [-V] [-n] [-v] [-c] [--backup FILE | --backups DIR [--keep N]] [--wait SECONDS] [--max-changes N] [--log FILE] [--from CHARSET] [--] [list | --restore BACKUP]\r\n"},
      {{"-x", "FILEBONE.NA"}, ExitCode::kUsage, "",
       "kx_desc: unknown option '-x'\r\n"
       "Usage: kx_desc [-h] [-V] [-n] [-v] [-c] [--backup FILE | --backups DIR [--keep N]] [--wait SECONDS] [--max-changes N] [--log FILE] [--from CHARSET] [--] [list | --restore BACKUP]\r\n"},
      {{"-V"}, ExitCode::kSuccess, "kx_desc " KX_VERSION "\r\n", ""},
      {{"--help"}, ExitCode::kSuccess, "", ""},
      {{"-V", "-h"}, ExitCode::kSuccess, "", ""},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    EXPECT_EQ(RunKxDesc(c.args, platform), c.code) << c.args[0];
    EXPECT_TRUE(platform.opened.empty()) << c.args[0];
    if (c.args.back() == "--help" || c.args.back() == "-h") {
      EXPECT_EQ(platform.standardOutput.rfind("Usage: kx_desc", 0), 0u);
      EXPECT_NE(platform.standardOutput.find("--dry-run"), std::string::npos);
    } else {
      EXPECT_EQ(platform.standardOutput, c.out) << c.args[0];
    }
    EXPECT_EQ(platform.standardError, c.err) << c.args[0];
    EXPECT_EQ(platform.files["S\\AREAFILE.KX"], suite_.records);
  }
}

// Another program may use the suite while a run goes on: each record is
// read when its entry is reached, so a change made to a record not reached
// yet survives the run, and a file shortened during the run stays short.
TEST_F(KxDescTest, ChangesMadeByAnotherProgramDuringTheRunSurvive) {
  const std::string kx = "S\\AREAFILE.KX";
  // While the run reads TOOLS's record, a byte outside the description of
  // games's record changes.
  platform_.beforeRead = [&](const std::string& name, std::int64_t offset) {
    if (name == kx && offset == 0) platform_.files[kx][kRecord * 2 + 100] = 'Z';
  };
  EXPECT_EQ(Run(), ExitCode::kSuccess);
  std::string expected = suite_.records;
  expected[kRecord * 2 + 100] = 'Z';
  expected = WithDescription(expected, 0, "Disk and file tools");
  expected = WithDescription(expected, kRecord * 2, "Second games line");
  EXPECT_TRUE(SameBytes(platform_.files[kx], expected));
}

TEST_F(KxDescTest, AFileShortenedDuringTheRunIsNeverExtended) {
  const std::string kx = "S\\AREAFILE.KX";
  // While the run reads OTHER's record, the file loses games's.
  platform_.beforeRead = [&](const std::string& name, std::int64_t offset) {
    if (name == kx && offset == kRecord) platform_.files[kx].resize(kRecord * 2);
  };
  EXPECT_EQ(Run(), ExitCode::kSuccess);
  EXPECT_EQ(platform_.standardError,
            "\r\n! Cannot read the record of area games at offset 1448\r\n");
  EXPECT_TRUE(SameBytes(
      platform_.files[kx],
      WithDescription(suite_.records.substr(0, kRecord * 2), 0, "Disk and file tools")));
  EXPECT_NE(platform_.standardOutput.find("1 FILEBONE areas found and changed"),
            std::string::npos);
  EXPECT_EQ(platform_.terminal, ".\r\n");
}

// A dry run opens the files as a run does, takes no lock, writes no record
// and no dot, and says what a run would do, area by area.
TEST_F(KxDescTest, DryRunSaysWhatARunWouldDoAndWritesNothing) {
  platform_.watched = "S\\AREAFILE.KX";
  EXPECT_EQ(Run({"-n"}), ExitCode::kSuccess);
  EXPECT_TRUE(SameBytes(
      platform_.standardOutput,
      CrLf(kHead + "Using S\\\n"
                   "\xFE Reading FILEBONE.NA file\n"
                   "\n! Invalid line #3: AREA GAMES 1 X\n"
                   "\xFE Updating area descriptions\n"
                   "TOOLS: \"old tools\" -> \"Disk and file tools\"\n"
                   "games: \"old games\" -> \"Second games line\"\n"
                   "\n\xFE 2 FILEBONE areas would be rewritten, 2 with a new "
                   "description; nothing was written\n")));
  EXPECT_EQ(platform_.standardError, "");
  EXPECT_EQ(platform_.terminal, "");
  EXPECT_TRUE(platform_.locks.empty());
  EXPECT_EQ(platform_.files["S\\AREAFILE.KX"], suite_.records);
  for (const std::string& op : platform_.operations) {
    EXPECT_EQ(op.rfind("write", 0), std::string::npos) << op;
  }

  // A failed positioning ends a dry run as it ends a run.
  suite_ = BuildSuite({{"TOOLS", "old tools", 0}, {"GAMES", "x", -1}});
  Place("S\\");
  MemoryPlatform bad;
  LikeTheFixture(bad);
  EXPECT_EQ(RunKxDesc({"--dry-run"}, bad), ExitCode::kFailure);
  EXPECT_EQ(bad.standardError,
            "\r\nError in fseek Af\r\n"
            "kx_desc: entry 2 (GAMES) has the record offset -1; a run would "
            "rewrite 1 area before it\r\n");
  // With none before it, the count is in the plural.
  suite_ = BuildSuite({{"GAMES", "x", -kRecord}, {"TOOLS", "old tools", 0}});
  Place("S\\");
  MemoryPlatform first;
  LikeTheFixture(first);
  EXPECT_EQ(RunKxDesc({}, first), ExitCode::kFailure);
  EXPECT_EQ(first.standardError,
            "\r\nError in fseek Af\r\n"
            "kx_desc: entry 1 (GAMES) has the record offset -724; 0 areas were "
            "rewritten before it\r\n");
  EXPECT_EQ(first.files["S\\AREAFILE.KX"], suite_.records);
}

// The lines of a verbose run are the dry run's, with the run's dots
// replaced by them; the files are the plain run's.
TEST_F(KxDescTest, AVerboseRunSaysWhatItRewrites) {
  MemoryPlatform dry;
  LikeTheFixture(dry);
  ASSERT_EQ(RunKxDesc({"-n"}, dry), ExitCode::kSuccess);
  MemoryPlatform plain;
  LikeTheFixture(plain);
  ASSERT_EQ(RunKxDesc({}, plain), ExitCode::kSuccess);

  ASSERT_EQ(Run({"-v"}), ExitCode::kSuccess);
  auto lines = [](const std::string& out) {
    const std::size_t from = out.find("Updating area descriptions\r\n") + 28;
    return out.substr(from, out.find("\r\n\xFE ", from) - from);
  };
  EXPECT_EQ(lines(platform_.standardOutput), lines(dry.standardOutput));
  EXPECT_EQ(lines(platform_.standardOutput),
            "TOOLS: \"old tools\" -> \"Disk and file tools\"\r\n"
            "games: \"old games\" -> \"Second games line\"\r\n");
  EXPECT_NE(platform_.standardOutput.find("2 FILEBONE areas found and changed"),
            std::string::npos);
  EXPECT_EQ(platform_.terminal, "");
  EXPECT_EQ(platform_.files["S\\AREAFILE.KX"], plain.files["S\\AREAFILE.KX"]);
}

// A backup is AREAFILE.KX as it was before the first write; one that cannot
// be made stops the run before any record is written.
TEST_F(KxDescTest, ABackupIsTheFileBeforeTheRun) {
  platform_.files["old.kx"] = "an older backup";
  platform_.watched = "S\\AREAFILE.KX";
  ASSERT_EQ(Run({"--backup", "old.kx"}), ExitCode::kSuccess);
  EXPECT_TRUE(SameBytes(platform_.files["old.kx"], suite_.records));
  EXPECT_NE(platform_.files["S\\AREAFILE.KX"], suite_.records);
  EXPECT_EQ(platform_.standardError,
            "kx_desc: the records as they were before this run are in "
            "old.kx\r\n");
  // It is made just before the first record is written, after that
  // record was read.
  EXPECT_EQ(platform_.operations,
            (std::vector<std::string>{"read 724 at 0", "read 65536 at 0",
                                      "read 65536 at 2172", "write 724 at 0",
                                      "read 724 at 724", "read 724 at 1448",
                                      "write 724 at 1448", "sync", "close"}));
}

// A backup that fails at any of its steps (reading the records, writing the
// copy, committing it) is named as the backup with the reason, no record is
// written, and the old backup stays.
TEST_F(KxDescTest, ABackupThatCannotBeMadeWritesNoRecord) {
  const std::string noSpace =
      "kx_desc: the backup /host/old.kx could not be made: No space left on "
      "device; no record was written\r\n";
  const struct {
    const char* what;
    std::string watched;
    int failAt;
    std::string error;
  } cases[] = {
      {"reading the records", "S\\AREAFILE.KX", 2,
       "kx_desc: the backup /host/old.kx could not be made: AREAFILE.KX could "
       "not be read: Input/output error; no record was written\r\n"},
      {"its first write", "old.kx", 1, noSpace},
      {"its commit", "old.kx", 2, noSpace},
      {"a missing directory", "", 0,
       "kx_desc: the backup /host/old.kx could not be made: No such file or "
       "directory; no record was written\r\n"},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    platform.files["old.kx"] = "an older backup";
    platform.watched = c.watched;
    platform.failAt = c.failAt;
    if (c.failAt == 0) platform.replacementDirectoryMissing = "old";
    EXPECT_EQ(RunKxDesc({"--backup=old.kx"}, platform), ExitCode::kFailure)
        << c.what;
    EXPECT_EQ(platform.standardError, c.error) << c.what;
    EXPECT_EQ(platform.files["old.kx"], "an older backup") << c.what;
    EXPECT_EQ(platform.files["S\\AREAFILE.KX"], suite_.records) << c.what;
    EXPECT_EQ(platform.terminal, "") << c.what;
    EXPECT_EQ(platform.standardOutput.find("found and changed"),
              std::string::npos)
        << c.what;
  }
}

// A run that writes no record leaves the backup as it was, and says so:
// with -c on a suite in line, and when the first entry stops the run.
TEST_F(KxDescTest, ARunThatWritesNothingKeepsTheBackup) {
  ASSERT_EQ(Run(), ExitCode::kSuccess);
  const std::string inLine = platform_.files["S\\AREAFILE.KX"];
  platform_.files["old.kx"] = "the backup from before the last change";
  platform_.standardError.clear();
  EXPECT_EQ(Run({"-c", "--backup", "old.kx"}), ExitCode::kSuccess);
  EXPECT_EQ(platform_.files["old.kx"], "the backup from before the last change");
  EXPECT_EQ(platform_.files["S\\AREAFILE.KX"], inLine);
  EXPECT_EQ(platform_.standardError,
            "kx_desc: no record was written, so the backup old.kx was left "
            "as it was\r\n");

  // A list that cannot be read ends the run before any record.
  MemoryPlatform unread;
  LikeTheFixture(unread);
  unread.watched = "FILEBONE.NA";
  unread.failAt = 1;
  EXPECT_EQ(RunKxDesc({"--backup", "old.kx"}, unread), ExitCode::kFailure);
  EXPECT_EQ(unread.files["old.kx"], "the backup from before the last change");
  EXPECT_EQ(unread.standardError,
            "\r\nError reading FILEBONE.NA file\r\n"
            "kx_desc: FILEBONE.NA: Input/output error\r\n"
            "kx_desc: no record was written, so the backup old.kx was left "
            "as it was\r\n");

  suite_ = BuildSuite({{"TOOLS", "x", -kRecord}});
  Place("S\\");
  platform_.standardError.clear();
  EXPECT_EQ(Run({"--backup", "old.kx"}), ExitCode::kFailure);
  EXPECT_EQ(platform_.files["old.kx"], "the backup from before the last change");
  EXPECT_NE(platform_.standardError.find(
                "\r\nkx_desc: no record was written, so the backup old.kx was "
                "left as it was\r\n"),
            std::string::npos)
      << platform_.standardError;
}

// A backup that is one of the run's own files, under any name, is refused
// before anything is read or written.
TEST_F(KxDescTest, ABackupOverTheRunsOwnFilesIsRefused) {
  const struct {
    const char* name;
    const char* file;
    const char* what;
  } cases[] = {
      {"s/areafile.kx", "S\\AREAFILE.KX", "the suite's AREAFILE.KX"},
      {"link.kxx", "S\\AREAFILE.KXX", "the suite's AREAFILE.KXX"},
      {"./filebone.na", "FILEBONE.NA", "the list"},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    platform.links[c.name] = c.file;
    platform.watched = "S\\AREAFILE.KX";
    EXPECT_EQ(RunKxDesc({"--backup", c.name}, platform), ExitCode::kFailure)
        << c.name;
    EXPECT_EQ(platform.standardError,
              std::string("kx_desc: ") + c.name +
                  " cannot be the backup: it is " + c.what +
                  "; nothing was written\r\n");
    EXPECT_EQ(platform.files, platform_.files) << c.name;
    EXPECT_TRUE(platform.operations.empty()) << c.name;
    EXPECT_TRUE(platform.locks.empty()) << c.name;
  }
}

// A dry run is refused where a run would be: an area file that may not be
// written ends it as it ends the run, with the run's lines and status.
TEST_F(KxDescTest, ADryRunIsRefusedWhereARunWouldBe) {
  for (const char* name : {"S\\AREAFILE.KXX", "S\\AREAFILE.KX"}) {
    std::string outputs[2];
    std::string errors[2];
    for (const bool dry : {false, true}) {
      MemoryPlatform platform;
      LikeTheFixture(platform);
      platform.readOnly = {name};
      EXPECT_EQ(RunKxDesc(dry ? std::vector<std::string>{"-n"}
                              : std::vector<std::string>{},
                          platform),
                ExitCode::kCannotOpen)
          << name;
      outputs[dry] = platform.standardOutput;
      errors[dry] = platform.standardError;
    }
    EXPECT_EQ(outputs[0], outputs[1]) << name;
    EXPECT_EQ(errors[0], errors[1]) << name;
    EXPECT_NE(errors[1].find("Permission denied"), std::string::npos);
  }
}

// --wait bounds the wait for a lock that another run holds: 0 gives up at
// once, N after N seconds, each with a line that says nothing was written.
TEST_F(KxDescTest, WaitBoundsTheWaitForTheLock) {
  const std::string gaveUp =
      "kx_desc: another run still holds S\\AREAFILE.KX after %d seconds; "
      "nothing was written\r\n";
  for (const int seconds : {0, 1, 3}) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    platform.lockHeld = true;
    EXPECT_EQ(RunKxDesc({"--wait", std::to_string(seconds)}, platform),
              ExitCode::kFailure);
    char line[200];
    std::snprintf(line, sizeof line, gaveUp.c_str(), seconds);
    EXPECT_EQ(platform.standardError,
              std::string(seconds == 0 ? "" : "Waiting for another run to "
                                              "finish with S\\AREAFILE.KX\r\n") +
                  line);
    EXPECT_EQ(platform.clock, seconds * 1000);
    EXPECT_EQ(platform.files, platform_.files);
    for (const std::string& lock : platform.locks) {
      EXPECT_EQ(lock, "try S\\AREAFILE.KX");  // never a wait without end
    }
  }
  // Without --wait the run waits for as long as it takes.
  platform_.lockHeld = true;
  EXPECT_EQ(Run(), ExitCode::kSuccess);
  EXPECT_EQ(platform_.locks, (std::vector<std::string>{"try S\\AREAFILE.KX",
                                                       "wait S\\AREAFILE.KX"}));
}

// With -c a record whose description is already the list's is not written;
// the dots and the count are those of the records written, and the file is
// the one a plain run gives.
TEST_F(KxDescTest, ChangedOnlyWritesOnlyWhatChanges) {
  suite_ = BuildSuite({{"TOOLS", "Disk and file tools"},
                       {"OTHER", "other"},
                       {"games", "old games"}});
  Place("S\\");
  MemoryPlatform plain;
  LikeTheFixture(plain);
  ASSERT_EQ(RunKxDesc({}, plain), ExitCode::kSuccess);

  platform_.watched = "S\\AREAFILE.KX";
  ASSERT_EQ(Run({"-c"}), ExitCode::kSuccess);
  EXPECT_EQ(platform_.operations,
            (std::vector<std::string>{"read 724 at 0", "read 724 at 724",
                                      "read 724 at 1448", "write 724 at 1448",
                                      "sync", "close"}));
  EXPECT_EQ(platform_.terminal, ".\r\n");
  EXPECT_NE(platform_.standardOutput.find("1 FILEBONE areas found and changed"),
            std::string::npos);
  EXPECT_EQ(platform_.files["S\\AREAFILE.KX"], plain.files["S\\AREAFILE.KX"]);

  // Run again: nothing changes, nothing is written.
  platform_.operations.clear();
  platform_.terminal.clear();
  ASSERT_EQ(Run({"-c"}), ExitCode::kSuccess);
  for (const std::string& op : platform_.operations) {
    EXPECT_EQ(op.rfind("write", 0), std::string::npos) << op;
  }
  EXPECT_EQ(platform_.terminal, "");

  // A dry run counts among the records it would rewrite only those whose
  // description would change.
  MemoryPlatform half;
  LikeTheFixture(half);
  half.files["S\\AREAFILE.KX"] = suite_.records;
  ASSERT_EQ(RunKxDesc({"-n"}, half), ExitCode::kSuccess);
  EXPECT_NE(half.standardOutput.find("\xFE 2 FILEBONE areas would be rewritten, "
                                     "1 with a new description"),
            std::string::npos)
      << half.standardOutput;

  MemoryPlatform dry;
  dry.environment = platform_.environment;
  dry.files = plain.files;
  ASSERT_EQ(RunKxDesc({"-n", "-c"}, dry), ExitCode::kSuccess);
  EXPECT_NE(dry.standardOutput.find("\xFE Updating area descriptions\r\n\r\n"
                                    "\xFE 0 FILEBONE areas would be rewritten, 0 "
                                    "with a new description"),
            std::string::npos)
      << dry.standardOutput;
}

// A list in another character set: its characters become the code page's
// where it has them, "?" where not; a byte-order mark goes; an invalid
// sequence is "?" with a warning naming its line; an unknown name is a
// usage error.
TEST_F(KxDescTest, AListInAnotherCharacterSetIsConverted) {
  const struct {
    const char* charset;
    std::string list;
    std::string stored;  // TOOLS's description
    std::string error;
  } cases[] = {
      {"UTF-8", "\xEF\xBB\xBF" "AREA TOOLS 1 X Caf\xC3\xA9 \xE2\x82\xAC \xC2\xA2\n",
       "Caf\x82 ? \x9B", ""},
      {"UTF-8", "% bad\nAREA TOOLS 1 X Caf\xE9 ok\n", "Caf? ok",
       "kx_desc: line 2 of the list is not valid UTF-8; each such sequence is "
       "read as \"?\"\r\n"},
      {"ISO-8859-1", "AREA TOOLS 1 X Caf\xE9 \xA4 ok\n", "Caf\x82 ? ok", ""},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    platform.files["FILEBONE.NA"] = c.list;
    ASSERT_EQ(RunKxDesc({"--from", c.charset}, platform), ExitCode::kSuccess)
        << c.charset;
    // The description is cleaned from the 17th character of the entry on,
    // as any list's: the bytes from 0x80 there become spaces.
    const std::string entry = "TOOLS " + c.stored;
    char cleaned[256];
    std::snprintf(cleaned, sizeof cleaned, "%s", entry.c_str());
    test::CleanEntryText(cleaned, 59);
    EXPECT_EQ(test::DescriptionAt(platform.files["S\\AREAFILE.KX"], 0),
              std::string(cleaned).substr(6))
        << c.charset;
    EXPECT_EQ(platform.standardError, c.error) << c.charset;
  }
  // A blank, a sign or a lone option is no name, whatever a system would
  // make of it.
  for (const char* name : {" ", "!", "//TRANSLIT", "UTF 8"}) {
    MemoryPlatform noName;
    EXPECT_EQ(RunKxDesc({"--from", name}, noName), ExitCode::kUsage) << name;
    EXPECT_EQ(noName.standardError.rfind(std::string("kx_desc: '") + name +
                                             "' is no character set's name\r\n",
                                         0),
              0u)
        << noName.standardError;
    EXPECT_TRUE(noName.opened.empty()) << name;
  }
  MemoryPlatform unknown;
  EXPECT_EQ(RunKxDesc({"--from", "NO-SUCH-SET"}, unknown), ExitCode::kUsage);
  EXPECT_EQ(unknown.standardError.rfind(
                "kx_desc: unknown character set 'NO-SUCH-SET'\r\n", 0),
            0u);
  EXPECT_TRUE(unknown.opened.empty());
}

// Two runs within one second make two folders, the second named with
// "-02"; each holds the index and the records as its run found them.
TEST_F(KxDescTest, RunsWithinOneSecondGetFoldersOfTheirOwn) {
  ASSERT_EQ(Run({"--backups", "bk"}), ExitCode::kSuccess);
  const std::string afterFirst = platform_.files["S\\AREAFILE.KX"];
  platform_.files["FILEBONE.NA"] = "AREA TOOLS 1 X Tools again\n";
  platform_.standardError.clear();
  ASSERT_EQ(Run({"--backups", "bk"}), ExitCode::kSuccess);
  const std::string first = InFolder("bk", "20261224-020000Z");
  const std::string second = InFolder("bk", "20261224-020000Z-02");
  EXPECT_EQ(platform_.standardError,
            "kx_desc: the index and the records as they were before this run "
            "are in " + second + "\r\n");
  EXPECT_EQ(platform_.files[InFolder(first, "AREAFILE.KX")], suite_.records);
  EXPECT_EQ(platform_.files[InFolder(first, "AREAFILE.KXX")], suite_.index);
  EXPECT_EQ(platform_.files[InFolder(second, "AREAFILE.KX")], afterFirst);
  EXPECT_EQ(*platform_.FolderNames("bk"),
            (std::vector<std::string>{"20261224-020000Z", "20261224-020000Z-02"}));
}

// An interrupt noted under the lock stops the walk before the next entry:
// what was written is synced, the stop is said, and the program ends by it.
TEST_F(KxDescTest, AnInterruptStopsTheWalkBetweenEntries) {
  platform_.files["FILEBONE.NA"] =
      "AREA TOOLS 1 X Disk and file tools\nAREA OTHER 1 X Other things here\n"
      "AREA GAMES 1 X Games for everyone\n";
  for (const char* interruption : {"SIGTERM", "Ctrl-C"}) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    platform.watched = "S\\AREAFILE.KX";
    // The interrupt comes as the second record is read.
    platform.beforeRead = [&](const std::string& name, std::int64_t offset) {
      if (name == "S\\AREAFILE.KX" && offset == kRecord) {
        platform.interruption = interruption;
      }
    };
    EXPECT_EQ(RunKxDesc({"-v"}, platform), ExitCode::kFailure);
    ASSERT_NE(platform.Interruption(), nullptr);
    EXPECT_STREQ(platform.Interruption(), interruption);
    EXPECT_EQ(platform.standardError,
              std::string("kx_desc: stopped by ") + interruption +
                  " at entry 2 (OTHER); 1 area was rewritten before it\r\n");
    EXPECT_NE(platform.standardOutput.find(
                  "TOOLS: \"old tools\" -> \"Disk and file tools\"\r\n"),
              std::string::npos);
    EXPECT_EQ(platform.standardOutput.find("found and changed"),
              std::string::npos);
    EXPECT_TRUE(SameBytes(platform.files["S\\AREAFILE.KX"],
                          WithDescription(suite_.records, 0,
                                          "Disk and file tools")));
    // Written, then synced and closed as a whole run's records are.
    const std::vector<std::string>& ops = platform.operations;
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[ops.size() - 2], "sync");
    EXPECT_EQ(ops.back(), "close");
  }
  // A dry run takes no lock and notes no interrupt.
  MemoryPlatform dry;
  LikeTheFixture(dry);
  EXPECT_EQ(RunKxDesc({"-n"}, dry), ExitCode::kSuccess);
  EXPECT_FALSE(dry.notingInterrupts);
}

// A restore whose backup cannot be read whole, or covers no area, writes
// nothing and ends with exit 1.
TEST_F(KxDescTest, ARestoreThatCannotReadItsBackupWritesNothing) {
  platform_.files["b.kx"] = WithDescription(suite_.records, 0, "Old text");
  const struct {
    const char* what;
    std::string backup;
    int failAt;
    std::string error;
  } cases[] = {
      {"a read error", platform_.files["b.kx"], 2,
       "\r\nError reading b.kx\r\nkx_desc: /host/b.kx: Input/output error\r\n"},
      {"no area covered", "too short", 0,
       "kx_desc: entry 1 (TOOLS) is not in the backup b.kx; its description "
       "is left as it is\r\n"
       "kx_desc: entry 2 (OTHER) is not in the backup b.kx; its description "
       "is left as it is\r\n"
       "kx_desc: entry 3 (games) is not in the backup b.kx; its description "
       "is left as it is\r\n"
       "kx_desc: the backup b.kx covers none of the suite's areas; nothing "
       "was written\r\n"},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    platform.files["b.kx"] = c.backup;
    platform.watched = c.failAt != 0 ? "b.kx" : "";
    platform.failAt = c.failAt;
    EXPECT_EQ(RunKxDesc({"--restore", "b.kx"}, platform), ExitCode::kFailure)
        << c.what;
    EXPECT_EQ(platform.standardError, c.error) << c.what;
    EXPECT_EQ(platform.files["S\\AREAFILE.KX"], suite_.records) << c.what;
    EXPECT_EQ(platform.standardOutput.find("Updating"), std::string::npos)
        << c.what;
  }
}

// --max-changes: a list that would change more areas than the limit, as a
// count or a percentage of the entries, writes nothing; a dry run ends as
// the run would; within the limit, the run is the run.
TEST_F(KxDescTest, TheChangeLimitRefusesABadListWhole) {
  // kList changes TOOLS and games, two of the three entries.
  const struct {
    std::vector<std::string> args;
    ExitCode code;
  } cases[] = {
      {{"--max-changes", "1"}, ExitCode::kTooManyChanges},
      {{"--max-changes=0"}, ExitCode::kTooManyChanges},
      {{"--max-changes", "66%"}, ExitCode::kTooManyChanges},  // 1 of 3
      {{"-n", "--max-changes", "1"}, ExitCode::kTooManyChanges},
      {{"-c", "--max-changes", "1"}, ExitCode::kTooManyChanges},
      {{"--max-changes", "2"}, ExitCode::kSuccess},
      {{"--max-changes", "67%"}, ExitCode::kSuccess},  // 2 of 3
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    const std::string shown = c.args.back();
    EXPECT_EQ(RunKxDesc(c.args, platform), c.code) << shown;
    if (c.code == ExitCode::kSuccess) {
      EXPECT_NE(platform.files["S\\AREAFILE.KX"], suite_.records) << shown;
      continue;
    }
    EXPECT_EQ(platform.standardError,
              "kx_desc: the run would give 2 areas a new description, over "
              "the limit of " +
                  std::string(shown == "66%" || shown == "1" ? "1" : "0") +
                  "; nothing was written\r\n")
        << shown;
    EXPECT_EQ(platform.files["S\\AREAFILE.KX"], suite_.records) << shown;
    EXPECT_EQ(platform.standardOutput.find("FILEBONE areas"), std::string::npos)
        << shown;
    EXPECT_TRUE(platform.terminal.empty()) << shown;
  }
}

// Records that another program changed after the limit was judged: the
// writing walk stops before the change past the limit.
TEST_F(KxDescTest, TheWritingWalkStopsAtTheLimitToo) {
  platform_.files["FILEBONE.NA"] =
      "AREA TOOLS 1 X old tools\nAREA GAMES 1 X Games for everyone\n";
  int reads = 0;
  platform_.beforeRead = [&](const std::string& name, std::int64_t offset) {
    // The judging walk reads the three records; as the writing walk reads
    // the first, another program changes it.
    if (name == "S\\AREAFILE.KX" && offset == 0 && ++reads == 2) {
      platform_.files[name] =
          WithDescription(platform_.files[name], 0, "changed meanwhile");
    }
  };
  EXPECT_EQ(Run({"--max-changes", "1"}), ExitCode::kTooManyChanges);
  EXPECT_EQ(platform_.standardError,
            "kx_desc: entry 3 (games) would be a change past the limit of 1; "
            "1 area was rewritten before it\r\n");
  EXPECT_EQ(test::DescriptionAt(platform_.files["S\\AREAFILE.KX"], 0),
            "old tools");
  EXPECT_EQ(test::DescriptionAt(platform_.files["S\\AREAFILE.KX"], 2 * kRecord),
            "old games");
}

// Faults that the tests once let pass, each with the case that shows it.

// With --from UTF-8 a byte-order mark is dropped, not read as "?": the
// comment line it opens stays a comment.
TEST_F(KxDescTest, AByteOrderMarkBeforeACommentKeepsItAComment) {
  platform_.files["FILEBONE.NA"] =
      "\xEF\xBB\xBF%AREA TOOLS 1 X A comment line here\n"
      "AREA GAMES 1 X Games for everyone\n";
  EXPECT_EQ(Run({"--from", "UTF-8"}), ExitCode::kSuccess) << platform_.standardError;
  EXPECT_EQ(test::DescriptionAt(platform_.files["S\\AREAFILE.KX"], 0), "old tools");
  EXPECT_EQ(test::DescriptionAt(platform_.files["S\\AREAFILE.KX"], 2 * kRecord),
            "Games for everyone");
}

// Through a decoder of the system's (ISO-8859-1 here), a read error in
// the middle of the list is no end of it: nothing is written, exit 1.
TEST_F(KxDescTest, AReadErrorMidListThroughADecoderWritesNothing) {
  std::string list;
  for (int i = 0; i < 50; ++i) list += "AREA OTHER 1 X Filler line " + std::to_string(i) + "\n";
  platform_.files["FILEBONE.NA"] = "AREA TOOLS 1 X Disk and file tools\n" + list;
  platform_.readSizes = {64};
  platform_.watched = "FILEBONE.NA";
  platform_.failAt = 3;
  EXPECT_EQ(Run({"--from", "ISO-8859-1"}), ExitCode::kFailure);
  EXPECT_EQ(platform_.files["S\\AREAFILE.KX"], suite_.records);
  EXPECT_NE(platform_.standardError.find("\r\nError reading FILEBONE.NA file\r\n"),
            std::string::npos)
      << platform_.standardError;
}

// An invalid UTF-8 byte that opens a line is reported on that line.
TEST_F(KxDescTest, AnInvalidByteOpeningALineIsReportedOnIt) {
  platform_.files["FILEBONE.NA"] =
      "AREA TOOLS 1 X Disk and file tools\n\xFF" "AREA GAMES 1 X Games\n";
  EXPECT_EQ(Run({"--from", "UTF-8"}), ExitCode::kSuccess);
  EXPECT_EQ(platform_.standardError,
            "kx_desc: line 2 of the list is not valid UTF-8; each such sequence "
            "is read as \"?\"\r\n");
}

// Two files are one only when device and file number both agree: a file
// of the records' number on another device is no file of the run.
TEST_F(KxDescTest, ABackupOnAnotherDeviceIsNotTheRecords) {
  const std::optional<FileIdentity> records =
      platform_.IdentityOf("S\\AREAFILE.KX");
  ASSERT_TRUE(records);
  platform_.files["elsewhere.kx"] = "an older backup";
  platform_.identityOf["elsewhere.kx"] = {records->device + 1, records->file};
  EXPECT_EQ(Run({"--backup", "elsewhere.kx"}), ExitCode::kSuccess)
      << platform_.standardError;
  EXPECT_EQ(platform_.files["elsewhere.kx"], suite_.records);
  platform_.files["same.kx"] = "an older backup";
  platform_.identityOf["same.kx"] = *records;
  platform_.standardError.clear();
  EXPECT_EQ(Run({"--backup", "same.kx"}), ExitCode::kFailure);
  EXPECT_EQ(platform_.standardError,
            "kx_desc: same.kx cannot be the backup: it is the suite's "
            "AREAFILE.KX; nothing was written\r\n");
}

// Anything that stops the work, besides memory running out, is named as
// the library names it, and the run ends with exit 1: no std::terminate.
TEST_F(KxDescTest, AnythingThatStopsTheWorkIsNamed) {
  platform_.beforeRead = [](const std::string&, std::int64_t) {
    throw std::runtime_error("random_device could not be read");
  };
  EXPECT_EQ(Run(), ExitCode::kFailure);
  EXPECT_EQ(platform_.standardError,
            "kx_desc: random_device could not be read; the work ended "
            "there\r\n");
}

// The keep prunes only once everything else has succeeded: each removal
// is named before the backup notice, which stays last, and the log's own
// line names the removals and the run's true status.
TEST_F(KxDescTest, TheKeepPrunesLastAndOnlyAfterARunThatWentWell) {
  auto withOldBackups = [&](MemoryPlatform& platform) {
    LikeTheFixture(platform);
    platform.folders.insert("bk");
    for (const char* name : {"20261201-020000Z", "20261202-020000Z"}) {
      const std::string folder = InFolder("bk", name);
      platform.folders.insert(folder);
      platform.files[InFolder(folder, "AREAFILE.KXX")] = suite_.index;
      platform.files[InFolder(folder, "AREAFILE.KX")] = suite_.records;
    }
  };
  const std::vector<std::string> job = {"--backups", "bk", "--keep", "2",
                                        "--log", "kx.log"};
  MemoryPlatform good;
  withOldBackups(good);
  ASSERT_EQ(RunKxDesc(job, good), ExitCode::kSuccess) << good.standardError;
  const std::string made = InFolder("bk", "20261224-020000Z");
  const std::string old = InFolder("bk", "20261201-020000Z");
  EXPECT_EQ(good.standardError,
            "kx_desc: the old backup " + old + " was removed (--keep 2)\r\n"
            "kx_desc: the index and the records as they were before this run "
            "are in " + made + "\r\n");
  const std::string& log = good.files["kx.log"];
  EXPECT_NE(log.find("ended: list \"FILEBONE.NA\", 2 written, 2 changed, backup "
                     "\"" + LoggedName(made) + "\", removed \"" +
                     LoggedName(old) + "\", exit 0\n"),
            std::string::npos)
      << log;

  // A log line lost, standard output's close failing, a dry run: exit 1
  // or no writing run, and nothing is removed.
  struct Case {
    const char* what;
    std::function<void(MemoryPlatform&)> fault;
    std::vector<std::string> extra;
    ExitCode code;
  };
  const Case cases[] = {
      {"a log line lost",
       [](MemoryPlatform& p) {
         p.watched = "kx.log";
         p.failAt = 1;
       },
       {}, ExitCode::kFailure},
      {"standard output's close",
       [](MemoryPlatform& p) { p.standardOutputCloseFails = true; }, {},
       ExitCode::kFailure},
      {"a dry run", [](MemoryPlatform&) {}, {"-n"}, ExitCode::kSuccess},
  };
  for (const Case& c : cases) {
    MemoryPlatform platform;
    withOldBackups(platform);
    c.fault(platform);
    std::vector<std::string> args = job;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(RunKxDesc(args, platform), c.code) << c.what;
    EXPECT_EQ(platform.folders.count(old), 1u) << c.what;
    EXPECT_EQ(platform.standardError.find("was removed"), std::string::npos)
        << c.what;
  }
  MemoryPlatform lost;
  withOldBackups(lost);
  lost.watched = "kx.log";
  lost.failAt = 1;
  ASSERT_EQ(RunKxDesc(job, lost), ExitCode::kFailure);
  EXPECT_NE(lost.files["kx.log"].find("\"" + LoggedName(made) +
                                      "\", a line of this log was lost, exit 1\n"),
            std::string::npos)
      << lost.files["kx.log"];
  // The notice is still the last line.
  const std::string notice =
      "kx_desc: the index and the records as they were before this run are in " +
      made + "\r\n";
  EXPECT_EQ(lost.standardError.substr(lost.standardError.size() - notice.size()),
            notice);
}

// A backup folder gives each entry of a repeated tag its own field back:
// the n-th entry of a tag pairs with the folder's n-th of it.
TEST_F(KxDescTest, ARestoreGivesEachEntryOfARepeatedTagItsOwnText) {
  const test::Suite before = BuildSuite(
      {{"TOOLS", "first tools"}, {"OTHER", "other"}, {"tools", "second tools"}});
  const std::string folder = InFolder("bk", "20261201-020000Z");
  platform_.folders = {"bk", folder};
  platform_.files[InFolder(folder, "AREAFILE.KXX")] = before.index;
  platform_.files[InFolder(folder, "AREAFILE.KX")] = before.records;
  suite_ = BuildSuite({{"TOOLS", "changed"}, {"OTHER", "other"}, {"tools", "changed"}});
  Place("S\\");
  ASSERT_EQ(Run({"--restore", folder}), ExitCode::kSuccess)
      << platform_.standardError;
  EXPECT_TRUE(SameBytes(platform_.files["S\\AREAFILE.KX"], before.records));
}

// --backups names a folder, or a name one can be made at: a file, a
// device and a link to nothing are refused before anything is read, in a
// dry run as in a run.
TEST_F(KxDescTest, BackupsThatIsNoFolderIsRefusedBeforeAnythingIsRead) {
  const struct {
    const char* what;
    std::function<void(MemoryPlatform&)> make;
    std::string reason;
  } cases[] = {
      {"a file", [](MemoryPlatform& p) { p.files["bk"] = "a file"; },
       "it is a file, not a folder"},
      {"a link to nothing", [](MemoryPlatform& p) { p.links["bk"] = "gone"; },
       "it is a symbolic link to nothing"},
  };
  for (const auto& c : cases) {
    for (const char* mode : {"-n", "-c"}) {
      MemoryPlatform platform;
      LikeTheFixture(platform);
      c.make(platform);
      EXPECT_EQ(RunKxDesc({mode, "--backups", "bk"}, platform), ExitCode::kFailure)
          << c.what;
      EXPECT_EQ(platform.standardError, "kx_desc: the backup bk cannot be made: " +
                                            c.reason + "; nothing was written\r\n")
          << c.what;
      EXPECT_EQ(platform.standardOutput.find("Reading"), std::string::npos);
    }
  }
}

// An option that names a file, given twice, is a usage error: neither
// name silently wins.
TEST_F(KxDescTest, AFileOptionGivenTwiceIsAUsageError) {
  for (const char* option : {"--log", "--restore", "--backup", "--backups"}) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    EXPECT_EQ(RunKxDesc({option, "a", option, "b"}, platform), ExitCode::kUsage)
        << option;
    EXPECT_EQ(platform.standardError.rfind(std::string("kx_desc: option '") +
                                               option +
                                               "' names one file and was given "
                                               "twice\r\n",
                                           0),
              0u)
        << platform.standardError;
    EXPECT_TRUE(platform.opened.empty());
  }
}

// An interrupt while the run waits for another run's lock ends the wait:
// nothing is written, the stop is said and logged, and the program ends by
// the interrupt; so with a bounded wait.
TEST_F(KxDescTest, AnInterruptWhileWaitingForTheLockWritesNothing) {
  for (const bool bounded : {false, true}) {
    MemoryPlatform platform;
    LikeTheFixture(platform);
    platform.lockHeld = true;
    if (bounded) {
      platform.interruption = "SIGTERM";
    } else {
      platform.interruptWhileWaiting = "SIGTERM";
    }
    std::vector<std::string> args = {"--log", "kx.log"};
    if (bounded) args.insert(args.end(), {"--wait", "60"});
    EXPECT_EQ(RunKxDesc(args, platform), ExitCode::kFailure) << bounded;
    EXPECT_EQ(platform.standardError,
              "Waiting for another run to finish with S\\AREAFILE.KX\r\n"
              "kx_desc: stopped by SIGTERM while waiting for the lock; nothing "
              "was written\r\n")
        << bounded;
    ASSERT_NE(platform.Interruption(), nullptr) << bounded;
    EXPECT_STREQ(platform.Interruption(), "SIGTERM") << bounded;
    EXPECT_TRUE(SameBytes(platform.files["S\\AREAFILE.KX"], suite_.records));
    const std::string& log = platform.files["kx.log"];
    EXPECT_NE(log.find("ended: list \"FILEBONE.NA\", 0 written, 0 changed, "
                       "backup none, stopped by SIGTERM while waiting for the "
                       "lock\n"),
              std::string::npos)
        << log;
  }
}

}  // namespace
}  // namespace kx
