// The net under the operator, end to end: backups that are never lost and
// never harm the suite, the way back from a backup through an exported
// list, a bounded wait for another run, and the Windows switches.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "run_program.h"
#include "traced_run.h"

namespace kx::test {
namespace {

const std::string kList =
    "AREA TOOLS 1 X Disk and file tools\r\n"
    "AREA games 1 X Games for everyone\r\n";

class SafetyNet : public ::testing::Test {
 protected:
  SafetyNet() {
    suite_ = BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}});
    EXPECT_EQ(::mkdir(dir_.File("suite").c_str(), 0755), 0);
    Place(suite_, dir_, "suite/");
    dir_.Write("FILEBONE.NA", kList);
  }

  RunResult Run(const char* program, std::vector<std::string> args) {
    RunOptions options;
    options.args = std::move(args);
    options.environment = {"KESTRIX=" + dir_.File("suite")};
    options.directory = dir_.path();
    return RunEitherProgram(program, options);
  }

  // kx_areas --export with `args`: its list ends its lines in CR LF on
  // every system, its messages as the system's text does.
  RunResult Export(std::vector<std::string> args) {
    RunOptions options;
    options.args = std::move(args);
    options.args.push_back("--export");
    options.environment = {"KESTRIX=" + dir_.File("suite")};
    options.directory = dir_.path();
    RunResult result = RunProgram(KX_AREAS_PATH, options);
    if (WindowsPrograms()) result.standardError = FromCrLfLines(result.standardError);
    return result;
  }

  std::string Updated() const {
    return UpdatedRecords(suite_.records, "Disk and file tools",
                          "Games for everyone");
  }

  // The names in the directory `name` of the test's directory, sorted.
  std::vector<std::string> Names(const std::string& name) const {
    return NamesIn(dir_.File(name));
  }

  TempDir dir_;
  Suite suite_;
};

// A nightly job with -c and --backup on a suite already in line: the
// backup from before the last real change is kept, night after night.
TEST_F(SafetyNet, AQuietNightKeepsTheLastBackup) {
  ASSERT_EQ(::mkdir(dir_.File("backup").c_str(), 0755), 0);
  const std::vector<std::string> job = {"-c", "--backup", "backup/AREAFILE.KX"};
  ASSERT_EQ(Run(KX_DESC_PATH, job).exitCode, 0);
  EXPECT_TRUE(SameBytes(dir_.Read("backup/AREAFILE.KX"), suite_.records));
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), Updated()));
  for (int night = 0; night < 2; ++night) {
    const RunResult quiet = Run(KX_DESC_PATH, job);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.standardError,
              "kx_desc: no record was written, so the backup "
              "backup/AREAFILE.KX was left as it was\r\n");
    EXPECT_TRUE(SameBytes(dir_.Read("backup/AREAFILE.KX"), suite_.records));
  }
  EXPECT_EQ(Names("backup"), std::vector<std::string>{"AREAFILE.KX"});
}

