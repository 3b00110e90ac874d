// Runs the built kx_desc in a fresh directory on small suites and compares
// its console output, exit code and files byte for byte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

// The second line names the port: the Linux and Windows programs' output
// is the same but for it.
const std::string kHead = CrLf(Banner(PortName()));

const std::string kSmallList =
    "% tag  description\r\n"
    "AREA TOOLS 1 X Disk and file tools\r\n"
    "AREA GAMES 2\r\n"
    "AREA games 1 X Games for everyone\r\n";

class EndToEnd : public ::testing::Test {
 protected:
  EndToEnd() {
    suite_ = BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}});
    EXPECT_EQ(::mkdir(dir_.File("suite").c_str(), 0755), 0);
  }

  void Place(const std::string& subdir, const std::string& kxx = "AREAFILE.KXX",
             const std::string& kx = "AREAFILE.KX") {
    test::Place(suite_, dir_, subdir, kxx, kx);
  }

  RunResult Run(std::vector<std::string> args,
                std::vector<std::string> environment) {
    RunOptions options;
    options.args = std::move(args);
    options.environment = std::move(environment);
    options.directory = dir_.path();
    return RunProgram(KX_DESC_PATH, options);
  }

  std::string UpdatedRecords() const {
    return test::UpdatedRecords(suite_.records, "Disk and file tools",
                                "Games for everyone");
  }

  std::string Tail(int found, const std::string& list = "FILEBONE.NA") const {
    return CrLf(RunTail(list, found, {{3, "AREA GAMES 2"}}));
  }

  TempDir dir_;
  Suite suite_;
};

// The run of a typical nightly job: 150 areas in shuffled record order and a
// list of several hundred lines that names 120 of them.
TEST_F(EndToEnd, TypicalRun) {
  std::mt19937 random(20261222);
  std::vector<int> slots(150);
  for (int i = 0; i < 150; ++i) slots[i] = i;
  std::shuffle(slots.begin(), slots.end(), random);
  std::vector<Area> areas;
  for (int i = 0; i < 150; ++i) {
    areas.emplace_back("AREA" + std::to_string(i), "Old " + std::to_string(i),
                       slots[i] * kRecord);
  }
  suite_ = BuildSuite(areas);
  Place("suite/");

  // Lines 0 to 199 name areas 0 to 199 and lines 200 to 399 name them again;
  // only areas 0 to 119 are in the suite under those tags. A few of the
  // first mentions are too short, so the second mention is the one used.
  std::string list = "% Published list\n\n";
  std::string expected = suite_.records;
  std::string invalid;
  std::vector<bool> assigned(150, false);
  int line = 2;
  for (int i = 0; i < 400; ++i) {
    const int area = i % 200;
    const std::string tag =
        (area < 120 ? (i % 3 ? "Area" : "aREA") : "Other") +
        std::to_string(area);
    const std::string description =
        "Files  for area " + std::to_string(area) + " line " + std::to_string(i);
    ++line;
    if (i % 50 == 7 && i < 200) {
      list += "AREA " + tag + " short\n";
      invalid += "\n! Invalid line #" + std::to_string(line) + ": AREA " +
                 tag + " short\n";
      continue;
    }
    list += "AREA " + tag + " 1 X " + description + "\n";
    if (area < 120 && !assigned[area]) {
      assigned[area] = true;
      expected = WithDescription(expected, slots[area] * kRecord, description);
    }
  }
  dir_.Write("FILEBONE.NA", list);

  const RunResult result = Run({}, {"KESTRIX=" + dir_.File("suite")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(
      result.standardOutput,
      kHead + CrLf("Using " + dir_.File("suite") + "\\\n" +
                   "\xFE Reading FILEBONE.NA file\n" + invalid +
                   "\xFE Updating area descriptions\n"
                   "\n\xFE 120 FILEBONE areas found and changed\n")));
  EXPECT_EQ(result.standardError, "");
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), expected));
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KXX"), suite_.index));
  EXPECT_TRUE(SameBytes(dir_.Read("FILEBONE.NA"), list));
}

