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
  const std::string shown = platform.SystemName(name);
  auto fail = [&](const Status& failure) {
    console.Err(kBackupFailed, SystemText{shown}, SystemText{failure.text()});
    return false;
  };
  auto backup = platform.CreateReplacement(name);
  if (!backup.ok()) return fail(backup.failure());
  ReplacementFile& file = **backup;
  if (Status given = file.TakeAttributes(records.Attributes()); !given.ok()) {
    console.Err(kBackupPermissions, SystemText{shown},
                SystemText{given.text()});
  }
  if (Status copied = CopyRecords(records, file); !copied.ok()) {
    return fail(copied);
  }
  const Status committed = file.Commit();
  return committed.ok() || fail(committed);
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
  RandomAccessFile& records = run.files.records();
  if (!options.backup.empty()) {
    const bool made = BackUp(platform, console, records, options.backup);
    if (made && log != nullptr) log->BackupMade(options.backup);
    return made;
  }
  Status failed = ReadyBackupFolder(platform, options.backups);
  if (failed.ok()) {
    Result<MadeBackup> made =
        MakeBackup(platform, options.backups, run.indexBytes, records);
    if (made.ok()) {
      notice.made = made->name;
      for (const Status& file : made->permissions) {
        console.Err(kBackupPermissions, SystemText{file.name()},
                    SystemText{file.text()});
      }
      if (log != nullptr) log->BackupMade(made->name);
      return true;
    }
    failed = std::move(made).TakeStatus();
  }
  console.Err(kBackupFailed, SystemText{options.backups},
              SystemText{failed.text()});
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
  const Result<KeptBackups> keeping = KeepNewest(
      platform, options.backups, *options.keep, platform.UtcStamp(), spared);
  if (!keeping.ok()) {
    console.Err(kKeepUnreadable, SystemText{options.backups},
                SystemText{keeping.failure().text()});
    return {};
  }
  const KeptBackups& kept = *keeping;
  for (const std::string& name : kept.datedLater) {
    console.Err(kKeepDatedLater, SystemText{name});
  }
  for (const std::string& name : kept.leftAlone) {
    console.Err(kKeepLeftAlone, SystemText{name});
  }
  for (const Status& failed : kept.failed) {
    console.Err(kKeepFailed, SystemText{failed.name()},
                SystemText{failed.text()});
  }
  for (const std::string& name : kept.removed) {
    console.Err(kKeepRemoved, SystemText{name}, *options.keep);
  }
  if (!kept.synced.ok()) {
    console.Err(kKeepUnsynced, SystemText{options.backups},
                SystemText{kept.synced.text()});
  }
  return kept.removed;
}

}  // namespace kx
