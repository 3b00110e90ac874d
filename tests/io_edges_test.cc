// The edges where kx_desc meets the system, end to end: read errors, output
// that cannot be written, logs of both streams, lists from pipes and FIFOs,
// and two runs on one suite at the same time.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <filesystem>
#include <vector>

#include "fixture.h"
#include "run_program.h"

namespace kx::test {
namespace {

// The second line names the port: the Linux and Windows programs' output
// is the same but for it.
const std::string kHead = CrLf(Banner(PortName()));

const std::string kList =
    "AREA TOOLS 1 X Disk and file tools\nAREA GAMES 1 X Games galore\n";

class IoEdges : public ::testing::Test {
 protected:
  IoEdges() {
    suite_ = BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}});
    Place(suite_, dir_, "");
    dir_.Write("FILEBONE.NA", kList);
  }

  RunResult Run(RunOptions options, const char* program = KX_DESC_PATH) {
    options.directory = dir_.path();
    return RunEitherProgram(program, options);
  }

  std::string Updated() const {
    return UpdatedRecords(suite_.records, "Disk and file tools", "Games galore");
  }

  static std::string Tail(const std::string& list, int found) {
    return CrLf(RunTail(list, found));
  }

  TempDir dir_;
  Suite suite_;
};

// /proc/self/mem cannot be read at its start: in place of the index or as
// the list, it gives a real read error, and the run ends before any record
// is read or written.
TEST_F(IoEdges, ReadErrorsEndTheRunWithNothingChanged) {
  ASSERT_EQ(::symlink("/proc/self/mem", dir_.File("mem").c_str()), 0);
  {
    ASSERT_EQ(::unlink(dir_.File("AREAFILE.KXX").c_str()), 0);
    ASSERT_EQ(::symlink("/proc/self/mem", dir_.File("AREAFILE.KXX").c_str()), 0);
    const RunResult result = Run({});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(SameBytes(result.standardOutput, kHead));
    EXPECT_EQ(result.standardError,
              "\r\nError reading AREAFILE.KXX\r\nkx_desc: AREAFILE.KXX: " +
                  SystemReason("Input/output error") + "\r\n");
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records));
    ASSERT_EQ(::unlink(dir_.File("AREAFILE.KXX").c_str()), 0);
    dir_.Write("AREAFILE.KXX", suite_.index);
  }
  RunOptions options;
  options.args = {"mem"};
  const RunResult result = Run(options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(SameBytes(result.standardOutput,
                        kHead + CrLf("\xFE Reading MEM file\n")));
  EXPECT_EQ(result.standardError,
            "\r\nError reading MEM file\r\nkx_desc: MEM: " +
                SystemReason("Input/output error") + "\r\n");
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records));
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KXX"), suite_.index));
}

// A full disk or a reader that went away behind standard output: the update
// is complete all the same, and the run says so and fails.
TEST_F(IoEdges, StandardOutputThatCannotBeWrittenIsReported) {
  // Standard output to a full disk, to a pipe nobody reads, or closed from
  // the start (held on the null device, so that no file takes its place,
  // and reported as lost all the same).
  // Each with the system's reason on a line of its own (the Windows
  // system's own words under wine).
  const struct {
    OutputKind output;
    const char* reason;
  } kinds[] = {
      {OutputKind::kFull, "No space left on device"},
      {OutputKind::kClosedPipe, "Broken pipe"},
      {OutputKind::kClosed, "it was closed when the program started"},
  };
  auto failed = [](const std::string& program, const char* reason,
                   const std::string& lineEnd) {
    return lineEnd + "Error writing standard output" + lineEnd + program +
           ": standard output: " + reason + lineEnd;
  };
  auto matches = [](const std::string& error, const std::string& expected) {
    if (!WindowsPrograms()) return error == expected;
    const std::string head = expected.substr(0, expected.rfind(": ") + 2);
    return error.rfind(head, 0) == 0;
  };
  for (const auto& [output, reason] : kinds) {
    const std::string at = "output kind " + std::to_string(static_cast<int>(output));
    dir_.Write("AREAFILE.KX", suite_.records);
    RunOptions options;
    options.output = output;
    const RunResult result = Run(options);
    EXPECT_EQ(result.exitCode, 1) << at;
    EXPECT_TRUE(matches(result.standardError, failed("kx_desc", reason, "\r\n")))
        << at << ": " << result.standardError;
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), Updated())) << at;

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-n"}, std::vector<std::string>{"-V"},
          std::vector<std::string>{"-h"}}) {
      options.args = args;
      const RunResult other = Run(options);
      EXPECT_EQ(other.exitCode, 1) << at << " " << args[0];
      EXPECT_TRUE(matches(other.standardError, failed("kx_desc", reason, "\r\n")))
          << at << " " << args[0] << ": " << other.standardError;
    }
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), Updated())) << at;

    options.args = {"FILEBONE.NA"};
    const RunResult areas = Run(options, KX_AREAS_PATH);
    EXPECT_EQ(areas.exitCode, 1) << at;
    EXPECT_TRUE(matches(areas.standardError, failed("kx_areas", reason, "\n")))
        << at << ": " << areas.standardError;
  }
}

