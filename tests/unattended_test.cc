// The nightly job's own guards, end to end: the text log that grep and
// tail read, written line by line as the run goes, and refused where it
// would harm a file of the run.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

// Whether `line` is a line of the log: the local time with its offset
// ("2026-12-25T03:00:00+01:00"), the program, the rest, with no tab and
// no carriage return.
bool IsLogLine(const std::string& line) {
  const std::string form = "9999-99-99T99:99:99+99:99 kx_desc ";
  if (line.size() < form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = line[i];
    const bool ok = form[i] == '9'   ? c >= '0' && c <= '9'
                    : form[i] == '+' ? c == '+' || c == '-'
                                     : c == form[i];
    if (!ok) return false;
  }
  return line.find_first_of("\t\r") == std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Unattended : public ::testing::Test {
 protected:
  Unattended() {
    suite_ = BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}});
    Place(suite_, dir_, "");
    // An accented description within the first 16 characters of the
    // entry, where the suite keeps it: 0x82 is "é" in code page 437.
    dir_.Write("FILEBONE.NA",
               "AREA TOOLS 1 X Caf\x82 tools\r\nAREA GAMES 1 X Games galore\r\n");
  }

  RunResult Run(std::vector<std::string> args) {
    RunOptions options;
    options.args = std::move(args);
    options.directory = dir_.path();
    return RunProgram(KX_DESC_PATH, options);
  }

  TempDir dir_;
  Suite suite_;
};

// A run's log: a line for each record written, then the run's own line,
// all UTF-8 with LF ends and no control byte; a run refused at the opens
// appends its line too, and a run with nothing to change only that.
TEST_F(Unattended, TheLogIsATextFileOfTheNight) {
  const RunResult run = Run({"-c", "--log", "desc.log"});
  EXPECT_EQ(run.exitCode, 0) << run.standardError;
  // Standard output stays the console program's.
  EXPECT_NE(run.standardOutput.find("\xFE 2 FILEBONE areas found and changed\r\n"),
            std::string::npos);
  EXPECT_EQ(Run({"-c", "--log", "desc.log"}).exitCode, 0);
  EXPECT_EQ(Run({"--log", "desc.log", "missing.na"}).exitCode, 255);

  const std::string log = dir_.Read("desc.log");
  EXPECT_EQ(log.find('\r'), std::string::npos);
  const std::vector<std::string> lines = Lines(log);
  ASSERT_EQ(lines.size(), 5u) << log;
  for (const std::string& line : lines) {
    EXPECT_TRUE(IsLogLine(line)) << line;
  }
  const std::string stamp(25, '.');
  auto rest = [&](std::size_t i) { return lines[i].substr(stamp.size() + 1); };
  EXPECT_EQ(rest(0), "kx_desc wrote entry 1 TOOLS \"old tools\" -> \"Caf\xC3\xA9 tools\"");
  EXPECT_EQ(rest(1), "kx_desc wrote entry 2 GAMES \"old games\" -> \"Games galore\"");
  EXPECT_EQ(rest(2), "kx_desc ended: list \"FILEBONE.NA\", 2 written, 2 changed, "
                     "backup none, exit 0");
  EXPECT_EQ(rest(3), "kx_desc ended: list \"FILEBONE.NA\", 0 written, 0 changed, "
                     "backup none, exit 0");
  EXPECT_EQ(rest(4), "kx_desc ended: list \"missing.na\", 0 written, 0 changed, "
                     "backup none, exit 255");
}

// A log that is one of the run's own files, or the backup, is refused with
// nothing written to it; one that cannot be opened is refused before
// anything is read; one whose writes fail leaves the run going and makes
// its exit status 1.
TEST_F(Unattended, ALogThatWouldHarmIsRefused) {
  dir_.Write("b.kx", "an older backup");
  const struct {
    std::vector<std::string> args;
    std::string what;
  } refused[] = {
      {{"--log", "AREAFILE.KX"}, "the suite's AREAFILE.KX"},
      {{"--log", "areafile.kxx"}, "the suite's AREAFILE.KXX"},
      {{"--log", "FILEBONE.NA"}, "the list"},
      {{"--log", "b.kx", "--backup", "b.kx"}, "the backup"},
      {{"--log", "b.kx", "--restore", "b.kx"}, "the backup restored from"},
      {{"--log", "bk/20261224-020000Z/night.log", "--backups", "bk"},
       "a file of the backups' folders"},
      {{"--log", "old/20261224-020000Z/AREAFILE.KX"},
       "a file of the backups' folders"},
  };
  for (const char* folder : {"bk", "bk/20261224-020000Z", "old",
                             "old/20261224-020000Z"}) {
    ASSERT_EQ(::mkdir(dir_.File(folder).c_str(), 0755), 0) << folder;
  }
  dir_.Write("old/20261224-020000Z/AREAFILE.KX", "an older backup");
  for (const auto& c : refused) {
    const RunResult run = Run(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.what;
    EXPECT_EQ(run.standardError, "kx_desc: " + c.args[1] +
                                     " cannot be the log: it is " + c.what +
                                     "; nothing was written\r\n")
        << c.what;
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records)) << c.what;
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KXX"), suite_.index)) << c.what;
  }
  EXPECT_EQ(dir_.Read("b.kx"), "an older backup");
  EXPECT_EQ(dir_.Read("old/20261224-020000Z/AREAFILE.KX"), "an older backup");
  EXPECT_TRUE(NamesIn(dir_.File("bk/20261224-020000Z")).empty());

  const RunResult unopened = Run({"--log", "nodir/desc.log"});
  EXPECT_EQ(unopened.exitCode, 1);
  EXPECT_NE(unopened.standardError.find("kx_desc: the log "), std::string::npos);
  EXPECT_NE(unopened.standardError.find("; nothing was read\r\n"), std::string::npos)
      << unopened.standardError;
  EXPECT_EQ(unopened.standardOutput.find("Reading"), std::string::npos);

  if (WindowsPrograms()) return;  // no device nodes there
  // A full device of the test's own, never the machine's.
  const std::string why = MakeDeviceNode(dir_.File("full.log"), 1, 7);
  if (!why.empty()) GTEST_SKIP() << why;
  const RunResult full = Run({"--log", "full.log"});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_NE(full.standardOutput.find("\xFE 2 FILEBONE areas found and changed"),
            std::string::npos);
  EXPECT_EQ(full.standardError,
            "kx_desc: the log full.log could not be written: No space left on "
            "device\r\n");
  EXPECT_EQ(DescriptionAt(dir_.Read("AREAFILE.KX"), kRecord), "Games galore");
}