TEST_F(EndToEnd, SuiteDirectoryForms) {
  const std::string d = dir_.path();
  const struct {
    std::string kestrix;
    std::string shown;  // "" for no "Using" line
    std::string subdir;
  } cases[] = {
      {"KESTRIX=" + d + "/suite", d + "/suite\\", "suite/"},
      {"KESTRIX=" + d + "/suite/", d + "/suite/\\", "suite/"},
      {"KESTRIX=" + d + "\\suite\\", d + "\\suite\\", "suite/"},
      {"kestrix=" + d + "/SUITE", d + "/SUITE\\", "suite/"},
      {"KESTRIX=", "", ""},
      {"OTHER=1", "", ""},
  };
  for (const auto& c : cases) {
    Place(c.subdir);
    dir_.Write("FILEBONE.NA", kSmallList);
    const RunResult result = Run({}, {c.kestrix});
    EXPECT_EQ(result.exitCode, 0) << c.kestrix;
    const std::string usingLine =
        c.shown.empty() ? "" : CrLf("Using " + c.shown + "\n");
    EXPECT_TRUE(SameBytes(result.standardOutput, kHead + usingLine + Tail(2)))
        << c.kestrix;
    EXPECT_TRUE(SameBytes(dir_.Read(c.subdir + "AREAFILE.KX"), UpdatedRecords()))
        << c.kestrix;
  }
}

TEST_F(EndToEnd, FileNamesAreFoundWhateverTheirCase) {
  Place("suite/", "areafile.kxx", "AreaFile.kx");
  dir_.Write("filebone.na", kSmallList);
  const RunResult byDefault = Run({}, {"KESTRIX=" + dir_.File("Suite")});
  EXPECT_EQ(byDefault.exitCode, 0);
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AreaFile.kx"), UpdatedRecords()));

  const RunResult named =
      Run({"FileBone.NA"}, {"KESTRIX=" + dir_.File("suite")});
  EXPECT_EQ(named.exitCode, 0);
  EXPECT_TRUE(SameBytes(named.standardOutput,
                        kHead + CrLf("Using " + dir_.File("suite") + "\\\n") +
                            Tail(2, "FILEBONE.NA")));
}

TEST_F(EndToEnd, FilesThatCannotBeOpened) {
  // "@" in a message stands for the suite directory with its backslash; in
  // a reason, for the suite directory as the system names it.
  const struct {
    const char* name;
    std::vector<std::string> present;  // files made; directories end in "/"
    std::vector<std::string> args;
    std::string message;
    std::string reason;
  } cases[] = {
      {"nothing there", {}, {}, "Cannot open @AREAFILE.KXX\n",
       "@AREAFILE.KXX: No such file or directory"},
      {"records missing", {"suite/AREAFILE.KXX"}, {},
       "Cannot open @AREAFILE.KX\n", "@AREAFILE.KX: No such file or directory"},
      // "$" stands for where a list that is not there was looked for.
      {"list missing", {"suite/AREAFILE.KXX", "suite/AREAFILE.KX"}, {"list.na"},
       "Cannot find LIST.NA file\n", "list.na: No such file or directory$"},
      {"directory as index", {"suite/AREAFILE.KXX/"}, {},
       "Cannot open @AREAFILE.KXX\n", "@AREAFILE.KXX: Is a directory"},
      {"directory as records", {"suite/AREAFILE.KXX", "suite/AREAFILE.KX/"}, {},
       "Cannot open @AREAFILE.KX\n", "@AREAFILE.KX: Is a directory"},
      {"directory as list",
       {"suite/AREAFILE.KXX", "suite/AREAFILE.KX", "FILEBONE.NA/"}, {},
       "Cannot find FILEBONE.NA file\n", "FILEBONE.NA: Is a directory"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("suite").c_str(), 0755), 0);
    for (const auto& name : c.present) {
      if (name.back() == '/') {
        ASSERT_EQ(::mkdir(dir.File(name).c_str(), 0755), 0);
      } else {
        dir.Write(name, "");
      }
    }
    RunOptions options;
    options.args = c.args;
    options.environment = {"KESTRIX=" + dir.File("suite")};
    options.directory = dir.path();
    const RunResult result = RunProgram(KX_DESC_PATH, options);
    EXPECT_EQ(result.exitCode, 255) << c.name;
    const std::string suite = dir.File("suite") + "\\";
    std::string message = c.message;
    if (message.find('@') != std::string::npos) {
      message.replace(message.find('@'), 1, suite);
    }
    EXPECT_TRUE(SameBytes(result.standardOutput,
                          kHead + CrLf("Using " + suite + "\n" + message)))
        << c.name;
    // The reason's name is the one composed, as the system opens it.
    std::string name = c.reason.substr(0, c.reason.find(": "));
    if (name[0] == '@') name.replace(0, 1, suite);
    std::string why = c.reason.substr(c.reason.find(": ") + 2);
    std::string where;
    if (why.back() == '$') {
      why.pop_back();
      where = " (looked for in the current directory, " +
              ShownDirectory(dir.path()) + ")";
    }
    const std::string reason =
        ShownHostName(name) + ": " + SystemReason(why) + where;
    EXPECT_EQ(result.standardError, CrLf("kx_desc: " + reason + "\n"))
        << c.name;
  }
}