// A disk that takes no more (a file-size limit, as ulimit -f sets): a
// record that cannot be written, and a backup that cannot be made, are
// reported with the system's reason, and what could not be written is
// left as it was.
TEST_F(IoEdges, AFullDiskIsReportedWithTheSystemsReason) {
  RunOptions options;
  options.fileSizeLimit = kRecord;  // the first record fits, the second not
  const RunResult run = Run(options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.standardError,
            "\r\nError writing AREAFILE.KX\r\n"
            "kx_desc: AREAFILE.KX: " + SystemReason("File too large") + "\r\n"
            "kx_desc: entry 2 (GAMES): its record at offset 724 could not be "
            "written; 1 area was rewritten before it\r\n");
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"),
                        WithDescription(suite_.records, 0, "Disk and file tools")));

  dir_.Write("AREAFILE.KX", suite_.records);
  options.args = {"--backup", "b.kx"};
  const RunResult backup = Run(options);
  EXPECT_EQ(backup.exitCode, 1);
  EXPECT_EQ(backup.standardError,
            "kx_desc: the backup b.kx could not be made: " +
                SystemReason("File too large") + "; no record was written\r\n");
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("b.kx")));
  EXPECT_EQ(NamesIn(dir_.path()),
            (std::vector<std::string>{"AREAFILE.KX", "AREAFILE.KXX",
                                      "FILEBONE.NA"}));

  // Standard output past the limit: the table's failure, with the reason.
  RunOptions table;
  table.fileSizeLimit = 100;
  const RunResult areas = Run(table, KX_AREAS_PATH);
  EXPECT_EQ(areas.exitCode, 1);
  EXPECT_NE(areas.standardError.find("kx_areas: standard output: " +
                                     SystemReason("File too large")),
            std::string::npos)
      << areas.standardError;
}

// A table of many blocks: once a block could not be written, the later
// ones are not written either, and the failure is still reported.
TEST_F(IoEdges, AFailedStandardOutputStaysFailed) {
  std::vector<Area> areas;
  for (int i = 0; i < 400; ++i) {
    areas.emplace_back("AREA" + std::to_string(i), "Description " + std::to_string(i));
  }
  const Suite suite = BuildSuite(areas);
  dir_.Write("AREAFILE.KXX", suite.index);
  dir_.Write("AREAFILE.KX", suite.records);
  RunOptions options;
  const RunResult table = Run(options, KX_AREAS_PATH);
  ASSERT_GT(table.standardOutput.size(), 3u * 8192);
  options.output = OutputKind::kFull;
  const RunResult full = Run(options, KX_AREAS_PATH);
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.standardError.rfind("\nError writing standard output\n"
                                     "kx_areas: standard output: ", 0),
            0u)
      << full.standardError;
}

// With both streams in one log, every message stands where the run wrote
// it: the warning on standard error between the lines around it.
TEST_F(IoEdges, CombinedLogKeepsTheOrderOfTheRun) {
  suite_.records.resize(kRecord + 100);
  dir_.Write("AREAFILE.KX", suite_.records);
  RunOptions options;
  options.output = OutputKind::kCombined;
  const RunResult result = Run(options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(
      result.standardOutput,
      kHead + CrLf("\xFE Reading FILEBONE.NA file\n"
                   "\xFE Updating area descriptions\n"
                   "\n! Cannot read the record of area GAMES at offset 724\n"
                   "\n\xFE 1 FILEBONE areas found and changed\n")));
}

