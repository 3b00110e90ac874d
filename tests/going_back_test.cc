// Going back, end to end: a restore from a backup file or a backup folder
// that puts every description field back byte for byte, dated backup
// folders that are kept and pruned, a diff against a backup, and a run
// stopped by a signal that leaves the record of what it did.
#include <signal.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "example_suite.h"
#include "fixture.h"
#include "run_program.h"
#include "traced_run.h"

namespace kx::test {
namespace {

// The byte offset of the description field in a record, and its size.
constexpr int kField = 24;
constexpr int kFieldSize = 51;

std::string ReadExample(const std::string& name) {
  std::ifstream in(std::string(KX_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The record offsets of an index, in its order.
std::vector<std::int32_t> Offsets(const std::string& index) {
  std::vector<std::int32_t> offsets;
  for (std::size_t at = 0; at + 26 <= index.size(); at += 26) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
      value = value << 8 | static_cast<unsigned char>(index[at + 21 + i]);
    }
    offsets.push_back(static_cast<std::int32_t>(value));
  }
  return offsets;
}

// `now` with the description field of each record at `offsets` taken from
// `backup`, and every other byte as `now` holds it.
std::string FieldsFrom(std::string now, const std::string& backup,
                       const std::vector<std::int32_t>& offsets) {
  for (const std::int32_t offset : offsets) {
    now.replace(offset + kField, kFieldSize, backup, offset + kField, kFieldSize);
  }
  return now;
}

// What another program of the suite does to every record meanwhile: bytes
// outside the description field change.
std::string ChangedOutsideTheFields(std::string records,
                                    const std::vector<std::int32_t>& offsets) {
  for (const std::int32_t offset : offsets) {
    records[offset + 3] = 'X';
    records[offset + kField + kFieldSize] = 'Y';
    records[offset + kRecord - 1] = 'Z';
  }
  return records;
}

class GoingBack : public ::testing::Test {
 protected:
  GoingBack() { EXPECT_EQ(::mkdir(dir_.File("suite").c_str(), 0755), 0); }

  void PlaceSuite(const Suite& suite) {
    suite_ = suite;
    Place(suite_, dir_, "suite/");
  }

  RunResult Run(const char* program, std::vector<std::string> args) {
    RunOptions options;
    options.args = std::move(args);
    options.environment = {"KESTRIX=" + dir_.File("suite")};
    options.directory = dir_.path();
    return RunEitherProgram(program, options);
  }

  std::string Records() const { return dir_.Read("suite/AREAFILE.KX"); }

  // The one folder that --backups made in `name` since `before`.
  std::string NewFolder(const std::string& name,
                        const std::vector<std::string>& before = {}) const {
    std::vector<std::string> made;
    for (const std::string& folder : NamesIn(dir_.File(name))) {
      bool old = false;
      for (const std::string& was : before) old = old || was == folder;
      if (!old) made.push_back(name + "/" + folder);
    }
    EXPECT_EQ(made.size(), 1u);
    return made.empty() ? "" : made[0];
  }

  TempDir dir_;
  Suite suite_;
};

// The example suite, whose descriptions are one word each, after a run:
// a restore from its backup, as a file and as a folder, gives every field
// back byte for byte, keeps what another program changed meanwhile, and a
// dry run before it and a second restore after it write nothing.
TEST_F(GoingBack, ARestorePutsEveryFieldOfTheExampleBack) {
  for (const bool folder : {false, true}) {
    const std::string kind = folder ? "a folder" : "a file";
    PlaceSuite(ExampleSuite());
    dir_.Write("FILEBONE.NA", ReadExample("FILEBONE.NA"));
    const std::vector<std::int32_t> offsets = Offsets(suite_.index);
    const std::vector<std::string> before = NamesIn(dir_.File("bk"));
    ASSERT_EQ(Run(KX_DESC_PATH, folder ? std::vector<std::string>{"--backups", "bk"}
                                       : std::vector<std::string>{"--backup", "b.kx"})
                  .exitCode,
              0);
    const std::string backup = folder ? NewFolder("bk", before) : "b.kx";
    const std::string changed = ChangedOutsideTheFields(Records(), offsets);
    dir_.Write("suite/AREAFILE.KX", changed);
    const std::string expected = FieldsFrom(changed, suite_.records, offsets);

    const RunResult dry = Run(KX_DESC_PATH, {"-n", "--restore", backup});
    EXPECT_EQ(dry.exitCode, 0) << kind << dry.standardError;
    EXPECT_NE(dry.standardOutput.find("GAMES: \"Games and puzzles for every "
                                      "taste\" -> \"Games\"\r\n"),
              std::string::npos)
        << kind << dry.standardOutput;
    EXPECT_NE(dry.standardOutput.find("9 FILEBONE areas would be rewritten, 9 "
                                      "with a new description; nothing was "
                                      "written"),
              std::string::npos)
        << kind;
    EXPECT_TRUE(SameBytes(Records(), changed)) << kind;

    const RunResult restored = Run(KX_DESC_PATH, {"--restore", backup});
    EXPECT_EQ(restored.exitCode, 0) << kind << restored.standardError;
    EXPECT_NE(restored.standardOutput.find("\xFE Reading " + backup + " file\r\n"),
              std::string::npos)
        << kind << restored.standardOutput;
    EXPECT_NE(restored.standardOutput.find("\xFE 9 FILEBONE areas found and changed"),
              std::string::npos)
        << kind;
    EXPECT_EQ(restored.standardError, "") << kind;
    EXPECT_TRUE(SameBytes(Records(), expected)) << kind;
    EXPECT_EQ(dir_.Read("suite/AREAFILE.KXX"), suite_.index) << kind;

    const RunResult again = Run(KX_DESC_PATH, {"-v", "--restore", backup});
    EXPECT_EQ(again.exitCode, 0) << kind;
    EXPECT_NE(again.standardOutput.find("\xFE Updating area descriptions\r\n\r\n"
                                        "\xFE 0 FILEBONE areas found and changed"),
              std::string::npos)
        << kind << again.standardOutput;
    EXPECT_TRUE(SameBytes(Records(), expected)) << kind;
  }
}

// A backup that cannot be found is the run's own failure to open its list:
// exit 255, the name as given, and the system's reason; nothing is written.
TEST_F(GoingBack, AMissingBackupIsNamed) {
  PlaceSuite(BuildSuite({{"TOOLS", "old tools"}}));
  const RunResult restore = Run(KX_DESC_PATH, {"--restore", "gone.kx"});
  EXPECT_EQ(restore.exitCode, 255);
  EXPECT_NE(restore.standardOutput.find("Cannot find gone.kx file\r\n"),
            std::string::npos);
  EXPECT_NE(restore.standardError.find(SystemReason("No such file or directory")),
            std::string::npos)
      << restore.standardError;
  EXPECT_TRUE(SameBytes(Records(), suite_.records));
  // A folder without its index is as missing.
  ASSERT_EQ(::mkdir(dir_.File("empty").c_str(), 0755), 0);
  EXPECT_EQ(Run(KX_DESC_PATH, {"--restore", "empty"}).exitCode, 255);
  const RunResult diff = Run(KX_AREAS_PATH, {"--diff", "gone.kx"});
  EXPECT_EQ(diff.exitCode, 255);
  EXPECT_NE(diff.standardError.find("Cannot find gone.kx file\n"),
            std::string::npos)
      << diff.standardError;
}

// A folder's own index pairs its records by tag: after the suite's other
// programs swapped two records and added an area, each area gets its own
// description back, and the new one is named and left as it is.
TEST_F(GoingBack, AFolderFollowsRecordsThatMoved) {
  PlaceSuite(BuildSuite({{"TOOLS", "old tools"},
                         {"GAMES", "old games"},
                         {"NEWS", "old news"}}));
  dir_.Write("FILEBONE.NA",
             "AREA TOOLS 1 X Disk and file tools\r\n"
             "AREA games 1 X Games for everyone\r\n"
             "AREA NEWS 1 X News of the day\r\n");
  ASSERT_EQ(Run(KX_DESC_PATH, {"--backups", "bk"}).exitCode, 0);
  const std::string backup = NewFolder("bk");
  const std::string rewritten = Records();
  // TOOLS and GAMES swap places, and FILES comes after NEWS.
  std::string moved = rewritten.substr(kRecord, kRecord) +
                      rewritten.substr(0, kRecord) +
                      rewritten.substr(2 * kRecord, kRecord) +
                      BuildSuite({{"FILES", "new area"}}).records;
  dir_.Write("suite/AREAFILE.KX", moved);
  dir_.Write("suite/AREAFILE.KXX",
             IndexEntryBytes("TOOLS", kRecord) + IndexEntryBytes("games", 0) +
                 IndexEntryBytes("NEWS", 2 * kRecord) +
                 IndexEntryBytes("FILES", 3 * kRecord));

  const RunResult restored = Run(KX_DESC_PATH, {"-v", "--restore", backup});
  EXPECT_EQ(restored.exitCode, 0) << restored.standardError;
  EXPECT_EQ(restored.standardError,
            "kx_desc: entry 4 (FILES) is not in the backup " + backup +
                "; its description is left as it is\r\n");
  const std::string records = Records();
  EXPECT_EQ(DescriptionAt(records, kRecord), "old tools");
  EXPECT_EQ(DescriptionAt(records, 0), "old games");
  EXPECT_EQ(DescriptionAt(records, 2 * kRecord), "old news");
  EXPECT_EQ(DescriptionAt(records, 3 * kRecord), "new area");
  EXPECT_NE(restored.standardOutput.find(
                "TOOLS: \"Disk and file tools\" -> \"old tools\"\r\n"),
            std::string::npos)
      << restored.standardOutput;
}

// kx_areas --diff names what differs from a backup (exit 1), nothing after
// a restore (exit 0), and marks a field that differs only after its text.
TEST_F(GoingBack, ADiffNamesWhatDiffersFromABackup) {
  PlaceSuite(BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}}));
  dir_.Write("FILEBONE.NA", "AREA TOOLS 1 X Disk and file tools\r\n");
  ASSERT_EQ(Run(KX_DESC_PATH, {"--backup", "b.kx"}).exitCode, 0);