TEST_F(EndToEnd, NegativeOffsetEndsTheRunWithExitCodeOne) {
  suite_ = BuildSuite({{"TOOLS", "old tools", 0}, {"GAMES", "old", -kRecord}});
  Place("suite/");
  dir_.Write("FILEBONE.NA", kSmallList);
  const RunResult result = Run({}, {"KESTRIX=" + dir_.File("suite")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.standardError,
            "\r\nError in fseek Af\r\n"
            "kx_desc: entry 2 (GAMES) has the record offset -724; 1 area was "
            "rewritten before it\r\n");
  EXPECT_TRUE(SameBytes(
      result.standardOutput,
      kHead + CrLf("Using " + dir_.File("suite") + "\\\n" +
                   "\xFE Reading FILEBONE.NA file\n"
                   "\n! Invalid line #3: AREA GAMES 2\n"
                   "\xFE Updating area descriptions\n")));
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"),
                        WithDescription(suite_.records, 0,
                                        "Disk and file tools")));
}

TEST_F(EndToEnd, RecordCutShortIsSkippedWithAWarning) {
  suite_.records.resize(kRecord + 700);
  Place("suite/");
  dir_.Write("FILEBONE.NA", kSmallList);
  const RunResult result = Run({}, {"KESTRIX=" + dir_.File("suite")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError,
            "\r\n! Cannot read the record of area GAMES at offset 724\r\n");
  EXPECT_TRUE(SameBytes(result.standardOutput,
                        kHead + CrLf("Using " + dir_.File("suite") + "\\\n") +
                            Tail(1)));
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"),
                        WithDescription(suite_.records, 0,
                                        "Disk and file tools")));
}

// The sanitizers reserve far more address space than any limit that would
// make the list run out of memory, so this runs in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
#define KX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_SANITIZED 1
#endif
#endif

TEST_F(EndToEnd, RunningOutOfMemoryIsReportedAndChangesNothing) {
#ifdef KX_SANITIZED
  GTEST_SKIP() << "address space limits do not mix with the sanitizers";
#endif
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper needs more address space";
  Place("suite/");
  // A million area lines whose entries fill most of their 59 characters
  // need more than 48 MiB to be held, as kx_areas holds them (it shows the
  // list's areas that the suite lacks).
  const std::string line = "A T 3 4 d " + std::string(50, 'e') + "\n";
  std::string list;
  list.reserve(line.size() * 1000000);
  for (int i = 0; i < 1000000; ++i) list += line;
  dir_.Write("FILEBONE.NA", list);
  RunOptions options;
  options.environment = {"KESTRIX=" + dir_.File("suite")};
  options.directory = dir_.path();
  options.addressSpaceLimit = 48u << 20;
  options.args = {"FILEBONE.NA"};
  const RunResult areas = RunKxAreasProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(areas.exitCode, 1);
  EXPECT_EQ(areas.standardError, "\nNot enough memory\n");
  EXPECT_EQ(areas.standardOutput, "");
  // kx_desc keeps only the first line of each of the suite's tags, none
  // here: the same list is no burden to it.
  const RunResult run = RunProgram(KX_DESC_PATH, options);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.standardOutput.find("0 FILEBONE areas found and changed"),
            std::string::npos);
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), suite_.records));
}