TEST_F(IoEdges, ListFromAPipe) {
  if (WindowsPrograms()) GTEST_SKIP() << "/dev/stdin is a Linux name";
  RunOptions options;
  options.args = {"/dev/stdin"};
  options.standardInput = kList;
  ::unlink(dir_.File("FILEBONE.NA").c_str());
  const RunResult result = Run(options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(result.standardOutput, kHead + Tail("/DEV/STDIN", 2)));
  EXPECT_EQ(result.standardError, "");
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), Updated()));
}

// The writer holds the FIFO open before kx_desc opens it, and writes once
// kx_desc reads: the whole list arrives.
// A FIFO whose writer opens it only after kx_desc has: the run waits for
// the writer, as cat does, and reads the whole list.
TEST_F(IoEdges, AFifoAsTheListWaitsForItsWriter) {
  if (WindowsPrograms()) GTEST_SKIP() << "Windows has no FIFOs";
  ASSERT_EQ(::mkfifo(dir_.File("late.na").c_str(), 0600), 0);
  RunResult result;
  std::thread run([&] {
    RunOptions options;
    options.args = {"late.na"};
    result = Run(options);
  });
  // The writer opens the FIFO once the run has (it cannot before: there
  // is no reader), and writes a moment later: the run must wait for it,
  // however long that moment is.
  const std::string fifo = dir_.File("late.na");
  int writer = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK)) < 0 &&
         errno == ENXIO && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (writer >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::write(writer, kList.data(), kList.size()),
              static_cast<ssize_t>(kList.size()));
    (void)::close(writer);
  }
  run.join();
  EXPECT_GE(writer, 0) << "no one was reading the FIFO";
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(result.standardOutput, kHead + Tail("LATE.NA", 2)));
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), Updated()));
}

TEST_F(IoEdges, ListFromAFifoWithAWriter) {
  if (WindowsPrograms()) GTEST_SKIP() << "Windows has no FIFOs";
  ASSERT_EQ(::mkfifo(dir_.File("net.na").c_str(), 0600), 0);
  // Opened for reading and writing first, so that opening the writing end
  // does not wait; then only the writing end is kept.
  const int both = ::open(dir_.File("net.na").c_str(), O_RDWR | O_CLOEXEC);
  const int writer = ::open(dir_.File("net.na").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(both, 0);
  ASSERT_GE(writer, 0);
  (void)::close(both);
  const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
  RunResult result;
  std::thread run([&] {
    RunOptions options;
    options.args = {"net.na"};
    result = Run(options);
  });
  // Until kx_desc has opened the FIFO there is no reader: writes fail.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (::write(writer, kList.data(), kList.size()) < 0 && errno == EPIPE &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  (void)::close(writer);
  run.join();
  (void)std::signal(SIGPIPE, oldHandler);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(SameBytes(result.standardOutput, kHead + Tail("NET.NA", 2)));
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), Updated()));
}

// Whether some process waits for a lock on the file `path`: /proc/locks
// lists each waiter after "->", with the file's device and inode.
bool SomeoneWaitsToLock(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  const std::string inode = ":" + std::to_string(info.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos &&
        line.find(inode) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Another process holds the lock: the run says so once, waits, and then
// does its work. The lock is released once the run is seen waiting for it.
TEST_F(IoEdges, WaitsForALockHeldElsewhere) {
  if (WindowsPrograms()) {
    GTEST_SKIP() << "a Linux flock is not the Windows lock that wine keeps; "
                    "two runs of the Windows program meet in TwoRuns";
  }
  // With standard error closed, the message has nowhere to go, and must not
  // land in a file the run opened.
  for (const OutputKind output : {OutputKind::kFile, OutputKind::kErrorClosed}) {
    if (output == OutputKind::kErrorClosed && UnderWrapper()) continue;
    dir_.Write("AREAFILE.KX", suite_.records);
    const int held =
        ::open(dir_.File("AREAFILE.KX").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::string records = dir_.File("AREAFILE.KX");
    std::thread release([held, records] {
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!SomeoneWaitsToLock(records) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      (void)::close(held);
    });
    RunOptions options;
    options.output = output;
    const RunResult result = Run(options);
    release.join();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError,
              output == OutputKind::kFile
                  ? "Waiting for another run to finish with AREAFILE.KX\r\n"
                  : "");
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), Updated()));
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KXX"), suite_.index));
    EXPECT_TRUE(SameBytes(dir_.Read("FILEBONE.NA"), kList));
  }
}