// Four runs on four suites appending to one log at once: every line whole,
// each run's own line there.
TEST_F(Unattended, RunsAppendingAtOnceNeverMixTheirLines) {
  std::vector<std::thread> runs;
  std::vector<int> codes(4, -1);
  for (int i = 0; i < 4; ++i) {
    const std::string suite = "s" + std::to_string(i);
    ASSERT_EQ(::mkdir(dir_.File(suite).c_str(), 0755), 0);
    Place(suite_, dir_, suite + "/");
  }
  for (int i = 0; i < 4; ++i) {
    runs.emplace_back([this, i, &codes] {
      RunOptions options;
      options.args = {"-v", "--log", "all.log"};
      options.environment = {"KESTRIX=" + dir_.File("s" + std::to_string(i))};
      options.directory = dir_.path();
      codes[i] = RunProgram(KX_DESC_PATH, options).exitCode;
    });
  }
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(codes, std::vector<int>(4, 0));
  const std::vector<std::string> lines = Lines(dir_.Read("all.log"));
  ASSERT_EQ(lines.size(), 12u);
  int ended = 0;
  for (const std::string& line : lines) {
    EXPECT_TRUE(IsLogLine(line)) << line;
    ended += line.find(" kx_desc ended: ") != std::string::npos;
  }
  EXPECT_EQ(ended, 4);
}

// --max-changes on the built programs: a list that changes both areas
// against a limit of one, as a count and as a percentage, in a run, a dry
// run and the gate; and the same list under a limit it keeps.
TEST_F(Unattended, TheChangeLimitBoundsABadList) {
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"--max-changes", "1"}, 3},     {{"--max-changes", "50%"}, 3},
      {{"-n", "--max-changes", "1"}, 3}, {{"--max-changes", "2"}, 0},
      {{"--max-changes", "100%"}, 0},
  };
  for (const auto& c : cases) {
    Place(suite_, dir_, "");
    const RunResult run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.code) << c.args.back();
    if (c.code == 3) {
      EXPECT_EQ(run.standardError,
                "kx_desc: the run would give 2 areas a new description, over "
                "the limit of 1; nothing was written\r\n")
          << c.args.back();
      EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records));
      EXPECT_EQ(run.standardOutput.find("FILEBONE areas"), std::string::npos);
    } else {
      EXPECT_EQ(DescriptionAt(dir_.Read("AREAFILE.KX"), kRecord), "Games galore");
    }
  }
  Place(suite_, dir_, "");
  RunOptions options;
  options.directory = dir_.path();
  // The gate, with no list named: it judges FILEBONE.NA, as a run reads it.
  options.args = {"--check", "-q", "--max-changes", "1"};
  const RunResult gate = RunKxAreasProgram(KX_AREAS_PATH, options);
  EXPECT_EQ(gate.exitCode, 1);
  EXPECT_EQ(gate.standardError,
            "kx_areas: a run would give 2 areas a new description, over the "
            "limit of 1\n");
  options.args = {"--check", "-q", "--max-changes", "2"};
  EXPECT_EQ(RunKxAreasProgram(KX_AREAS_PATH, options).exitCode, 0);
}

// The export in UTF-8 and back: kx_areas --export --to UTF-8, then
// kx_desc --from UTF-8 on a suite changed meanwhile, gives every accented
// description back as it was.
TEST_F(Unattended, AnExportInUtf8ComesBack) {
  const Suite accented = BuildSuite({{"TOOLS", "Caf\x82 cr\x8Ame"}});
  Place(accented, dir_, "");
  RunOptions options;
  options.directory = dir_.path();
  options.args = {"--export", "--to", "UTF-8"};
  const RunResult exported = RunProgram(KX_AREAS_PATH, options);
  ASSERT_EQ(exported.exitCode, 0) << exported.standardError;
  EXPECT_NE(exported.standardOutput.find("AREA TOOLS 0 - Caf\xC3\xA9 cr\xC3\xA8me\r\n"),
            std::string::npos)
      << exported.standardOutput;
  dir_.Write("UTF8.NA", exported.standardOutput);
  dir_.Write("AREAFILE.KX", WithDescription(accented.records, 0, "edited"));
  const RunResult back = Run({"--from", "UTF-8", "UTF8.NA"});
  EXPECT_EQ(back.exitCode, 0) << back.standardError;
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), accented.records));
}

}  // namespace
}  // namespace kx::test