// The command lines a user types: an option after the list is an option, a
// mistyped one starts nothing, and "--" reaches a list named like an option.
TEST_F(EndToEnd, OptionsAsAUserTypesThem) {
  Place("suite/");
  dir_.Write("FILEBONE.NA", kSmallList);
  dir_.Write("-odd.na", kSmallList);
  const std::string kestrix = "KESTRIX=" + dir_.File("suite");

  const RunResult dry = Run({"FILEBONE.NA", "--dry-run"}, {kestrix});
  EXPECT_EQ(dry.exitCode, 0);
  EXPECT_NE(dry.standardOutput.find(
                "TOOLS: \"old tools\" -> \"Disk and file tools\"\r\n"
                "GAMES: \"old games\" -> \"Games for everyone\"\r\n"
                "\r\n\xFE 2 FILEBONE areas would be rewritten, 2 with a new "
                "description; nothing was written\r\n"),
            std::string::npos)
      << dry.standardOutput;
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), suite_.records));

  // Options may follow the list in any environment.
  const RunResult posixly =
      Run({"FILEBONE.NA", "-n"}, {kestrix, "POSIXLY_CORRECT=1"});
  EXPECT_EQ(posixly.exitCode, 0);
  EXPECT_EQ(posixly.standardOutput, dry.standardOutput);

  const RunResult mistyped = Run({"FILEBONE.NA", "--dryrun"}, {kestrix});
  EXPECT_EQ(mistyped.exitCode, 2);
  EXPECT_EQ(mistyped.standardOutput, "");
  EXPECT_EQ(mistyped.standardError,
            "kx_desc: unknown option '--dryrun'\r\n"
            "Usage: kx_desc [-h] [-V] [-n] [-v] [-c] [--backup FILE | --backups DIR [--keep N]] [--wait SECONDS] [--max-changes N] [--log FILE] [--from CHARSET] [--] [list | --restore BACKUP]\r\n");
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), suite_.records));

  const RunResult help = Run({"--help"}, {kestrix});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.standardOutput.find("Usage: kx_desc"), 0u);
  EXPECT_EQ(help.standardOutput.find("Cannot"), std::string::npos);
  // Whole, its percent sign and all, to its last line.
  EXPECT_NE(help.standardOutput.find("(N%: N percent of the index's"),
            std::string::npos);
  EXPECT_NE(help.standardOutput.find("beside the Windows programs), says more.\r\n"),
            std::string::npos);

  const RunResult version = Run({"-V"}, {kestrix});
  EXPECT_EQ(version.standardOutput, "kx_desc " KX_VERSION "\r\n");

  const RunResult odd = Run({"--", "-odd.na"}, {kestrix});
  EXPECT_EQ(odd.exitCode, 0);
  EXPECT_NE(odd.standardOutput.find("\xFE Reading -ODD.NA file\r\n"),
            std::string::npos);
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), UpdatedRecords()));
}

// "-" is standard input, also after "--"; "./-" is a file of that name. The
// Windows program also takes "/?" for the help.
TEST_F(EndToEnd, AListNamedDashIsStandardInput) {
  Place("suite/");
  dir_.Write("-", "AREA TOOLS 1 X Not this one\n");
  const std::string kestrix = "KESTRIX=" + dir_.File("suite");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-"}, std::vector<std::string>{"--", "-"}}) {
    RunOptions options;
    options.args = args;
    options.environment = {kestrix};
    options.directory = dir_.path();
    options.standardInput = kSmallList;
    const RunResult piped = RunProgram(KX_DESC_PATH, options);
    EXPECT_EQ(piped.exitCode, 0) << piped.standardError;
    EXPECT_EQ(piped.standardError, "");
    EXPECT_TRUE(SameBytes(piped.standardOutput,
                          kHead + CrLf("Using " + dir_.File("suite") + "\\\n") +
                              Tail(2, "-")));
    EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), UpdatedRecords()));
    dir_.Write("suite/AREAFILE.KX", suite_.records);
  }
  const RunResult file = Run({"./-"}, {kestrix});
  EXPECT_EQ(file.exitCode, 0);
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"),
                        WithDescription(suite_.records, 0, "Not this one")));
  if (WindowsPrograms()) {
    const RunResult help = Run({"/?"}, {kestrix});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.standardOutput.find("Usage: kx_desc"), 0u);
  }
}