// Two runs with different lists started together on one suite, many times:
// the records are always those of one run after the other, never a mix.
TEST(TwoRuns, StartedTogetherNeverMixTheirRecords) {
  std::vector<Area> areas;
  std::string listA;
  std::string listB;
  for (int i = 0; i < 2000; ++i) {
    const std::string tag = "AREA" + std::to_string(i);
    areas.emplace_back(tag, "old");
    listA += "AREA " + tag + " 1 X From list A\n";
    listB += "AREA " + tag + " 1 X From list B number two\n";
  }
  const Suite suite = BuildSuite(areas);
  // A shorter description leaves the end of the longer one behind it, so
  // the two orders give different files.
  std::string aThenB = suite.records;
  std::string bThenA = suite.records;
  for (int i = 0; i < 2000; ++i) {
    aThenB = WithDescription(aThenB, kRecord * i, "From list A");
    aThenB = WithDescription(aThenB, kRecord * i, "From list B number two");
    bThenA = WithDescription(bThenA, kRecord * i, "From list B number two");
    bThenA = WithDescription(bThenA, kRecord * i, "From list A");
  }
  TempDir dir;
  dir.Write("AREAFILE.KXX", suite.index);
  dir.Write("A.NA", listA);
  dir.Write("B.NA", listB);
  const std::string waiting = "Waiting for another run to finish with AREAFILE.KX\r\n";
  int waited = 0;
  for (int round = 0; round < 20; ++round) {
    dir.Write("AREAFILE.KX", suite.records);
    RunResult results[2];
    std::thread runs[2];
    for (int r = 0; r < 2; ++r) {
      runs[r] = std::thread([&, r] {
        RunOptions options;
        options.directory = dir.path();
        options.args = {r == 0 ? "A.NA" : "B.NA"};
        results[r] = RunProgram(KX_DESC_PATH, options);
      });
    }
    for (auto& run : runs) run.join();
    const std::string records = dir.Read("AREAFILE.KX");
    int fromA = 0;
    for (int i = 0; i < 2000; ++i) {
      fromA += DescriptionAt(records, kRecord * i) == "From list A";
    }
    EXPECT_TRUE(records == aThenB || records == bThenA)
        << "round " << round << ": " << fromA << " of 2000 from list A";
    for (const RunResult& result : results) {
      EXPECT_EQ(result.exitCode, 0) << "round " << round;
      EXPECT_TRUE(result.standardError.empty() || result.standardError == waiting)
          << "round " << round << ": " << result.standardError;
      waited += result.standardError == waiting;
    }
  }
  // Shown, not asserted: how often the runs met depends on the machine.
  std::printf("the second run waited in %d of 20 rounds\n", waited);
}