// A backup named as one of the run's own files, in another case or through
// another path, is refused before anything is written.
TEST_F(SafetyNet, ABackupOverTheSuiteOrTheListIsRefused) {
  std::vector<std::pair<std::string, std::string>> cases = {
      {"suite/areafile.kx", "the suite's AREAFILE.KX"},
      {"SUITE/AreaFile.KXX", "the suite's AREAFILE.KXX"},
      {"filebone.na", "the list"},
      {"./suite/../suite/AREAFILE.KX", "the suite's AREAFILE.KX"},
  };
  if (!WindowsPrograms()) {
    ASSERT_EQ(::symlink("suite/AREAFILE.KX", dir_.File("link.kx").c_str()), 0);
    ASSERT_EQ(::link(dir_.File("suite/AREAFILE.KXX").c_str(),
                     dir_.File("hard.kxx").c_str()),
              0);
    cases.push_back({"link.kx", "the suite's AREAFILE.KX"});
    cases.push_back({"hard.kxx", "the suite's AREAFILE.KXX"});
    // A name in use by anything but a regular file would be replaced by
    // the backup's rename: a FIFO, a folder, a link elsewhere (a device is
    // shown by a node of the test's own, in bad_night_test.cc).
    dir_.Write("old.kx", "an older backup");
    ASSERT_EQ(::symlink("old.kx", dir_.File("other.kx").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir_.File("fifo.kx").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir_.File("folder.kx").c_str(), 0755), 0);
    cases.push_back({"fifo.kx", "a device, a FIFO or a socket"});
    cases.push_back({"folder.kx", "a folder"});
    cases.push_back({"other.kx", "a symbolic link"});
  }
  for (const auto& [name, what] : cases) {
    const RunResult run = Run(KX_DESC_PATH, {"--backup", name, "FILEBONE.NA"});
    EXPECT_EQ(run.exitCode, 1) << name;
    EXPECT_EQ(run.standardError, "kx_desc: " + name +
                                     " cannot be the backup: it is " + what +
                                     "; nothing was written\r\n");
    EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), suite_.records)) << name;
    EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KXX"), suite_.index)) << name;
    EXPECT_EQ(dir_.Read("FILEBONE.NA"), kList) << name;
  }
  EXPECT_EQ(Names("suite").size(), 2u);
  if (!WindowsPrograms()) {
    EXPECT_EQ(dir_.Read("old.kx"), "an older backup");
    struct stat link;
    ASSERT_EQ(::lstat(dir_.File("other.kx").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
  }
}

// A backup that could not be made where it is to go is refused after the
// opens and before any record is read, on a quiet night as on any other,
// by a dry run too: a missing folder, a folder that is no folder, and one
// that grants writing to no one, which binds root as well as another user.
TEST_F(SafetyNet, ABackupTargetIsCheckedBeforeAnythingIsRead) {
  ASSERT_EQ(::mkdir(dir_.File("closed").c_str(), 0555), 0);
  dir_.Write("plain", "a file");
  const std::string missing =
      WindowsPrograms() ? "File not found" : "No such file or directory";
  struct Case {
    std::vector<std::string> args;
    std::string target;
    std::string reason;
  };
  std::vector<Case> cases = {
      {{"--backup", "nowhere/AREAFILE.KX"}, "nowhere/AREAFILE.KX", missing},
      {{"--backups", "nowhere/bk"}, "nowhere/bk", missing},
  };
  if (!WindowsPrograms()) {
    cases.push_back({{"--backup", "plain/AREAFILE.KX"}, "plain/AREAFILE.KX",
                     "Not a directory"});
    cases.push_back({{"--backup", "closed/AREAFILE.KX"}, "closed/AREAFILE.KX",
                     "Permission denied"});
    cases.push_back({{"--backups", "closed"}, "closed", "Permission denied"});
    cases.push_back({{"--backups", "closed/bk"}, "closed/bk", "Permission denied"});
  }
  // The quiet night: the list is already in the suite.
  const std::string inLine = UpdatedRecords(suite_.records, "Disk and file tools",
                                            "Games for everyone");
  dir_.Write("suite/AREAFILE.KX", inLine);
  for (const Case& c : cases) {
    for (const bool dry : {false, true}) {
      std::vector<std::string> args = c.args;
      args.push_back(dry ? "-n" : "-c");
      const RunResult run = Run(KX_DESC_PATH, args);
      EXPECT_EQ(run.exitCode, 1) << c.target << (dry ? ", -n" : "");
      EXPECT_EQ(run.standardError, "kx_desc: the backup " + c.target +
                                       " cannot be made: " + c.reason +
                                       "; nothing was written\r\n")
          << c.target << (dry ? ", -n" : "");
      EXPECT_EQ(run.standardOutput.find("Reading"), std::string::npos) << c.target;
      EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), inLine)) << c.target;
    }
  }
  EXPECT_TRUE(NamesIn(dir_.File("closed")).empty());
  // Another user meets the same refusal for want of permission.
  if (!WindowsPrograms() && ::geteuid() == 0) {
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir_.File("closed").c_str(), 0755), 0);
    for (const char* name : {"suite/AREAFILE.KXX", "suite/AREAFILE.KX"}) {
      ASSERT_EQ(::chmod(dir_.File(name).c_str(), 0666), 0);
    }
    ASSERT_EQ(::chmod(dir_.File("FILEBONE.NA").c_str(), 0644), 0);
    RunOptions options;
    options.args = {"-c", "--backup", "closed/AREAFILE.KX"};
    options.environment = {"KESTRIX=" + dir_.File("suite")};
    options.directory = dir_.path();
    options.runAs = 65534;
    const RunResult other = RunProgram(KX_DESC_PATH, options);
    if (other.exitCode == 120 || other.exitCode == 121) {
      GTEST_SKIP() << "that user cannot reach the temporary directory here";
    }
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_EQ(other.standardError,
              "kx_desc: the backup closed/AREAFILE.KX cannot be made: "
              "Permission denied; nothing was written\r\n");
  }
  // A quiet night with a backup that does not exist yet says so as it is.
  const RunResult quiet = Run(KX_DESC_PATH, {"-c", "--backup", "new.kx"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.standardError,
            "kx_desc: no record was written, so the backup new.kx was not "
            "made\r\n");
}