// A suite the user may only read: the dry run, the gate and the run agree
// that a run is refused, run by another user and (below) by root.
TEST_F(EndToEnd, AReadOnlySuiteIsRefusedByTheDryRunTheGateAndTheRun) {
  if (WindowsPrograms() && ::geteuid() == 0) {
    GTEST_SKIP() << "another user cannot use root's wine prefix";
  }
  Place("suite/");
  dir_.Write("FILEBONE.NA", kSmallList);
  ASSERT_EQ(::chmod(dir_.File("suite").c_str(), 0755), 0);
  for (const char* name : {"suite/AREAFILE.KXX", "suite/AREAFILE.KX"}) {
    ASSERT_EQ(::chmod(dir_.File(name).c_str(), 0644), 0);
  }
  RunOptions options;
  options.environment = {"KESTRIX=" + dir_.File("suite")};
  options.directory = dir_.path();
  // As root every file can be written; the check needs another user.
  options.runAs = ::geteuid() == 0 ? 65534 : 0;
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir_.File("FILEBONE.NA").c_str(), 0644), 0);
  options.args = {"-n"};
  const RunResult dry = RunProgram(KX_DESC_PATH, options);
  if (dry.exitCode == 120 || dry.exitCode == 121) {
    GTEST_SKIP() << "that user cannot reach the temporary directory here";
  }
  options.args = {};
  const RunResult run = RunProgram(KX_DESC_PATH, options);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(dry.exitCode, run.exitCode);
  EXPECT_EQ(dry.standardOutput, run.standardOutput);
  EXPECT_EQ(dry.standardError, run.standardError);
  EXPECT_NE(run.standardOutput.find("Cannot open " + dir_.File("suite") +
                                    "\\AREAFILE.KXX\r\n"),
            std::string::npos);
  options.args = {"--check", "-q", "FILEBONE.NA"};
  const RunResult check = RunKxAreasProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.standardOutput, "");
  EXPECT_EQ(check.standardError,
            "kx_areas: a run would be refused: " +
                ShownHostName(dir_.File("suite") + "\\AREAFILE.KXX") + ": " +
                SystemReason("Permission denied") +
                "\nkx_areas: a run would be refused: " +
                ShownHostName(dir_.File("suite") + "\\AREAFILE.KX") + ": " +
                SystemReason("Permission denied") +
                "\n\n! Invalid line #3: AREA GAMES 2\n");
  // The table of a suite that may only be read is shown all the same.
  options.args = {"FILEBONE.NA"};
  EXPECT_EQ(RunKxAreasProgram(KX_AREAS_PATH, options).exitCode, 0);
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), suite_.records));
}

// A suite already in line with its list: with -c nothing is written, so
// the record file keeps its bytes and its modification time.
TEST_F(EndToEnd, ChangedOnlyLeavesASuiteInLineUntouched) {
  Place("suite/");
  dir_.Write("FILEBONE.NA", kSmallList);
  const std::string kestrix = "KESTRIX=" + dir_.File("suite");
  ASSERT_EQ(Run({}, {kestrix}).exitCode, 0);
  const std::string inLine = dir_.Read("suite/AREAFILE.KX");
  const std::string records = dir_.File("suite/AREAFILE.KX");
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, records.c_str(), past, 0), 0);

  const RunResult again = Run({"-c"}, {kestrix});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_NE(again.standardOutput.find("0 FILEBONE areas found and changed"),
            std::string::npos);
  struct stat info;
  ASSERT_EQ(::stat(records.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), inLine));

  const RunResult plain = Run({}, {kestrix});
  EXPECT_EQ(plain.exitCode, 0);
  ASSERT_EQ(::stat(records.c_str(), &info), 0);
  EXPECT_NE(info.st_mtim.tv_sec, 1000000000);
}

// kx_areas under a pseudo-terminal of 80 and 120 columns: no line is wider.
TEST_F(EndToEnd, KxAreasFitsTheTerminalsWidth) {
  if (UnderWrapper()) GTEST_SKIP() << "the wrapper writes to the terminal too";
  suite_ = BuildSuite({{"TOOLS", "old tools"},
                       {"A_TAG_OF_TWENTY_CHAR", std::string(50, 'd')}});
  dir_.Write("AREAFILE.KXX", suite_.index);
  dir_.Write("AREAFILE.KX", suite_.records);
  dir_.Write("FILEBONE.NA",
             "AREA TOOLS 1 X Disk and file tools, and a description of fifty\n"
             "AREA A_TAG_OF_TWENTY_CHAR 1 X " + std::string(40, 'n') + " more\n");
  for (const int columns : {80, 120}) {
    RunOptions options;
    options.directory = dir_.path();
    options.environment = {"LANG=C.UTF-8"};
    options.terminal = TerminalKind::kPseudoForAll;
    options.terminalColumns = columns;
    options.args = {"FILEBONE.NA"};
    const RunResult result = RunKxAreasProgram(KX_AREAS_PATH, options);
    EXPECT_EQ(result.exitCode, 0);
    std::size_t lines = 0;
    for (std::size_t at = 0, end; (end = result.terminal.find('\n', at)) !=
                                  std::string::npos;
         at = end + 1) {
      // Each character of the table is one byte here but the bullet-free
      // table has none wider, so bytes are columns.
      EXPECT_LE(end - at, static_cast<std::size_t>(columns))
          << columns << ": " << result.terminal.substr(at, end - at);
      ++lines;
    }
    EXPECT_GE(lines, 6u) << result.terminal;
  }
}