// Of two KESTRIX entries that differ only in case, the first counts.
TEST_F(IoEdges, FirstOfTwoDifferentlyCasedKestrixEntriesCounts) {
  ASSERT_EQ(::mkdir(dir_.File("first").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir_.File("second").c_str(), 0755), 0);
  for (const char* name : {"first/", "second/"}) {
    dir_.Write(std::string(name) + "AREAFILE.KXX", suite_.index);
    dir_.Write(std::string(name) + "AREAFILE.KX", suite_.records);
  }
  RunOptions options;
  options.environment = {"kestrix=first", "KESTRIX=second"};
  const RunResult result = Run(options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput.substr(kHead.size(), 14), "Using first\\\r\n");
  EXPECT_TRUE(SameBytes(dir_.Read("first/AREAFILE.KX"), Updated()));
  EXPECT_TRUE(SameBytes(dir_.Read("second/AREAFILE.KX"), suite_.records));
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

constexpr char kStrace[] = "/usr/bin/strace";

// The run under strace, with `straceArgs` before the program's own; the
// trace goes to the file "trace" of the test's directory.
class TracedRun : public IoEdges {
 protected:
  void SetUp() override {
    if (WindowsPrograms() || UnderWrapper()) {
      GTEST_SKIP() << "the calls of a program under a wrapper are the wrapper's";
    }
    if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  }

  RunResult Trace(std::vector<std::string> straceArgs,
                   const std::vector<std::string>& args) {
    RunOptions options;
    options.args = {"-f", "-qq", "-s", "4096", "-o", dir_.File("trace")};
    options.args.insert(options.args.end(), straceArgs.begin(), straceArgs.end());
    options.args.push_back(KX_DESC_PATH);
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.output = OutputKind::kCombined;
    // LeakSanitizer cannot work in a traced process, and says so with
    // exit code 1.
    options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    return Run(options, kStrace);
  }
};

// The records are flushed to the disk after the last write and before the
// count line is written; a run that writes nothing flushes nothing; a
// flush that fails is the write error, with the system's reason.
TEST_F(TracedRun, RecordsAreOnTheDiskBeforeTheCountLine) {
  const RunResult run = Trace({"-e", "trace=pwrite64,fdatasync,write"}, {});
  ASSERT_EQ(run.exitCode, 0) << run.standardOutput;
  const std::string trace = dir_.Read("trace");
  const std::size_t lastRecord = trace.rfind("pwrite64(");
  const std::size_t flush = trace.find("fdatasync(");
  const std::size_t count = trace.find("found and changed");
  ASSERT_NE(lastRecord, std::string::npos) << trace;
  ASSERT_NE(flush, std::string::npos) << trace;
  ASSERT_NE(count, std::string::npos) << trace;
  EXPECT_LT(lastRecord, flush) << trace;
  EXPECT_LT(flush, count) << trace;
  EXPECT_EQ(trace.find("fdatasync(", flush + 1), std::string::npos) << trace;

  const RunResult quiet = Trace({"-e", "trace=fdatasync"}, {"-c"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(dir_.Read("trace").find("fdatasync("), std::string::npos);

  dir_.Write("AREAFILE.KX", suite_.records);
  const RunResult failed =
      Trace({"-e", "trace=fdatasync", "-e", "inject=fdatasync:error=EIO"}, {});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.standardOutput.find("\r\nError writing AREAFILE.KX\r\n"
                                       "kx_desc: AREAFILE.KX: Input/output "
                                       "error\r\n"),
            std::string::npos)
      << failed.standardOutput;
  EXPECT_EQ(failed.standardOutput.find("found and changed"), std::string::npos);
}

// A record that the system fails to read (EIO, injected): named with the
// system's reason, left as it was, and the run goes on to its count line
// and ends with exit 1; kx_areas's table and export fail the same way.
TEST_F(TracedRun, AFailedRecordReadNamesItsReason) {
  const RunResult run = Trace(
      {"-P", "AREAFILE.KX", "-e", "trace=pread64", "-e",
       "inject=pread64:error=EIO:when=2"},
      {});
  EXPECT_EQ(run.exitCode, 1) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("\r\n! Cannot read the record of area GAMES "
                                    "at offset 724\r\nkx_desc: AREAFILE.KX: "
                                    "Input/output error\r\n"),
            std::string::npos)
      << run.standardOutput;
  EXPECT_NE(run.standardOutput.find("\xFE 1 FILEBONE areas found and changed"),
            std::string::npos)
      << run.standardOutput;
  EXPECT_EQ(DescriptionAt(dir_.Read("AREAFILE.KX"), kRecord), "old games");
  EXPECT_EQ(DescriptionAt(dir_.Read("AREAFILE.KX"), 0), "Disk and file tools");
}

// The backup's rename is put on the disk, by a flush of its folder, before
// the first record is written: after a power loss the backup is there
// whenever a record was changed.
TEST_F(TracedRun, TheBackupsFolderIsFlushedBeforeTheFirstRecordWrite) {
  ASSERT_EQ(::mkdir(dir_.File("bk").c_str(), 0755), 0);
  const RunResult made =
      Trace({"-e", "trace=rename,openat,fsync,pwrite64"}, {"--backup", "bk/b.kx"});
  ASSERT_EQ(made.exitCode, 0) << made.standardOutput;
  const std::string trace = dir_.Read("trace");
  const std::size_t rename = trace.find("rename(");
  ASSERT_NE(rename, std::string::npos) << trace;
  // The folder, opened after the rename, and its descriptor flushed.
  const std::size_t open =
      trace.find("\"bk\", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = ", rename);
  ASSERT_NE(open, std::string::npos) << trace;
  const std::size_t equals = trace.find("= ", open);
  const std::string fd = trace.substr(equals + 2, trace.find('\n', equals) - equals - 2);
  const std::size_t flush = trace.find("fsync(" + fd + ")", open);
  const std::size_t write = trace.find("pwrite64(");
  ASSERT_NE(flush, std::string::npos) << trace;
  ASSERT_NE(write, std::string::npos) << trace;
  EXPECT_LT(flush, write) << trace;
}

// A folder of --backups is put on the disk in two steps before the first
// record is written: the new folder's names, then, after its rename, those
// of DIR, so that a crash never leaves the half-made name where the run
// said the backup was. A flush of DIR that fails is a backup that could
// not be made: no record is written, and no folder of the name form stays.
TEST_F(TracedRun, TheBackupsFolderIsOnTheDiskBeforeTheFirstRecordWrite) {
  ASSERT_EQ(::mkdir(dir_.File("bk").c_str(), 0755), 0);
  const RunResult made = Trace({"-e", "trace=renameat2,openat,fsync,pwrite64"},
                               {"--backups", "bk"});
  ASSERT_EQ(made.exitCode, 0) << made.standardOutput;
  const std::string trace = dir_.Read("trace");
  const std::size_t rename = trace.find("renameat2(");
  ASSERT_NE(rename, std::string::npos) << trace;
  const std::size_t open =
      trace.find("\"bk\", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = ", rename);
  ASSERT_NE(open, std::string::npos) << trace;
  const std::size_t equals = trace.find("= ", open);
  const std::string fd =
      trace.substr(equals + 2, trace.find('\n', equals) - equals - 2);
  const std::size_t flush = trace.find("fsync(" + fd + ")", open);
  const std::size_t write = trace.find("pwrite64(");
  ASSERT_NE(flush, std::string::npos) << trace;
  ASSERT_NE(write, std::string::npos) << trace;
  EXPECT_LT(flush, write) << trace;
  // The new folder's own flush comes before its rename.
  const std::size_t building = trace.find(".new\", O_RDONLY|O_CLOEXEC|O_DIRECTORY");
  ASSERT_NE(building, std::string::npos) << trace;
  EXPECT_LT(building, rename) << trace;

  dir_.Write("AREAFILE.KX", suite_.records);
  const RunResult failed =
      Trace({"-P", dir_.File("bk"), "-e", "trace=fsync", "-e",
             "inject=fsync:error=EIO"},
            {"--backups", "bk"});
  EXPECT_EQ(failed.exitCode, 1) << failed.standardOutput;
  EXPECT_NE(failed.standardOutput.find("kx_desc: the backup bk could not be "
                                       "made: Input/output error; no record "
                                       "was written\r\n"),
            std::string::npos)
      << failed.standardOutput;
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records));
  EXPECT_EQ(NamesIn(dir_.File("bk")).size(), 1u);  // the first run's folder
}

