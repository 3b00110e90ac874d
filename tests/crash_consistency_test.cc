// kx_desc killed with SIGKILL at random points while it updates a large
// suite: every record must be its old or its new self, the file must keep its
// length, and a complete run afterwards must give the file that one
// uninterrupted run gives. Running twice must give what running once gives.
// Each kill is aimed at one of the run's record writes by tracing its system
// calls, so where it lands does not depend on how busy the machine is.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "generated_suite.h"
#include "run_program.h"
#include "traced_run.h"

namespace kx::test {
namespace {

constexpr int kAreas = 2000;
constexpr int kLines = 100000;

class CrashConsistency : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    suite_ = new GeneratedSuite(MakeGeneratedSuite(kAreas, kLines, 9));
  }
  static void TearDownTestSuite() {
    delete suite_;
    suite_ = nullptr;
  }

  // A fresh copy of the suite in `dir`.
  static void Place(const TempDir& dir) {
    dir.Write("AREAFILE.KXX", suite_->index);
    dir.Write("AREAFILE.KX", suite_->records);
    dir.Write("FILEBONE.NA", suite_->list);
  }

  static RunResult Complete(const TempDir& dir) {
    RunOptions options;
    options.directory = dir.path();
    return RunProgram(KX_DESC_PATH, options);
  }

  static GeneratedSuite* suite_;
};

GeneratedSuite* CrashConsistency::suite_ = nullptr;

// Starts kx_desc in `directory` with `args` and kills it as it is about to
// make the `count`-th system call that `filter` picks. Gives the number of
// such calls the run had begun when it ended: `count`, or fewer when it
// finished first.
int KillAt(const std::string& directory, const std::vector<std::string>& args,
           const SyscallFilter& filter, int count) {
  return SignalAt(KX_DESC_PATH, directory, args, filter, count, SIGKILL).seen;
}

// Kills a plain run as it is about to make its `write`-th record write.
int KillAtWrite(const std::string& directory, int write) {
  return KillAt(directory, {},
                [](std::uint64_t nr, const std::uint64_t*) {
                  return nr == SYS_pwrite64;
                },
                write);
}

TEST_F(CrashConsistency, KilledRunsLeaveWholeRecordsAndAResumedRunFinishes) {
  if (WindowsPrograms()) {
    GTEST_SKIP() << "the Windows program's writes cannot be traced under wine";
  }
  TempDir reference;
  Place(reference);
  ASSERT_EQ(Complete(reference).exitCode, 0);
  const std::string updated = reference.Read("AREAFILE.KX");
  const std::string& original = suite_->records;
  ASSERT_NE(updated, original);

  // Each kill lands before one of the record writes, chosen at random from
  // the first to the last; one more run is killed before its first write.
  std::mt19937 random(17);
  std::uniform_int_distribution<int> writes(2, suite_->namedAreas);
  int killedWhileWriting = 0;
  const int kRuns = 24;
  for (int run = 0; run < kRuns; ++run) {
    TempDir dir;
    Place(dir);
    const int write = run == 0 ? 1 : writes(random);
    ASSERT_EQ(KillAtWrite(dir.path(), write), write) << "run " << run;
    const std::string records = dir.Read("AREAFILE.KX");
    ASSERT_EQ(records.size(), original.size()) << "run " << run;
    int rewritten = 0, kept = 0;
    for (std::size_t at = 0; at < records.size(); at += kRecord) {
      const std::string record = records.substr(at, kRecord);
      const bool isOld = record == original.substr(at, kRecord);
      const bool isNew = record == updated.substr(at, kRecord);
      ASSERT_TRUE(isOld || isNew)
          << "run " << run << ": record at " << at << " is neither\n"
          << SameBytes(record, updated.substr(at, kRecord)).message();
      if (isOld && !isNew) ++kept;
      if (isNew && !isOld) ++rewritten;
    }
    // The writes before the kill reached the file, and no other did.
    ASSERT_LE(rewritten, write - 1) << "run " << run;
    if (run == 0) {
      ASSERT_EQ(rewritten, 0);
    }
    if (rewritten > 0 && kept > 0) ++killedWhileWriting;
    ASSERT_EQ(Complete(dir).exitCode, 0) << "run " << run;
    ASSERT_TRUE(SameBytes(dir.Read("AREAFILE.KX"), updated)) << "run " << run;
  }
  EXPECT_GT(killedWhileWriting, kRuns / 2);
}

// A run killed while it writes its backup leaves the old backup whole, and
// no record written; a run that finishes leaves the new one.
TEST_F(CrashConsistency, ABackupIsWholeOrNotThere) {
  if (WindowsPrograms()) {
    GTEST_SKIP() << "the Windows program's calls cannot be traced under wine";
  }
  for (const BackupStep& c : BackupSteps()) {
    TempDir dir;
    Place(dir);
    dir.Write("backup.kx", "the backup of an earlier run");
    ASSERT_EQ(KillAt(dir.path(), {"--backup", "backup.kx"}, c.filter, 1), 1)
        << c.name;
    EXPECT_EQ(dir.Read("backup.kx"), "the backup of an earlier run") << c.name;
    EXPECT_TRUE(SameBytes(dir.Read("AREAFILE.KX"), suite_->records)) << c.name;

    RunOptions options;
    options.directory = dir.path();
    options.args = {"--backup", "backup.kx"};
    ASSERT_EQ(RunProgram(KX_DESC_PATH, options).exitCode, 0) << c.name;
    EXPECT_TRUE(SameBytes(dir.Read("backup.kx"), suite_->records)) << c.name;
    EXPECT_NE(dir.Read("AREAFILE.KX"), suite_->records) << c.name;
  }
}

TEST_F(CrashConsistency, RunningTwiceGivesWhatRunningOnceGives) {
  TempDir once, twice;
  Place(once);
  Place(twice);
  ASSERT_EQ(Complete(once).exitCode, 0);
  ASSERT_EQ(Complete(twice).exitCode, 0);
  const RunResult second = Complete(twice);
  ASSERT_EQ(second.exitCode, 0);
  EXPECT_TRUE(SameBytes(twice.Read("AREAFILE.KX"), once.Read("AREAFILE.KX")));
  // The second run finds and rewrites the same areas again.
  EXPECT_NE(second.standardOutput.find(
                " " + std::to_string(suite_->namedAreas) +
                " FILEBONE areas found and changed"),
            std::string::npos);
}

}  // namespace
}  // namespace kx::test
