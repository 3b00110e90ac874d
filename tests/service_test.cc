// The programs as a service runs them, end to end: output that is the
// journal reads as text with priorities, and a night that the gate refuses
// leaves its line in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

class Service : public ::testing::Test {
 protected:
  Service() {
    suite_ = BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}});
    Place(suite_, dir_, "");
    dir_.Write("FILEBONE.NA", "AREA TOOLS 1 X Disk and file tools\r\n");
  }

  // `program` with `args`, both streams to one file that JOURNAL_STREAM
  // names, as the service manager names the journal's stream.
  RunResult InJournal(const char* program, const std::vector<std::string>& args) {
    RunOptions options;
    options.args = {"-c",
                    "export JOURNAL_STREAM=$(/usr/bin/stat -L -c %d:%i "
                    "/proc/$$/fd/1); exec "
                    "\"$0\" \"$@\"",
                    program};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.directory = dir_.path();
    options.output = OutputKind::kCombined;
    return RunProgram("/bin/sh", options);
  }

  TempDir dir_;
  Suite suite_;
};

// In the journal the count line is text: the mark as UTF-8, LF line ends
// and no carriage return; an error's lines carry priority 3, a warning's 4.
TEST_F(Service, TheJournalReadsAsText) {
  if (WindowsPrograms() || UnderWrapper()) {
    GTEST_SKIP() << "the journal is the Linux programs' own";
  }
  const RunResult run = InJournal(KX_DESC_PATH, {"-v"});
  ASSERT_EQ(run.exitCode, 0) << run.standardOutput;
  const std::string& out = run.standardOutput;
  EXPECT_EQ(out.find('\r'), std::string::npos) << out;
  EXPECT_NE(out.find("\n\xE2\x96\xA0 1 FILEBONE areas found and changed\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("TOOLS: \"old tools\" -> \"Disk and file tools\"\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find('\xFE'), std::string::npos) << out;

  const RunResult missing = InJournal(KX_DESC_PATH, {"NOLIST.NA"});
  EXPECT_EQ(missing.exitCode, 255);
  EXPECT_NE(missing.standardOutput.find("\n<3>Cannot find NOLIST.NA file\n"),
            std::string::npos)
      << missing.standardOutput;

  dir_.Write("FILEBONE.NA", "AREA NONE 1 X Not one of the suite\r\n");
  const RunResult none = InJournal(KX_DESC_PATH, {});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_NE(none.standardOutput.find(
                "\n<4>kx_desc: the list names none of the suite's areas\n"),
            std::string::npos)
      << none.standardOutput;

  // Redirected elsewhere by the service, the stream is a file as before.
  RunOptions plain;
  plain.args = {"-c", "export JOURNAL_STREAM=1:1; exec \"$0\"", KX_DESC_PATH};
  plain.directory = dir_.path();
  const RunResult file = RunProgram("/bin/sh", plain);
  EXPECT_NE(file.standardOutput.find("\r\n\xFE 0 FILEBONE areas found"),
            std::string::npos)
      << file.standardOutput;
}

}  // namespace
}  // namespace kx::test