  const RunResult differs = Run(KX_AREAS_PATH, {"--diff", "b.kx"});
  EXPECT_EQ(differs.exitCode, 1) << differs.standardError;
  EXPECT_EQ(differs.standardOutput,
            "Entry  Tag                   Differs     Now -> Backup\n"
            "    1  TOOLS                 text        Disk and file tools -> "
            "old tools\n"
            "\n"
            "1 of 2 areas differ from the backup b.kx; 0 not in it\n");
  const RunResult tsv = Run(KX_AREAS_PATH, {"-t", "--diff", "b.kx"});
  EXPECT_EQ(tsv.exitCode, 1);
  EXPECT_EQ(tsv.standardOutput,
            "entry\ttag\tdiffers\tnow\tbackup\n"
            "1\tTOOLS\ttext\tDisk and file tools\told tools\n");

  ASSERT_EQ(Run(KX_DESC_PATH, {"--restore", "b.kx"}).exitCode, 0);
  const RunResult same = Run(KX_AREAS_PATH, {"--diff", "b.kx"});
  EXPECT_EQ(same.exitCode, 0) << same.standardOutput;
  EXPECT_NE(same.standardOutput.find("0 of 2 areas differ"), std::string::npos);

  // Only the bytes behind the text: the same text, another tail.
  std::string tail = Records();
  tail[kRecord + kField + 40] = '!';
  dir_.Write("suite/AREAFILE.KX", tail);
  const RunResult after = Run(KX_AREAS_PATH, {"--diff", "b.kx"});
  EXPECT_EQ(after.exitCode, 1);
  EXPECT_NE(after.standardOutput.find(
                "    2  GAMES                 after text  old games -> old "
                "games\n"),
            std::string::npos)
      << after.standardOutput;
  // A restore puts the whole field back, the bytes after the text too.
  ASSERT_EQ(Run(KX_DESC_PATH, {"--restore", "b.kx"}).exitCode, 0);
  EXPECT_TRUE(SameBytes(Records(), dir_.Read("b.kx")));
  EXPECT_EQ(Run(KX_AREAS_PATH, {"--diff", "b.kx"}).exitCode, 0);
}

