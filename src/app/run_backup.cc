#include "app/run_backup.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/messages.h"
#include "run/backup_folders.h"
#include "run/backup_source.h"
#include "suite/suite.h"

namespace kx {
namespace {

// Writes a copy of `records` as it is now to `name`, whole or not at all,
// with the permissions of `records`; says why when it cannot.
bool BackUp(Platform& platform, Console& console, RandomAccessFile& records,
            const std::string& name) {
  ReplacementResult backup =
      platform.CreateReplacement(name, records.Attributes());
  auto fail = [&](const std::string& reason) {
    console.Err(kBackupFailed, SystemText{backup.name}, SystemText{reason});
    return false;
  };
  if (!backup.file) return fail(backup.reason);
  if (!backup.unlike.empty()) {
    console.Err(kBackupPermissions, SystemText{backup.name},
                SystemText{backup.unlike});
  }
  const std::string reason = CopyRecords(records, *backup.file);
  if (!reason.empty()) return fail(reason);
  const Done committed = backup.file->Commit();
  return committed || fail(committed.reason);
}

}  // namespace

void PrintBackupNotice(Console& console, const Options& options,
                       const BackupNotice& notice) {
  if (notice.state == BackupState::kMade && !notice.made.empty()) {
    console.Err(kBackupMade, SystemText{notice.made});
  } else if (notice.state == BackupState::kMade) {
    console.Err(kBackupFileMade, SystemText{options.backup});
  } else if (notice.state == BackupState::kNotMade && !options.backup.empty()) {
    console.Err(notice.existed ? kBackupKept : kBackupNotMade,
                SystemText{options.backup});
  } else if (notice.state == BackupState::kNotMade) {
    console.Err(kNoBackupMade, SystemText{options.backups});
  }
}

// Makes the backup that `options` ask for of `run`'s records, as they are
// now: the file of --backup, or a new folder in --backups, whose name
// `notice` keeps. False when it could not be made, having said why.
bool MakeRunBackup(Platform& platform, Console& console, const Options& options,
                   LoadedRun& run, BackupNotice& notice, RunLog* log) {
  RandomAccessFile& records = *run.files.records;
  if (!options.backup.empty()) {
    const bool made = BackUp(platform, console, records, options.backup);
    if (made && log != nullptr) log->BackupMade(options.backup);
    return made;
  }
  const Done ready = ReadyBackupFolder(platform, options.backups);
  std::string reason = ready.reason;
  if (ready) {
    const MadeBackup made =
        MakeBackup(platform, options.backups, run.indexBytes, records);
    notice.made = made.name;
    reason = made.reason;
    for (const auto& [name, why] : made.unlike) {
      console.Err(kBackupPermissions, SystemText{name}, SystemText{why});
    }
    if (reason.empty() && log != nullptr) log->BackupMade(made.name);
  }
  if (reason.empty()) return true;
  console.Err(kBackupFailed, SystemText{options.backups}, SystemText{reason});
  return false;
}

// After a run with --keep that ended well: the folders of the backups but
// the newest ones removed, never the one this run made or restored from,
// and what was removed, left or failed said. Gives the folders removed.
std::vector<std::string> KeepBackups(Platform& platform, Console& console,
                                     const Options& options,
                                     const std::string& made) {
  KeepSpared spared;
  spared.made = made;
  if (!options.restore.empty()) {
    // The backup restored from, and the folder that holds it.
    const std::string holder = IsBackupFolder(platform, options.restore)
                                   ? options.restore
                                   : FolderOf(options.restore);
    for (const std::string& name : {options.restore, holder}) {
      if (const auto identity = platform.IdentityOf(name)) {
        spared.restored.push_back(*identity);
      }
    }
  }
  const KeptBackups kept = KeepNewest(platform, options.backups, *options.keep,
                                      platform.UtcStamp(), spared);
  if (!kept.unreadable.empty()) {
    console.Err(kKeepUnreadable, SystemText{options.backups},
                SystemText{kept.unreadable});
  }
  for (const std::string& name : kept.datedLater) {
    console.Err(kKeepDatedLater, SystemText{name});
  }
  for (const std::string& name : kept.leftAlone) {
    console.Err(kKeepLeftAlone, SystemText{name});
  }
  for (const auto& [name, reason] : kept.failed) {
    console.Err(kKeepFailed, SystemText{name}, SystemText{reason});
  }
  for (const std::string& name : kept.removed) {
    console.Err(kKeepRemoved, SystemText{name}, *options.keep);
  }
  if (!kept.unsynced.empty()) {
    console.Err(kKeepUnsynced, SystemText{options.backups},
                SystemText{kept.unsynced});
  }
  return kept.removed;
}

}  // namespace kx