// The backup is flushed to the disk before it is renamed into place; when
// its flush or its rename fails, the backup is named with the
// system's reason, no record is written, the old backup stays, and the new
// file beside it is gone.
TEST_F(TracedRun, ABackupFailsAtEachStepAlone) {
  dir_.Write("b.kx", "an older backup");
  const RunResult made = Trace({"-e", "trace=fsync,rename"}, {"--backup", "b.kx"});
  ASSERT_EQ(made.exitCode, 0) << made.standardOutput;
  const std::string trace = dir_.Read("trace");
  const std::size_t flush = trace.find("fsync(");
  const std::size_t rename = trace.find("rename(");
  ASSERT_NE(flush, std::string::npos) << trace;
  ASSERT_NE(rename, std::string::npos) << trace;
  EXPECT_LT(flush, rename) << trace;
  EXPECT_TRUE(SameBytes(dir_.Read("b.kx"), suite_.records));

  // (Its write failing is the in-memory platform's case: a write() of the
  // sanitizers' own would take an error injected here.)
  const struct {
    const char* step;
    std::vector<std::string> inject;
    const char* reason;
  } cases[] = {
      {"its flush", {"-e", "trace=fsync", "-e", "inject=fsync:error=EIO"},
       "Input/output error"},
      {"its rename", {"-e", "trace=rename", "-e", "inject=rename:error=EXDEV"},
       "Invalid cross-device link"},
  };
  for (const auto& c : cases) {
    dir_.Write("AREAFILE.KX", suite_.records);
    dir_.Write("b.kx", "an older backup");
    const RunResult failed = Trace(c.inject, {"--backup", "b.kx"});
    EXPECT_EQ(failed.exitCode, 1) << c.step;
    EXPECT_NE(failed.standardOutput.find(
                  std::string("kx_desc: the backup b.kx could not be made: ") +
                  c.reason + "; no record was written\r\n"),
              std::string::npos)
        << c.step << ": " << failed.standardOutput;
    EXPECT_EQ(failed.standardOutput.find("found and changed"), std::string::npos);
    EXPECT_EQ(dir_.Read("b.kx"), "an older backup") << c.step;
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records)) << c.step;
    DIR* listing = ::opendir(dir_.path().c_str());
    ASSERT_NE(listing, nullptr);
    while (const dirent* entry = ::readdir(listing)) {
      EXPECT_EQ(std::string(entry->d_name).rfind(".b.kx.", 0), std::string::npos)
          << c.step << ": " << entry->d_name << " was left";
    }
    (void)::closedir(listing);
  }
}