// Four writing nights and a quiet one under --keep 3: the newest three
// folders, each holding the index and the records as its night found them;
// an old folder that holds more than a backup is left and named, and a
// link of the name form is never followed.
TEST_F(GoingBack, BackupFoldersAreKeptNewestFirst) {
  PlaceSuite(BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}}));
  ASSERT_EQ(::mkdir(dir_.File("bk").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir_.File("bk/20000101-000000Z").c_str(), 0755), 0);
  dir_.Write("bk/20000101-000000Z/notes.txt", "mine");
  ASSERT_EQ(::mkdir(dir_.File("elsewhere").c_str(), 0755), 0);
  dir_.Write("elsewhere/AREAFILE.KX", "kept");
  const bool links = !WindowsPrograms();
  if (links) {
    ASSERT_EQ(::symlink(dir_.File("elsewhere").c_str(),
                        dir_.File("bk/20000101-000001Z").c_str()),
              0);
  }
  std::vector<std::string> found;  // the records each night found
  std::vector<std::string> folders;
  for (int night = 1; night <= 4; ++night) {
    dir_.Write("FILEBONE.NA", "AREA TOOLS 1 X Tools of night " +
                                  std::to_string(night) + "\r\n");
    found.push_back(Records());
    const std::vector<std::string> before = NamesIn(dir_.File("bk"));
    const RunResult run =
        Run(KX_DESC_PATH, {"-c", "--backups", "bk", "--keep", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    folders.push_back(NewFolder("bk", before));
    EXPECT_NE(run.standardError.find(
                  "kx_desc: the index and the records as they were before "
                  "this run are in bk" + std::string(WindowsPrograms() ? "\\" : "/") +
                  folders.back().substr(3) + "\r\n"),
              std::string::npos)
        << run.standardError;
  }
  const RunResult quiet =
      Run(KX_DESC_PATH, {"-c", "--backups", "bk", "--keep", "3"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_NE(quiet.standardError.find(
                "kx_desc: no record was written, so no backup was made in bk\r\n"),
            std::string::npos)
      << quiet.standardError;
  EXPECT_NE(quiet.standardError.find(
                "kx_desc: " + std::string(WindowsPrograms() ? "bk\\" : "bk/") +
                "20000101-000000Z holds more than a backup; --keep left it "
                "as it is\r\n"),
            std::string::npos)
      << quiet.standardError;

  std::vector<std::string> expected = {"20000101-000000Z"};
  if (links) expected.push_back("20000101-000001Z");
  for (int night = 2; night <= 4; ++night) {
    const std::string& folder = folders[night - 1];
    expected.push_back(folder.substr(3));
    EXPECT_TRUE(SameBytes(dir_.Read(folder + "/AREAFILE.KX"), found[night - 1]))
        << folder;
    EXPECT_EQ(dir_.Read(folder + "/AREAFILE.KXX"), suite_.index) << folder;
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(dir_.File("bk")), expected);
  EXPECT_EQ(dir_.Read("elsewhere/AREAFILE.KX"), "kept");
  EXPECT_EQ(dir_.Read("bk/20000101-000000Z/notes.txt"), "mine");
}

// A backup target that is, or holds, the backup restored from is refused
// before anything is written; a dry run checks the target and makes none.
TEST_F(GoingBack, ATargetHoldingTheRestoreSourceIsRefused) {
  PlaceSuite(BuildSuite({{"TOOLS", "old tools"}}));
  dir_.Write("FILEBONE.NA", "AREA TOOLS 1 X Disk and file tools\r\n");
  ASSERT_EQ(Run(KX_DESC_PATH, {"--backups", "bk"}).exitCode, 0);
  const std::string folder = NewFolder("bk");
  dir_.Write("FILEBONE.NA", "AREA TOOLS 1 X Tools once more\r\n");
  ASSERT_EQ(Run(KX_DESC_PATH, {"--backup", "b.kx"}).exitCode, 0);
  const std::string now = Records();
  const struct {
    std::vector<std::string> args;
    std::string target;
    std::string source;
  } cases[] = {
      {{"--restore", folder, "--backups", "bk"}, "bk", folder},
      {{"--restore", folder, "--backup", folder + "/AREAFILE.KX"},
       folder + "/AREAFILE.KX", folder},
      {{"--restore", "b.kx", "--backup", "b.kx"}, "b.kx", "b.kx"},
  };
  for (const auto& c : cases) {
    const RunResult run = Run(KX_DESC_PATH, c.args);
    EXPECT_EQ(run.exitCode, 1) << c.target;
    EXPECT_EQ(run.standardError,
              "kx_desc: " + c.target + " cannot take the backup: it is or holds " +
                  c.source + ", the backup restored from; nothing was written\r\n")
        << c.target;
    EXPECT_TRUE(SameBytes(Records(), now)) << c.target;
  }
  EXPECT_EQ(Run(KX_DESC_PATH, {"-n", "--restore", folder, "--backups", "new"})
                .exitCode,
            0);
  EXPECT_TRUE(NamesIn(dir_.File("new")).empty());
  EXPECT_NE(::access(dir_.File("new").c_str(), F_OK), 0);
  EXPECT_TRUE(SameBytes(Records(), now));
}

// A run stopped by a signal as its fifth record is written: that write is
// finished, the log holds a line for each of the five records and the stop,
// every record is whole, and the program ends by the signal.
TEST_F(GoingBack, AStoppedRunLeavesItsRecord) {
  if (WindowsPrograms()) {
    GTEST_SKIP() << "the Windows program's calls cannot be traced under wine, "
                    "and wine delivers it no console event";
  }
  std::vector<Area> areas;
  std::string list;
  for (int i = 1; i <= 9; ++i) {
    const std::string tag = "AREA" + std::to_string(i);
    areas.push_back({tag, "old " + std::to_string(i)});
    list += "AREA " + tag + " 1 X New text " + std::to_string(i) + "\r\n";
  }
  const Suite suite = BuildSuite(areas);
  auto isRecordWrite = [](std::uint64_t nr, const std::uint64_t* args) {
    return nr == SYS_pwrite64 && args[0] > 2;
  };
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = signal == SIGTERM  ? "SIGTERM"
                             : signal == SIGINT ? "SIGINT"
                                                : "SIGHUP";
    dir_.Write("AREAFILE.KXX", suite.index);
    dir_.Write("AREAFILE.KX", suite.records);
    dir_.Write("FILEBONE.NA", list);
    dir_.Write("log", "");
    dir_.Write("night.log", "");
    const TracedEnd end =
        SignalAt(KX_DESC_PATH, dir_.path(), {"-v", "--log", "night.log"},
                 isRecordWrite, 5, signal, dir_.File("log"));
    EXPECT_EQ(end.seen, 5) << name;
    EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == signal)
        << name << ", status " << end.status;
    std::string expected = suite.records;
    std::string lines;
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      expected = WithDescription(expected, (i - 1) * kRecord, "New text " + n);
      lines += "AREA" + n + ": \"old " + n + "\" -> \"New text " + n + "\"\r\n";
    }
    EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), expected)) << name;
    const std::string log = dir_.Read("log");
    EXPECT_NE(log.find("\xFE Updating area descriptions\r\n" + lines), std::string::npos)
        << name << "\n" << log;
    EXPECT_NE(log.find("kx_desc: stopped by " + name +
                       " at entry 6 (AREA6); 5 areas were rewritten before it\r\n"),
              std::string::npos)
        << name << "\n" << log;
    EXPECT_EQ(log.find("found and changed"), std::string::npos) << name;
    // The text log: a line for each of the five, and how the run ended.
    const std::string night = dir_.Read("night.log");
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      EXPECT_NE(night.find(" kx_desc wrote entry " + n + " AREA" + n + " \"old " +
                           n + "\" -> \"New text " + n + "\"\n"),
                std::string::npos)
          << name << "\n" << night;
    }
    EXPECT_EQ(night.find("entry 6 "), std::string::npos) << night;
    EXPECT_NE(night.find(" kx_desc ended: list \"FILEBONE.NA\", 5 written, 5 "
                         "changed, backup none, stopped by " + name + "\n"),
              std::string::npos)
        << name << "\n" << night;
  }
  // Killed outright as the fifth write begins: the four lines of the
  // records written before it are in the log all the same.
  dir_.Write("AREAFILE.KX", suite.records);
  dir_.Write("log", "");
  const TracedEnd killed =
      SignalAt(KX_DESC_PATH, dir_.path(), {"-v"}, isRecordWrite, 5, SIGKILL,
               dir_.File("log"));
  EXPECT_TRUE(WIFSIGNALED(killed.status) && WTERMSIG(killed.status) == SIGKILL);
  const std::string log = dir_.Read("log");
  EXPECT_NE(log.find("AREA4: \"old 4\" -> \"New text 4\"\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("AREA5:"), std::string::npos) << log;
}

// A signal while the run waits for another run's lock (this test holds
// it): the wait ends, nothing is written, the stop is said and logged, and
// the program ends by the signal.
TEST_F(GoingBack, ASignalWhileWaitingForTheLockWritesNothing) {
  if (WindowsPrograms()) {
    GTEST_SKIP() << "the Windows program's calls cannot be traced under wine";
  }
  const Suite suite = BuildSuite({{"TOOLS", "old tools"}});
  dir_.Write("AREAFILE.KXX", suite.index);
  dir_.Write("AREAFILE.KX", suite.records);
  dir_.Write("FILEBONE.NA", "AREA TOOLS 1 X Disk and file tools\r\n");
  dir_.Write("out", "");
  const int held = ::open(dir_.File("AREAFILE.KX").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // The blocking wait: a flock without LOCK_NB.
  auto isWait = [](std::uint64_t nr, const std::uint64_t* args) {
    return nr == SYS_flock && (args[1] & LOCK_NB) == 0;
  };
  const TracedEnd end = SignalAt(KX_DESC_PATH, dir_.path(), {"--log", "night.log"},
                                 isWait, 1, SIGTERM, dir_.File("out"));
  (void)::close(held);
  EXPECT_EQ(end.seen, 1);
  EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGTERM)
      << "status " << end.status;
  const std::string out = dir_.Read("out");
  EXPECT_NE(out.find("kx_desc: stopped by SIGTERM while waiting for the lock; "
                     "nothing was written\r\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(SameBytes(dir_.Read("AREAFILE.KX"), suite.records));
  EXPECT_NE(dir_.Read("night.log").find(
                "backup none, stopped by SIGTERM while waiting for the lock\n"),
            std::string::npos)
      << dir_.Read("night.log");
}

}  // namespace
}  // namespace kx::test
