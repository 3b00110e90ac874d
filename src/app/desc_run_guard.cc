#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/desc_run.h"
#include "app/messages.h"
#include "suite/suite.h"

// What kx_desc checks before it reads anything: the log, the backup's
// target, and the lock that holds the suite for this run alone.
namespace kx {
namespace {

// How often a bounded wait for the lock looks again.
constexpr std::int64_t kLockPollMilliseconds = 50;

// How a refusal of the backup's target or the log names what it would harm.
const char* OwnFileText(OwnFile own) {
  switch (own) {
    case OwnFile::kSuiteRecords: return kSuiteRecordsFile;
    case OwnFile::kSuiteIndex: return kSuiteIndexFile;
    case OwnFile::kList: return kTheList;
    case OwnFile::kRestoreSource: return kTheRestoreSource;
    case OwnFile::kBackup: return kTheBackup;
    case OwnFile::kBackupFolder: return kInABackupFolder;
    case OwnFile::kLink: return kALink;
    case OwnFile::kFolder: return kAFolder;
    case OwnFile::kNotRegular: return kNoRegularFile;
    case OwnFile::kNone: break;
  }
  return "";
}

// Why the folder of backups cannot take the backup.
const char* PlaceText(TargetPlace place) {
  switch (place) {
    case TargetPlace::kLinkToNothing: return kALinkToNothing;
    case TargetPlace::kFile: return kAFileNoFolder;
    case TargetPlace::kNotAFolder: return kNoFileNoFolder;
    case TargetPlace::kUsable: break;
  }
  return "";
}

}  // namespace

// Opens the log of --log and says in it what the run reads.
std::optional<ExitCode> DescRun::OpenLog() {
  if (options_.log.empty()) return std::nullopt;
  // Refused before it is opened, which would make it there.
  if (const OwnFile own = RefusedLogName(platform_, backup_.plan());
      own != OwnFile::kNone) {
    console_.Err(kLogIsRunFile, "kx_desc", SystemText{options_.log},
                 OwnFileText(own));
    return ExitCode::kFailure;
  }
  if (!OpenRunLog(platform_, console_, "kx_desc", options_.log, log_)) {
    return ExitCode::kFailure;
  }
  if (!options_.restore.empty()) {
    log_->From(kLogRestoreFrom, options_.restore);
  } else {
    log_->From(kLogList, options_.list.value_or(kDefaultListName));
  }
  if (options_.dryRun) log_->DryRun();
  return std::nullopt;
}

// Once the files are open, before anything is read: the backup target and
// the log are no files of the run's own, and the backup can be made; then
// a run (not a dry run) takes the lock.
std::optional<ExitCode> DescRun::Guard() {
  const BackupPlan& plan = backup_.plan();
  if (const OwnFile own = RefusedTarget(platform_, plan, *run_);
      own == OwnFile::kRestoreSource) {
    console_.Err(kBackupIsRestoreSource, SystemText{plan.Target()},
                 SystemText{options_.restore});
    return ExitCode::kFailure;
  } else if (own != OwnFile::kNone) {
    console_.Err(kBackupIsRunFile, SystemText{options_.backup},
                 OwnFileText(own));
    return ExitCode::kFailure;
  }
  const Result<TargetPlace> place = PlaceOfTarget(platform_, plan);
  if (!place.ok() || *place != TargetPlace::kUsable) {
    console_.Err(kBackupCannotBeMade, SystemText{plan.Target()},
                 SystemText{place.ok() ? std::string(PlaceText(*place))
                                       : place.failure().text()});
    return ExitCode::kFailure;
  }
  if (log_) {
    if (const OwnFile own = RefusedLog(platform_, plan, *run_, log_->File());
        own != OwnFile::kNone) {
      console_.Err(kLogIsRunFile, "kx_desc", SystemText{options_.log},
                   OwnFileText(own));
      // Not a line more goes to a file that is no log.
      log_.reset();
      return ExitCode::kFailure;
    }
  }
  if (options_.dryRun) return std::nullopt;
  backup_.Arm();
  // From the wait for the lock on, an interrupt is noted: during the wait
  // it ends the run with nothing written; under the lock it stops the walk
  // between two entries, so that every record is whole and every change is
  // reported.
  platform_.NoteInterrupts();
  return LockRecords();
}

// Holds AREAFILE.KX for this run alone, so that two runs on one suite never
// mix their records: a run that finds it held says so once and waits, for
// at most --wait seconds (none: for as long as it takes), or until an
// interrupt, which ends the run with nothing written. A file the system
// cannot lock is said, and the run goes on.
std::optional<ExitCode> DescRun::LockRecords() {
  UpdatableFile& records = *run_->files.updatable;
  const std::optional<long> waitSeconds = options_.waitSeconds;
  Status lock = records.Lock(false);
  if (lock.code() == StatusCode::kBusy) {
    if (waitSeconds && *waitSeconds == 0) {
      console_.Err(kLockGaveUp, SystemText{directory_}, *waitSeconds);
      return ExitCode::kFailure;
    }
    console_.Err(kWaitingForLock, SystemText{directory_});
    if (!waitSeconds) {
      lock = records.Lock(true);
    } else {
      const std::int64_t deadline =
          platform_.Milliseconds() + std::int64_t{*waitSeconds} * 1000;
      while (lock.code() == StatusCode::kBusy &&
             platform_.Interruption() == nullptr) {
        const std::int64_t left = deadline - platform_.Milliseconds();
        if (left <= 0) {
          console_.Err(kLockGaveUp, SystemText{directory_}, *waitSeconds);
          return ExitCode::kFailure;
        }
        platform_.Sleep(std::min(left, kLockPollMilliseconds));
        lock = records.Lock(false);
      }
    }
  }
  // An interrupt that came just as the lock was had stops the run as well:
  // nothing is written yet.
  if (const char* interruption = platform_.Interruption()) {
    console_.Err(kStoppedWaiting, interruption);
    if (log_) log_->StoppedWaiting();
    return ExitCode::kFailure;
  }
  if (!lock.ok()) {
    console_.Err(kCannotLock, SystemText{directory_});
    console_.Err(kSystemReason, "kx_desc", SystemText{run_->files.recordsName},
                 SystemText{lock.text()});
  }
  return std::nullopt;
}

}  // namespace kx