// The backup has the mode of AREAFILE.KX, and as root its owner and group.
TEST_F(SafetyNet, TheBackupHasTheModeAndOwnerOfTheRecords) {
  if (WindowsPrograms()) GTEST_SKIP() << "a Windows file has no mode";
  const std::string records = dir_.File("suite/AREAFILE.KX");
  ASSERT_EQ(::chmod(records.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(records.c_str(), 1234, 5678), 0);
  }
  dir_.Write("b.kx", "an older backup");
  ASSERT_EQ(::chmod(dir_.File("b.kx").c_str(), 0600), 0);
  ASSERT_EQ(Run(KX_DESC_PATH, {"--backup", "b.kx"}).exitCode, 0);
  struct stat info;
  ASSERT_EQ(::stat(dir_.File("b.kx").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
  }
  EXPECT_TRUE(SameBytes(dir_.Read("b.kx"), suite_.records));
}

// An interrupt while the backup is written (at its first write, its flush
// and its rename), which comes under the run's lock, lets the backup be finished:
// no temporary file is left, the backup holds the records as they were,
// and no record is written; the program ends as the signal asks.
TEST_F(SafetyNet, AnInterruptedBackupLeavesNoTemporaryFile) {
  if (WindowsPrograms()) {
    GTEST_SKIP() << "the Windows program's calls cannot be traced under wine";
  }
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const BackupStep& c : BackupSteps()) {
      dir_.Write("AREAFILE.KXX", suite_.index);
      dir_.Write("AREAFILE.KX", suite_.records);
      dir_.Write("b.kx", "an older backup");
      const TracedEnd end =
          SignalAt(KX_DESC_PATH, dir_.path(), {"--backup", "b.kx"}, c.filter, 1,
                   signal);
      EXPECT_EQ(end.seen, 1) << c.name;
      EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == signal)
          << c.name << ", signal " << signal << ", status " << end.status;
      EXPECT_TRUE(SameBytes(dir_.Read("b.kx"), suite_.records)) << c.name;
      EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite_.records)) << c.name;
      for (const std::string& name : Names("")) {
        EXPECT_EQ(name.find("b.kx."), std::string::npos)
            << c.name << ": " << name << " was left";
      }
    }
  }
}

// Last night's run undone: the backup exported as a list, previewed with
// the suite's index, and run with -c; then a description edited as text.
TEST_F(SafetyNet, ABackupExportedIsTheWayBack) {
  ASSERT_EQ(Run(KX_DESC_PATH, {"--backup", "b.kx"}).exitCode, 0);
  ASSERT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), Updated()));

  const RunResult exported = Export({"--records", "b.kx"});
  EXPECT_EQ(exported.exitCode, 0) << exported.standardError;
  EXPECT_EQ(exported.standardError, "");
  const std::size_t first = exported.standardOutput.find("\r\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(exported.standardOutput.substr(first + 2),
            "AREA TOOLS 0 - old tools\r\nAREA GAMES 0 - old games\r\n");
  EXPECT_NE(exported.standardOutput.find(", records from b.kx, exported by "
                                         "kx_areas "),
            std::string::npos)
      << exported.standardOutput;
  dir_.Write("undo.na", exported.standardOutput);

  const RunResult preview = Run(KX_AREAS_PATH, {"--check", "undo.na"});
  EXPECT_EQ(preview.exitCode, 0) << preview.standardError;
  EXPECT_NE(preview.standardOutput.find("Disk and file tools -> old tools"),
            std::string::npos)
      << preview.standardOutput;
  const RunResult undo = Run(KX_DESC_PATH, {"-c", "undo.na"});
  EXPECT_EQ(undo.exitCode, 0);
  // Each description is back, length byte and characters; what the field
  // holds after a shorter one is not part of it, and stays as it was.
  const std::string undone = WithDescription(
      WithDescription(Updated(), 0, "old tools"), kRecord, "old games");
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), undone));
  EXPECT_EQ(DescriptionAt(dir_.Read("suite/AREAFILE.KX"), 0), "old tools");

  // Edited as text: one description changed, the rest as it was.
  const RunResult now = Export({});
  std::string text = now.standardOutput;
  const std::size_t at = text.find("old games");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 9, "Games, edited");
  dir_.Write("edited.na", text);
  EXPECT_EQ(Run(KX_DESC_PATH, {"-c", "edited.na"}).exitCode, 0);
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"),
                        WithDescription(undone, kRecord, "Games, edited")));
}