// The nightly job of the manual page, run as cron would run it (by the
// shell, with no terminal), three nights: a list that did not come, a suite
// that the gate stops, and a run. Each night appends a dated line and both
// streams to the log; the backup directory is made; the run keeps a backup.
TEST_F(EndToEnd, TheDocumentedNightlyJobLogsItsErrors) {
  if (WindowsPrograms()) GTEST_SKIP() << "the cron line is for Linux";
  std::ifstream page(std::string(KX_MANUAL_DIR) + "/kx_desc.1");
  std::string job;
  for (std::string line; std::getline(page, line);) {
    if (line.rfind("30 2 * * * ", 0) == 0) job = line.substr(11);
  }
  ASSERT_NE(job, "") << "no cron line in the manual page";
  for (const char* option : {"--check", "--wait", "-c", "--backups", "--keep",
                             "--max-changes", "--log", "2>&1"}) {
    EXPECT_NE(job.find(option), std::string::npos) << option;
  }
  auto replace = [&](const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = job.find(from, at)) != std::string::npos;
         at += to.size()) {
      job.replace(at, from.size(), to);
    }
  };
  // The page's roff escape, as the page shows it: a crontab's "\%", which
  // sh reads as "%"; a suite of two areas gets a limit that lets both
  // change.
  replace("\\e%", "\\%");
  replace("--max-changes 25\\%", "--max-changes 100\\%");
  replace("/srv/lists", dir_.File("lists"));
  replace("/srv/suite", dir_.File("suite"));
  replace("/srv/backup", dir_.File("backup"));
  replace("kx_desc ", std::string(KX_DESC_PATH) + " ");
  replace("kx_areas ", std::string(KX_AREAS_PATH) + " ");
  ASSERT_EQ(::mkdir(dir_.File("lists").c_str(), 0755), 0);
  suite_ = BuildSuite({{"TOOLS", "old tools", 0}, {"GAMES", "old", -kRecord}});
  Place("suite/");

  RunOptions options;
  options.args = {"-c", job};
  options.directory = dir_.path();
  RunResult missing = RunProgram("/bin/sh", options);
  EXPECT_EQ(missing.exitCode, 255);
  dir_.Write("lists/FILEBONE.NA", kSmallList);
  RunResult stopped = RunProgram("/bin/sh", options);
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), suite_.records));
  suite_ = BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}});
  Place("suite/");
  RunResult run = RunProgram("/bin/sh", options);
  EXPECT_EQ(run.exitCode, 0);
  // The night's backup is a folder of its own, the records as they were.
  const std::vector<std::string> folders = NamesIn(dir_.File("backup"));
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(SameBytes(dir_.Read("backup/" + folders[0] + "/AREAFILE.KX"),
                        suite_.records));
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), UpdatedRecords()));

  const std::string log = dir_.Read("lists/desc.log");
  EXPECT_NE(log.find("Cannot find FILEBONE.NA file\nkx_areas: FILEBONE.NA: No "
                     "such file or directory (looked for in the current "
                     "directory, " + dir_.File("lists") + ")\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("kx_areas: entry 2 (GAMES) has the record offset -724; a "
                     "run would stop there\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("TOOLS: \"old tools\" -> \"Disk and file tools\"\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\xFE 2 FILEBONE areas found and changed\r\n"),
            std::string::npos)
      << log;
  // One dated line a night, as date(1) writes it: a time of day, and the
  // year at its end.
  auto dated = [](const std::string& line) {
    const std::size_t colon = line.find(':');
    auto digits = [&](std::size_t at, std::size_t count) {
      if (at + count > line.size()) return false;
      for (std::size_t i = at; i < at + count; ++i) {
        if (line[i] < '0' || line[i] > '9') return false;
      }
      return true;
    };
    return colon != std::string::npos && colon >= 2 && digits(colon - 2, 2) &&
           line.size() > colon + 5 && line[colon + 3] == ':' &&
           digits(colon + 1, 2) && digits(colon + 4, 2) && line.size() >= 4 &&
           digits(line.size() - 4, 4);
  };
  int lines = 0;
  for (std::size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos;
       at = end + 1) {
    lines += dated(log.substr(at, end - at));
  }
  EXPECT_EQ(lines, 3) << log;
}

