#include <string>

#include "app/desc_run.h"
#include "app/messages.h"
#include "run/backup_folders.h"

// What kx_desc says of its backup: each file of it that kept its own
// permissions, a backup that could not be made, how the backup stands once
// the run is over, and what --keep removed.
namespace kx {

bool DescRun::MakeBackup() {
  Result<MadeBackup> made =
      backup_.Make(run_->files.records(), run_->indexBytes);
  if (!made.ok()) {
    // A backup file's failure names the file; a folder's, the folder of
    // backups it was to be made in.
    const Status& failure = made.failure();
    console_.Err(kBackupFailed,
                 SystemText{options_.backup.empty() ? options_.backups
                                                    : failure.name()},
                 SystemText{failure.text()});
    return false;
  }
  for (const Status& file : made->permissions) {
    console_.Err(kBackupPermissions, SystemText{file.name()},
                 SystemText{file.text()});
  }
  if (log_) log_->BackupMade(made->name);
  return true;
}

// Said last: the folder made, or that nothing was made or replaced where
// the run could have and never did.
void DescRun::SayBackup() {
  switch (backup_.state()) {
    case RunBackup::State::kMade:
      if (!backup_.madeFolder().empty()) {
        console_.Err(kBackupMade, SystemText{backup_.madeFolder()});
      } else {
        console_.Err(kBackupFileMade, SystemText{options_.backup});
      }
      break;
    case RunBackup::State::kNotMade:
      if (!options_.backup.empty()) {
        console_.Err(backup_.existed() ? kBackupKept : kBackupNotMade,
                     SystemText{options_.backup});
      } else {
        console_.Err(kNoBackupMade, SystemText{options_.backups});
      }
      break;
    case RunBackup::State::kNotAsked:
    case RunBackup::State::kFailed:
      break;
  }
}

// After a run with --keep that ended well: the folders of the backups but
// the newest ones removed, never the one this run made or restored from,
// and what was removed, left or failed said; the log names the removals.
void DescRun::Keep() {
  const Result<KeptBackups> keeping =
      KeepNewest(platform_, options_.backups, *options_.keep,
                 platform_.UtcStamp(),
                 SparedBy(platform_, backup_.plan(), backup_.madeFolder()));
  if (!keeping.ok()) {
    console_.Err(kKeepUnreadable, SystemText{options_.backups},
                 SystemText{keeping.failure().text()});
    return;
  }
  const KeptBackups& kept = *keeping;
  for (const std::string& name : kept.datedLater) {
    console_.Err(kKeepDatedLater, SystemText{name});
  }
  for (const std::string& name : kept.leftAlone) {
    console_.Err(kKeepLeftAlone, SystemText{name});
  }
  for (const Status& failed : kept.failed) {
    console_.Err(kKeepFailed, SystemText{failed.name()},
                 SystemText{failed.text()});
  }
  for (const std::string& name : kept.removed) {
    console_.Err(kKeepRemoved, SystemText{name}, *options_.keep);
  }
  if (!kept.synced.ok()) {
    console_.Err(kKeepUnsynced, SystemText{options_.backups},
                 SystemText{kept.synced.text()});
  }
  if (log_) log_->Removed(kept.removed);
}

}  // namespace kx