// A backup that the system will not give the records' permissions is made
// all the same, for its owner alone, and the run says so and why.
TEST_F(TracedRun, ABackupWithoutTheRecordsPermissionsIsNamed) {
  ASSERT_EQ(::chmod(dir_.File("AREAFILE.KX").c_str(), 0644), 0);
  const RunResult run = Trace(
      {"-e", "trace=fchmod", "-e", "inject=fchmod:error=EPERM"},
      {"--backup", "b.kx"});
  EXPECT_EQ(run.exitCode, 0) << run.standardOutput;
  EXPECT_NE(run.standardOutput.find(
                "kx_desc: the backup b.kx could not be given the permissions "
                "of AREAFILE.KX: "
                "Operation not permitted; only its owner may read it\r\n"),
            std::string::npos)
      << run.standardOutput;
  EXPECT_TRUE(SameBytes(dir_.Read("b.kx"), suite_.records));
  struct stat info;
  ASSERT_EQ(::stat(dir_.File("b.kx").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // In a folder of --backups, each file is named where it stands once the
  // folder has its name, never under the name it was built under.
  dir_.Write("AREAFILE.KX", suite_.records);
  const RunResult folder = Trace(
      {"-e", "trace=fchmod", "-e", "inject=fchmod:error=EPERM"},
      {"--backups", "bk"});
  EXPECT_EQ(folder.exitCode, 0) << folder.standardOutput;
  const std::vector<std::string> made = NamesIn(dir_.File("bk"));
  ASSERT_EQ(made.size(), 1u);
  for (const char* file : {"AREAFILE.KXX", "AREAFILE.KX"}) {
    EXPECT_NE(folder.standardOutput.find(
                  "kx_desc: the backup bk/" + made[0] + "/" + file +
                  " could not be given the permissions of AREAFILE.KX: "
                  "Operation not permitted; only its owner may read it\r\n"),
              std::string::npos)
        << folder.standardOutput;
  }
  EXPECT_EQ(folder.standardOutput.find(".new"), std::string::npos)
      << folder.standardOutput;
}

// With -v, a line is written once its record is; a record that cannot be
// written has no line, and the error names its entry.
TEST_F(TracedRun, AVerboseLineFollowsItsWrite) {
  const RunResult run = Trace(
      {"-e", "trace=pwrite64", "-e", "inject=pwrite64:error=EIO:when=2"}, {"-v"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.standardOutput.find(
                "TOOLS: \"old tools\" -> \"Disk and file tools\"\r\n"),
            std::string::npos)
      << run.standardOutput;
  EXPECT_EQ(run.standardOutput.find("GAMES: "), std::string::npos)
      << run.standardOutput;
  EXPECT_NE(run.standardOutput.find(
                "\r\nError writing AREAFILE.KX\r\n"
                "kx_desc: AREAFILE.KX: Input/output error\r\n"
                "kx_desc: entry 2 (GAMES): its record at offset 724 could not "
                "be written; 1 area was rewritten before it\r\n"),
            std::string::npos)
      << run.standardOutput;
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"),
                        WithDescription(suite_.records, 0, "Disk and file tools")));
}

}  // namespace
}  // namespace kx::test