// An area that a list cannot give back is a comment, named on standard
// error with the reason; --records names a file that is missing.
TEST_F(SafetyNet, TheExportSaysWhatItCannotGiveBack) {
  suite_ = BuildSuite({{"TOOLS", "one"},
                       {"A_TAG_OF_SIXTEEN", "with a tilde~"},
                       {"tools", "Same tag"},
                       {"BELL", "ring the bell \x07 now"}});
  dir_.Write("suite/AREAFILE.KXX", suite_.index);
  dir_.Write("suite/AREAFILE.KX", suite_.records);
  const RunResult exported = Export({});
  EXPECT_EQ(exported.exitCode, 0);
  const std::size_t first = exported.standardOutput.find("\r\n");
  EXPECT_EQ(exported.standardOutput.substr(first + 2),
            "%AREA TOOLS 0 - one\r\n"
            "%AREA A_TAG_OF_SIXTEEN 0 - with a tilde~\r\n"
            "AREA tools 0 - Same tag\r\n"
            "%AREA BELL 0 - ring the bell ? now\r\n");
  EXPECT_EQ(exported.standardError,
            "kx_areas: entry 1 (TOOLS) is exported as a comment: its "
            "description has fewer than two words\n"
            "kx_areas: entry 2 (A_TAG_OF_SIXTEEN) is exported as a comment: it "
            "holds characters that the list reader turns into spaces\n"
            "kx_areas: entry 4 (BELL) is exported as a comment: it holds "
            "characters that the list reader turns into spaces\n"
            // A run of the export gives TOOLS the line of "tools".
            "kx_areas: entry 1 (TOOLS) would be rewritten by a run of the "
            "export: another entry of its tag has the line\n");
  const RunResult missing = Run(KX_AREAS_PATH, {"--records", "gone.kx"});
  EXPECT_EQ(missing.exitCode, 255);
  EXPECT_EQ(missing.standardError.rfind("Cannot open gone.kx\n", 0), 0u)
      << missing.standardError;
}

// Another run holds the suite, reading a list that does not come: --wait 0
// gives up at once, --wait 1 after a second, each saying that nothing was
// written; the run that holds the suite then finishes.
TEST_F(SafetyNet, WaitGivesUpOnASuiteHeldByAnotherRun) {
  dir_.Write("EMPTY.NA", "");
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  RunResult holder;
  std::thread holding([&] {
    RunOptions options;
    options.args = {"-"};
    options.environment = {"KESTRIX=" + dir_.File("suite")};
    options.directory = dir_.path();
    options.standardInputDescriptor = ends[0];
    holder = RunProgram(KX_DESC_PATH, options);
  });
  // A run that finds the suite free changes nothing with an empty list.
  const std::string kestrix = dir_.File("suite");
  const std::string gaveUp = "kx_desc: another run still holds " + kestrix +
                             "\\AREAFILE.KX after 0 seconds; nothing was "
                             "written\r\n";
  RunResult probe;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    probe = Run(KX_DESC_PATH, {"--wait", "0", "-c", "EMPTY.NA"});
  } while (probe.standardError != gaveUp &&
           std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(probe.standardError, gaveUp);
  EXPECT_EQ(probe.exitCode, 1);

  const RunResult second = Run(KX_DESC_PATH, {"--wait", "1", "FILEBONE.NA"});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_EQ(second.standardError,
            "Waiting for another run to finish with " + kestrix +
                "\\AREAFILE.KX\r\nkx_desc: another run still holds " + kestrix +
                "\\AREAFILE.KX after 1 seconds; nothing was written\r\n");
  EXPECT_EQ(second.standardOutput.find("Updating"), std::string::npos);
  EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), suite_.records));

  (void)::close(ends[1]);
  holding.join();
  (void)::close(ends[0]);
  EXPECT_EQ(holder.exitCode, 0) << holder.standardError;
}

// On Windows every option has a slash form, and a slash word that is no
// option is refused; on Linux a slash word is a list like any other.
TEST_F(SafetyNet, SlashOptionsOnWindowsOnly) {
  const RunResult dry = Run(KX_DESC_PATH, {"FILEBONE.NA", "/n"});
  if (WindowsPrograms()) {
    EXPECT_EQ(dry.exitCode, 0) << dry.standardError;
    EXPECT_EQ(dry.standardError, "");
    EXPECT_NE(dry.standardOutput.find("2 FILEBONE areas would be rewritten"),
              std::string::npos);
    EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), suite_.records));
    const RunResult unknown = Run(KX_DESC_PATH, {"FILEBONE.NA", "/x"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.standardError.rfind("kx_desc: unknown option '/x'\r\n", 0),
              0u)
        << unknown.standardError;
    const RunResult help = Run(KX_DESC_PATH, {"/?"});
    EXPECT_NE(help.standardOutput.find("/v and /V are two options"),
              std::string::npos);
    EXPECT_EQ(Run(KX_AREAS_PATH, {"/CHECK", "/q", "FILEBONE.NA"}).exitCode, 0);
  } else {
    EXPECT_EQ(dry.exitCode, 0);
    EXPECT_EQ(dry.standardError,
              "kx_desc: only the first list is read; /n is ignored\r\n");
    EXPECT_TRUE(SameBytes(dir_.Read("suite/AREAFILE.KX"), Updated()));
  }
  EXPECT_TRUE(SameBytes(dir_.Read("FILEBONE.NA"), kList));
}

}  // namespace
}  // namespace kx::test
