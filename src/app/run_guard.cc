#include "app/run_guard.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "app/messages.h"
#include "run/backup_folders.h"
#include "run/backup_source.h"
#include "strings/string_routines.h"
#include "suite/area_files.h"
#include "suite/suite.h"

namespace kx {
namespace {

// How often a bounded wait for the lock looks again.
constexpr std::int64_t kLockPollMilliseconds = 50;

// How the wait for the lock ended.
enum class LockWait {
  kHad,      // locked, or the system cannot lock the file (said)
  kGaveUp,   // --wait ran out (said)
  kStopped,  // an interrupt came while the run waited (said)
};

// Holds AREAFILE.KX for this run alone, so that two runs on one suite never
// mix their records: a run that finds it held says so once and waits, for
// at most `waitSeconds` (none: for as long as it takes), or until an
// interrupt, which ends the run with nothing written.
LockWait LockRecords(Platform& platform, UpdatableFile& records,
                     const std::string& recordsName, Console& console,
                     const std::string& directory,
                     std::optional<long> waitSeconds) {
  Status lock = records.Lock(false);
  if (lock.code() == StatusCode::kBusy) {
    if (waitSeconds && *waitSeconds == 0) {
      console.Err(kLockGaveUp, SystemText{directory}, *waitSeconds);
      return LockWait::kGaveUp;
    }
    console.Err(kWaitingForLock, SystemText{directory});
    if (!waitSeconds) {
      lock = records.Lock(true);
    } else {
      const std::int64_t deadline =
          platform.Milliseconds() + std::int64_t{*waitSeconds} * 1000;
      while (lock.code() == StatusCode::kBusy &&
             platform.Interruption() == nullptr) {
        const std::int64_t left = deadline - platform.Milliseconds();
        if (left <= 0) {
          console.Err(kLockGaveUp, SystemText{directory}, *waitSeconds);
          return LockWait::kGaveUp;
        }
        platform.Sleep(std::min(left, kLockPollMilliseconds));
        lock = records.Lock(false);
      }
    }
  }
  // An interrupt that came just as the lock was had stops the run as well:
  // nothing is written yet.
  if (const char* interruption = platform.Interruption()) {
    console.Err(kStoppedWaiting, interruption);
    return LockWait::kStopped;
  }
  if (!lock.ok()) {
    console.Err(kCannotLock, SystemText{directory});
    console.Err(kSystemReason, "kx_desc", SystemText{recordsName},
                SystemText{lock.text()});
  }
  return LockWait::kHad;
}

// Which of `run`'s own files has `identity`: the area files, the list, and
// with `restoreSource` the backup restored from; null when none has.
const char* RunFileOf(const std::optional<FileIdentity>& identity,
                      const LoadedRun& run, bool restoreSource) {
  if (!identity) return nullptr;
  const OpenedFile* backupRecords = run.backup ? run.backup->records.get() : nullptr;
  const OpenedFile* backupIndex = run.backup ? run.backup->index.get() : nullptr;
  const struct {
    const OpenedFile* file;
    const char* what;
  } ours[] = {{&run.files.records(), kSuiteRecordsFile},
              {run.files.index.get(), kSuiteIndexFile},
              {run.list.get(), kTheList},
              {restoreSource ? backupRecords : nullptr, kTheRestoreSource},
              {restoreSource ? backupIndex : nullptr, kTheRestoreSource}};
  for (const auto& file : ours) {
    if (file.file != nullptr && file.file->Identity() == identity) {
      return file.what;
    }
  }
  return nullptr;
}

// Whether the backup target of `options` is, or holds, the backup that
// `options` restore from, by the system's identity of files.
bool TargetHoldsRestoreSource(Platform& platform, const Options& options) {
  const std::string& source = options.restore;
  const bool folder = IsBackupFolder(platform, source);
  if (!options.backup.empty()) {
    const std::optional<FileIdentity> target = platform.IdentityOf(options.backup);
    if (!target) return false;
    if (folder) {
      return target == platform.IdentityOf(InFolder(source, kRecordFileName)) ||
             target == platform.IdentityOf(InFolder(source, kIndexFileName));
    }
    return target == platform.IdentityOf(source);
  }
  const std::optional<FileIdentity> target = platform.IdentityOf(options.backups);
  if (!target) return false;
  // The folder that holds the backup restored from: the folder itself, or
  // the one a records file stands in; --backups is refused as its parent.
  const std::string holder = folder ? source : FolderOf(source);
  return target == platform.IdentityOf(InFolder(holder, "..")) ||
         target == platform.IdentityOf(holder) ||
         target == platform.IdentityOf(source);
}

// Refuses, before anything is written, a backup target that would destroy
// one of the run's own files or the backup restored from; kFailure when it
// did, having said why.
std::optional<ExitCode> RefusedTarget(Platform& platform, Console& console,
                                      const Options& options,
                                      const LoadedRun& run) {
  if (!options.backup.empty()) {
    // A backup renamed over one of the run's own files would destroy it.
    if (const char* what =
            RunFileOf(platform.IdentityOf(options.backup), run, false)) {
      console.Err(kBackupIsRunFile, SystemText{options.backup}, what);
      return ExitCode::kFailure;
    }
    // A backup is renamed over its name: what stands there must be a
    // regular file, or nothing (a link would be replaced, not followed).
    const char* kind = nullptr;
    switch (platform.KindOf(options.backup, false)) {
      case FileKind::kNone:
      case FileKind::kRegular: break;
      case FileKind::kLink: kind = kALink; break;
      case FileKind::kFolder: kind = kAFolder; break;
      case FileKind::kOther: kind = kNoRegularFile; break;
    }
    if (kind != nullptr) {
      console.Err(kBackupIsRunFile, SystemText{options.backup}, kind);
      return ExitCode::kFailure;
    }
  }
  const std::string& target =
      options.backup.empty() ? options.backups : options.backup;
  if (!target.empty() && !options.restore.empty() &&
      TargetHoldsRestoreSource(platform, options)) {
    console.Err(kBackupIsRestoreSource, SystemText{target},
                SystemText{options.restore});
    return ExitCode::kFailure;
  }
  return std::nullopt;
}

// Whether the log of `options` stands inside a folder of --backups, or is
// a file of a backup folder (an AREAFILE.KX or AREAFILE.KXX in a folder of
// that name form), which --keep would remove or which must never change.
bool IsInBackupFolder(Platform& platform, const Options& options) {
  const std::string folder = FolderOf(options.log);
  if (!options.backups.empty()) {
    const std::optional<FileIdentity> backups = platform.IdentityOf(options.backups);
    if (backups && platform.IdentityOf(InFolder(folder, "..")) == backups) {
      return true;
    }
  }
  return IsBackupName(LastName(folder)) &&
         (EqualIgnoringCase(LastName(options.log), kRecordFileName) ||
          EqualIgnoringCase(LastName(options.log), kIndexFileName));
}

// Refuses a log that is one of the run's own files, a backup, or the
// backup restored from: its lines would be appended to it. kFailure when
// it did, having said why.
std::optional<ExitCode> RefusedLog(Platform& platform, Console& console,
                                   const Options& options, const LoadedRun& run,
                                   const RunLog& log) {
  const std::optional<FileIdentity> identity = log.File().Identity();
  if (!identity) return std::nullopt;
  const char* what = RunFileOf(identity, run, true);
  if (what == nullptr && !options.backup.empty() &&
      platform.IdentityOf(options.backup) == identity) {
    what = kTheBackup;
  }

  if (what == nullptr) return std::nullopt;
  console.Err(kLogIsRunFile, "kx_desc", SystemText{options.log}, what);
  return ExitCode::kFailure;
}

// Refuses, before anything is read, a backup that could not be made where
// it is to go, so that no night finds out only once it has changes: the
// folder of --backup FILE, or --backups DIR (or the parent it is to be
// made in), missing or unwritable. kFailure when it did, having said why.
std::optional<ExitCode> UnusableTarget(Platform& platform, Console& console,
                                       const Options& options) {
  const std::string& target =
      options.backup.empty() ? options.backups : options.backup;
  if (target.empty()) return std::nullopt;
  bool folder = false;
  std::string reason;
  if (!options.backups.empty()) {
    // The folder of backups is a folder, or a link to one, or is missing
    // and made in its parent.
    switch (platform.KindOf(target, true)) {
      case FileKind::kFolder: folder = true; break;
      case FileKind::kNone:
        if (platform.KindOf(target, false) == FileKind::kLink) {
          reason = kALinkToNothing;
        }
        break;
      case FileKind::kRegular: reason = kAFileNoFolder; break;
      default: reason = kNoFileNoFolder; break;
    }
  }
  if (reason.empty()) {
    reason = platform.CanMakeFilesIn(folder ? target : FolderOf(target)).text();
  }
  if (reason.empty()) return std::nullopt;
  console.Err(kBackupCannotBeMade, SystemText{target}, SystemText{reason});
  return ExitCode::kFailure;
}

}  // namespace

// Opens the log of --log and says in it what the run reads; kFailure when
// it cannot be opened, having said why.
std::optional<ExitCode> OpenLog(const Options& options, Platform& platform,
                                Console& console, std::optional<RunLog>& log) {
  if (options.log.empty()) return std::nullopt;
  // Refused before it is opened, which would make it there.
  if (IsInBackupFolder(platform, options)) {
    console.Err(kLogIsRunFile, "kx_desc", SystemText{options.log},
                kInABackupFolder);
    return ExitCode::kFailure;
  }
  if (!OpenRunLog(platform, console, "kx_desc", options.log, log)) {
    return ExitCode::kFailure;
  }
  if (!options.restore.empty()) {
    log->From(kLogRestoreFrom, options.restore);
  } else {
    log->From(kLogList, options.list.value_or(kDefaultListName));
  }
  if (options.dryRun) log->DryRun();
  return std::nullopt;
}

// What a run checks once its files are open, before anything is read: the
// backup target and the log are no files of its own, and the backup can be
// made; then a run (not a dry run) takes the lock. A code when the run ends
// here, having said why.
std::optional<ExitCode> GuardRun(const Options& options, Platform& platform,
                                 Console& console, const LoadedRun& run,
                                 const std::string& directory,
                                 std::optional<RunLog>& log,
                                 BackupNotice& notice) {
  if (const auto refused = RefusedTarget(platform, console, options, run)) {
    return refused;
  }
  if (const auto unusable = UnusableTarget(platform, console, options)) {
    return unusable;
  }
  if (log) {
    if (const auto refused = RefusedLog(platform, console, options, run, *log)) {
      // Not a line more goes to a file that is no log.
      log.reset();
      return refused;
    }
  }
  notice.existed = !options.backup.empty() &&
                   platform.KindOf(options.backup, true) == FileKind::kRegular;
  if (options.dryRun) return std::nullopt;
  if (!options.backup.empty() || !options.backups.empty()) {
    notice.state = BackupState::kNotMade;
  }
  // From the wait for the lock on, an interrupt is noted: during the wait
  // it ends the run with nothing written; under the lock it stops the walk
  // between two entries, so that every record is whole and every change is
  // reported.
  platform.NoteInterrupts();
  switch (LockRecords(platform, *run.files.updatable, run.files.recordsName,
                      console, directory, options.waitSeconds)) {
    case LockWait::kHad: return std::nullopt;
    case LockWait::kGaveUp: return ExitCode::kFailure;
    case LockWait::kStopped:
      if (log) log->StoppedWaiting();
      return ExitCode::kFailure;
  }
  return std::nullopt;
}

}  // namespace kx