// A read-only AREAFILE.KX (mode 0444 on Linux, the read-only attribute on
// Windows, which wine shows for such a mode) is refused by a run whoever
// runs it, root included, and left unchanged; the dry run and the gate say
// so, and kx_areas without --check still shows it.
TEST_F(EndToEnd, AReadOnlyRecordFileIsRefusedToEveryone) {
  Place("suite/");
  dir_.Write("FILEBONE.NA", kSmallList);
  const std::string records = dir_.File("suite/AREAFILE.KX");
  ASSERT_EQ(::chmod(records.c_str(), 0444), 0);
  const std::string kestrix = "KESTRIX=" + dir_.File("suite");
  const RunResult run = Run({}, {kestrix});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.standardOutput.find("Cannot open " + dir_.File("suite") +
                                    "\\AREAFILE.KX\r\n"),
            std::string::npos);
  EXPECT_EQ(run.standardError,
            "kx_desc: " + ShownHostName(dir_.File("suite") + "\\AREAFILE.KX") +
                ": Read-only file\r\n");
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), suite_.records));

  const RunResult dry = Run({"-n"}, {kestrix});
  EXPECT_EQ(dry.exitCode, 255);
  EXPECT_EQ(dry.standardOutput, run.standardOutput);
  EXPECT_EQ(dry.standardError, run.standardError);
  RunOptions options;
  options.environment = {kestrix};
  options.directory = dir_.path();
  options.args = {"FILEBONE.NA"};
  EXPECT_EQ(RunKxAreasProgram(KX_AREAS_PATH, options).exitCode, 0);
  options.args = {"--check", "FILEBONE.NA"};
  const RunResult check = RunKxAreasProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.standardOutput.find("TOOLS"), std::string::npos);
  EXPECT_EQ(check.standardError,
            "kx_areas: a run would be refused: " +
                ShownHostName(dir_.File("suite") + "\\AREAFILE.KX") +
                ": Read-only file\n\n! Invalid line #3: AREA GAMES 2\n");
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), suite_.records));
  ASSERT_EQ(::chmod(records.c_str(), 0644), 0);
  // A read-only index too: the run opens it for writing, and is refused.
  const std::string index = dir_.File("suite/AREAFILE.KXX");
  ASSERT_EQ(::chmod(index.c_str(), 0444), 0);
  EXPECT_EQ(Run({}, {kestrix}).exitCode, 255);
  EXPECT_EQ(Run({"-n"}, {kestrix}).exitCode, 255);
  options.args = {"--check", "-q", "FILEBONE.NA"};
  EXPECT_EQ(RunKxAreasProgram(KX_AREAS_PATH, options).standardError,
            "kx_areas: a run would be refused: " +
                ShownHostName(dir_.File("suite") + "\\AREAFILE.KXX") +
                ": Read-only file\n\n! Invalid line #3: AREA GAMES 2\n");
  ASSERT_EQ(::chmod(index.c_str(), 0644), 0);
}

// A suite whose path is over 300 characters long works as any other: the
// Windows program, too, lifts the system's old limit of 260.
TEST_F(EndToEnd, ASuiteOnALongPathWorks) {
  std::string path = dir_.path();
  while (path.size() < 320) {
    path += "/" + std::string(40, 'd');
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  }
  const std::string relative = path.substr(dir_.path().size() + 1);
  dir_.Write(relative + "/AREAFILE.KXX", suite_.index);
  dir_.Write(relative + "/AREAFILE.KX", suite_.records);
  dir_.Write(relative + "/FILEBONE.NA", kSmallList);
  const RunResult result =
      Run({"--backup", path + "/backup.kx", "--", path + "/FILEBONE.NA"},
          {"KESTRIX=" + path});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_EQ(result.standardError,
            "kx_desc: the records as they were before this run are in " +
                ShownHostName(path + "/backup.kx") + "\r\n");
  EXPECT_TRUE(SameBytes(dir_.Read(relative + "/AREAFILE.KX"), UpdatedRecords()));
  EXPECT_TRUE(SameBytes(dir_.Read(relative + "/backup.kx"), suite_.records));
}

}  // namespace
}  // namespace kx::test