// kx_desc killed with SIGKILL at random moments while it updates a large
// suite: every record must be its old or its new self, the file must keep its
// length, and a complete run afterwards must give the file that one
// uninterrupted run gives. Running twice must give what running once gives.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "fixture.h"
#include "generated_suite.h"
#include "run_program.h"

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

// Starts kx_desc in `directory` with no terminal and no output, kills it
// after `delay`, and waits for it.
void KillAfter(const std::string& directory, std::chrono::microseconds delay) {
  const pid_t child = ::fork();
  if (child == 0) {
    (void)::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    (void)::dup2(null, STDIN_FILENO);
    (void)::dup2(null, STDOUT_FILENO);
    (void)::dup2(null, STDERR_FILENO);
    if (::chdir(directory.c_str()) != 0) ::_exit(120);
    char* argv[] = {const_cast<char*>(KX_DESC_PATH), nullptr};
    char* envp[] = {nullptr};
    ::execve(KX_DESC_PATH, argv, envp);
    ::_exit(121);
  }
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(delay);
  (void)::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
}

TEST_F(CrashConsistency, KilledRunsLeaveWholeRecordsAndAResumedRunFinishes) {
  if (WindowsPrograms()) {
    GTEST_SKIP() << "under wine the start-up outlasts the writes, so no kill "
                    "can be aimed at them";
  }
  TempDir reference;
  Place(reference);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Complete(reference).exitCode, 0);
  const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  const std::string updated = reference.Read("AREAFILE.KX");
  const std::string& original = suite_->records;
  ASSERT_NE(updated, original);

  // The records are rewritten at the end of a run, so most kills aim there.
  std::mt19937 random(17);
  std::uniform_int_distribution<long> delays(duration.count() * 11 / 20,
                                             duration.count() * 21 / 20);
  // At least 24 kills; more, up to 80, until one has landed among the
  // writes, since a loaded machine stretches runs unevenly.
  int killedWhileWriting = 0;
  int run = 0;
  for (; run < 24 || (killedWhileWriting == 0 && run < 80); ++run) {
    TempDir dir;
    Place(dir);
    const std::chrono::microseconds delay(delays(random));
    KillAfter(dir.path(), delay);
    const std::string records = dir.Read("AREAFILE.KX");
    ASSERT_EQ(records.size(), original.size()) << "run " << run;
    int rewritten = 0, kept = 0;
    for (std::size_t at = 0; at < records.size(); at += 724) {
      const std::string record = records.substr(at, 724);
      const bool isOld = record == original.substr(at, 724);
      const bool isNew = record == updated.substr(at, 724);
      ASSERT_TRUE(isOld || isNew)
          << "run " << run << ": record at " << at << " is neither\n"
          << SameBytes(record, updated.substr(at, 724)).message();
      if (isOld && !isNew) ++kept;
      if (isNew && !isOld) ++rewritten;
    }
    if (rewritten > 0 && kept > 0) ++killedWhileWriting;
    ASSERT_EQ(Complete(dir).exitCode, 0) << "run " << run;
    ASSERT_TRUE(SameBytes(dir.Read("AREAFILE.KX"), updated)) << "run " << run;
  }
  // Timing decides where each kill lands; some must land among the writes
  // for this test to show anything.
  EXPECT_GT(killedWhileWriting, 0);
  std::printf("%d of %d kills landed while records were being rewritten\n",
              killedWhileWriting, run);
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
