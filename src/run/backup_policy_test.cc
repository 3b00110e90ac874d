#include "run/backup_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "memory_platform.h"

namespace kx {
namespace {

using test::BuildSuite;
using test::MemoryPlatform;

// A suite in S\ with its list, opened as a run opens it.
class BackupPolicy : public ::testing::Test {
 protected:
  BackupPolicy() {
    test::Place(BuildSuite({{"TOOLS", "old tools"}}), platform_.files, "S\\");
    platform_.files["FILEBONE.NA"] = "AREA TOOLS 1 X New tools\n";
    platform_.files["old.kx"] = "an old backup";
    platform_.folders.insert("bk");
    LoadPlan plan;
    plan.directory = "S\\";
    plan.forUpdate = true;
    plan.list = "FILEBONE.NA";
    Loaded<OpenedRun> opened = OpenRun(platform_, plan);
    EXPECT_TRUE(opened.ok());
    if (opened.ok()) run_.emplace(std::move(*opened));
  }

  MemoryPlatform platform_;
  std::optional<LoadedRun> run_;
};

// A backup file that would destroy one of the run's own files, or that is
// no regular file, is refused; so is a target that is, or holds, the
// backup restored from. Anything else may be used.
TEST_F(BackupPolicy, RefusesATargetThatWouldHarm) {
  platform_.links["link.kx"] = "old.kx";
  platform_.folders.insert("dir.kx");
  const std::string dated = InFolder("bk", "20261201-020000Z");
  platform_.folders.insert(dated);
  const struct {
    std::string file;
    std::string folder;
    std::string restore;
    OwnFile refused;
  } cases[] = {
      {"S\\AREAFILE.KX", "", "", OwnFile::kSuiteRecords},
      {"S\\AREAFILE.KXX", "", "", OwnFile::kSuiteIndex},
      {"FILEBONE.NA", "", "", OwnFile::kList},
      {"link.kx", "", "", OwnFile::kLink},
      {"dir.kx", "", "", OwnFile::kFolder},
      {"old.kx", "", "old.kx", OwnFile::kRestoreSource},
      {"", "bk", "bk", OwnFile::kRestoreSource},
      {"", "bk", dated, OwnFile::kNone},  // in it, which only a real ".." shows
      {"old.kx", "", "", OwnFile::kNone},
      {"new.kx", "", "old.kx", OwnFile::kNone},
      {"", "bk", "old.kx", OwnFile::kNone},
  };
  for (const auto& c : cases) {
    BackupPlan plan;
    plan.file = c.file;
    plan.folder = c.folder;
    plan.restore = c.restore;
    EXPECT_EQ(RefusedTarget(platform_, plan, *run_), c.refused)
        << c.file << c.folder << " restoring " << c.restore;
  }
}

// What stands where the folder of backups is to be, then whether files can
// be made where the backup goes.
TEST_F(BackupPolicy, TellsWhereTheBackupCannotGo) {
  platform_.links["dangling"] = "nowhere";
  platform_.unwritableFolders["closed"] = "Read-only file system";
  platform_.folders.insert("closed");
  const struct {
    std::string file;
    std::string folder;
    std::optional<TargetPlace> place;  // none: the folder takes no files
  } cases[] = {
      {"", "bk", TargetPlace::kUsable},
      {"", "dangling", TargetPlace::kLinkToNothing},
      {"", "old.kx", TargetPlace::kFile},
      {"", "closed", std::nullopt},
      {"new.kx", "", TargetPlace::kUsable},
      {InFolder("closed", "new.kx"), "", std::nullopt},
  };
  for (const auto& c : cases) {
    BackupPlan plan;
    plan.file = c.file;
    plan.folder = c.folder;
    const Result<TargetPlace> place = PlaceOfTarget(platform_, plan);
    EXPECT_EQ(place.ok(), c.place.has_value()) << c.file << c.folder;
    if (place.ok() && c.place) {
      EXPECT_EQ(*place, *c.place) << c.file << c.folder;
    } else if (!place.ok()) {
      EXPECT_EQ(place.failure().text(), "Read-only file system");
    }
  }
}

// A log is refused by its name as a file of a backup folder, and once open
// when it is one of the run's files or the backup file. (One inside a
// folder of --backups is found through "..", which the real system's
// tests show.)
TEST_F(BackupPolicy, RefusesALogThatWouldHarm) {
  BackupPlan plan;
  plan.log = InFolder(InFolder("x", "20261201-020000Z"), "areafile.kx");
  EXPECT_EQ(RefusedLogName(platform_, plan), OwnFile::kBackupFolder);
  plan.log = "desc.log";
  EXPECT_EQ(RefusedLogName(platform_, plan), OwnFile::kNone);

  plan.file = "old.kx";
  for (const auto& [name, refused] :
       std::vector<std::pair<std::string, OwnFile>>{
           {"FILEBONE.NA", OwnFile::kList},
           {"old.kx", OwnFile::kBackup},
           {"desc.log", OwnFile::kNone}}) {
    auto log = platform_.OpenAppend(name);
    ASSERT_TRUE(log.ok());
    EXPECT_EQ(RefusedLog(platform_, plan, *run_, **log), refused) << name;
  }
}

// The backup is made once, at the first write, before it; a run that
// writes nothing makes none; a backup that cannot be made lets no record
// be written, and its failure names the file.
TEST_F(BackupPolicy, TheBackupComesBeforeTheFirstWriteOrNoWriteComes) {
  struct Maker : BeforeFirstWrite {
    Maker(RunBackup& backup, RandomAccessFile& records)
        : backup(backup), records(records) {}
    bool Ready() override {
      ++calls;
      made = backup.Make(records, "index");
      return made->ok();
    }
    RunBackup& backup;
    RandomAccessFile& records;
    int calls = 0;
    std::optional<Result<MadeBackup>> made;
  };
  const std::uint8_t record[kRecordSize] = {};
  for (const bool fails : {false, true}) {
    BackupPlan plan;
    plan.file = "b.kx";
    platform_.replacementFails = fails;
    platform_.files.erase("b.kx");
    RunBackup backup(platform_, plan);
    EXPECT_EQ(backup.state(), RunBackup::State::kNotAsked);
    backup.Arm();
    EXPECT_EQ(backup.state(), RunBackup::State::kNotMade);
    EXPECT_FALSE(backup.existed());
    const std::string before = platform_.files["S\\AREAFILE.KX"];
    Maker maker(backup, run_->files.records());
    RecordFile records(*run_->files.updatable, &maker);
    EXPECT_EQ(maker.calls, 0);
    const Status first = records.WriteRecord(0, record);
    const Status second = records.WriteRecord(0, record);
    EXPECT_EQ(maker.calls, 1) << fails;
    ASSERT_TRUE(maker.made.has_value());
    if (fails) {
      EXPECT_FALSE(first.ok());
      EXPECT_FALSE(second.ok());
      EXPECT_EQ(backup.state(), RunBackup::State::kFailed);
      EXPECT_EQ(maker.made->failure().name(), "/host/b.kx");
      EXPECT_EQ(platform_.files["S\\AREAFILE.KX"], before);  // untouched
    } else {
      EXPECT_TRUE(first.ok());
      EXPECT_EQ(backup.state(), RunBackup::State::kMade);
      EXPECT_EQ((*maker.made)->name, "b.kx");
      EXPECT_EQ(platform_.files["b.kx"], before);  // as the run found it
    }
  }
  platform_.replacementFails = false;
  // The file of --backup that holds a backup already is known as such.
  BackupPlan plan;
  plan.file = "old.kx";
  RunBackup kept(platform_, plan);
  kept.Arm();
  EXPECT_TRUE(kept.existed());
}

// --keep spares the folder this run made and, by identity, the backup
// restored from and the folder that holds it.
TEST_F(BackupPolicy, TheKeepSparesThisRunsFolderAndTheRestoreSource) {
  const std::string folder = InFolder("bk", "20261201-020000Z");
  platform_.folders.insert(folder);
  platform_.files[InFolder(folder, "AREAFILE.KX")] = "records";
  BackupPlan plan;
  plan.folder = "bk";
  plan.restore = InFolder(folder, "AREAFILE.KX");
  const std::string mine = InFolder("bk", "20261224-020000Z");
  const KeepSpared spared = SparedBy(platform_, plan, mine);
  EXPECT_EQ(spared.made, mine);
  EXPECT_EQ(spared.restored,
            (std::vector<FileIdentity>{*platform_.IdentityOf(plan.restore),
                                       *platform_.IdentityOf(folder)}));
  plan.restore = "";
  EXPECT_TRUE(SparedBy(platform_, plan, "").restored.empty());
}

}  // namespace
}  // namespace kx
