#include "app/kx_desc.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "run/area_match.h"
#include "run/area_walk.h"
#include "run/backup_folders.h"
#include "run/backup_source.h"
#include "app/console.h"
#include "app/messages.h"
#include "app/options.h"
#include "app/program.h"
#include "app/load_report.h"
#include "run/run_load.h"
#include "app/run_log.h"
#include "list/backbone_list.h"
#include "suite/area_files.h"
#include "suite/area_records.h"
#include "suite/suite.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

constexpr ProgramOutput kOutput{Stream::kOut, "kx_desc"};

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
  LockResult lock = records.Lock(false);
  if (lock.state == LockState::kHeld) {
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
      while (lock.state == LockState::kHeld &&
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
  if (lock.state != LockState::kLocked) {
    console.Err(kCannotLock, SystemText{directory});
    console.Err(kSystemReason, "kx_desc", SystemText{recordsName},
                SystemText{lock.reason});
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
  } ours[] = {{run.files.records.get(), kSuiteRecordsFile},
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

// Where the backup of a run stands.
enum class BackupState {
  kNotAsked,  // none was asked for, or the run has not reached it
  kNotMade,   // it is made at the first record written
  kMade,
  kFailed,    // it could not be made, and no record was written
};

// The records of a run with a backup: it is made just before the first
// record is written, so that it holds the file as this run found it (under
// the run's lock), and a run that writes nothing leaves the backup of an
// earlier run as it was. When it cannot be made, no record is written.
class BackedUpRecords : public AreaRecords {
 public:
  BackedUpRecords(AreaRecords& records, BackupState& state,
                  std::function<bool()> backUp)
      : records_(records), state_(state), backUp_(std::move(backUp)) {}

  RecordRead ReadRecord(std::int32_t offset, std::uint8_t* record) override {
    return records_.ReadRecord(offset, record);
  }

  bool ReadyToWrite() override {
    if (state_ == BackupState::kNotMade) {
      state_ = backUp_() ? BackupState::kMade : BackupState::kFailed;
    }
    return state_ != BackupState::kFailed;
  }

  Done WriteRecord(std::int32_t offset, const std::uint8_t* record) override {
    if (!ReadyToWrite()) return Done::Failed("the backup could not be made");
    return records_.WriteRecord(offset, record);
  }

 private:
  AreaRecords& records_;
  BackupState& state_;
  const std::function<bool()> backUp_;
};

// Where the backup of a run stands, and what is said of it last, once the
// run has returned: the folder made, or that nothing was made or replaced
// where the run could have and never did.
struct BackupNotice {
  BackupState state = BackupState::kNotAsked;
  std::string made;  // the folder made in --backups
  bool existed = false;  // the file of --backup held a backup already
};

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

// The folder `name` stands in: what precedes its last separator, or the
// current directory.
std::string FolderOf(const std::string& name) {
  std::string path = name;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
    path.pop_back();
  }
  const std::size_t at = path.find_last_of("/\\");
  if (at == std::string::npos) return ".";
  return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

// The last name of the path `name`: what follows its last separator.
std::string LastName(const std::string& name) {
  const std::size_t at = name.find_last_of("/\\");
  return at == std::string::npos ? name : name.substr(at + 1);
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
    reason = platform.FolderUnwritable(folder ? target : FolderOf(target));
  }
  if (reason.empty()) return std::nullopt;
  console.Err(kBackupCannotBeMade, SystemText{target}, SystemText{reason});
  return ExitCode::kFailure;
}

// The matches of a restore: each area that the backup covers gets its
// field back; each one it does not is named. kFailure when it covers none
// of the suite's areas, having said so.
std::optional<ExitCode> RestoreMatches(Console& console, const Options& options,
                                       LoadedRun& run) {
  const std::vector<AreaIndexEntry>& entries = run.index.entries;
  run.matches.assign(entries.size(), AreaMatch{});
  bool covered = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::optional<DescriptionField>& field = run.backupFields.fields[i];
    if (field) {
      run.matches[i].listed = true;
      run.matches[i].field = field;
      covered = true;
    } else if (entries[i].recordOffset >= 0) {
      // An entry whose offset a run stops at is reported by the walk.
      console.Err(kRestoreNotCovered, static_cast<unsigned long>(i + 1),
                  entries[i].tag, SystemText{options.restore});
    }
  }
  if (covered || entries.empty()) return std::nullopt;
  console.Err(kRestoreCoversNone, SystemText{options.restore});
  return ExitCode::kFailure;
}

// How many areas a walk of `run` would give a new description, judged on
// the records as they are now, with nothing written.
long ChangesAhead(LoadedRun& run) {
  DryRunRecords records(*run.files.records);
  long changes = 0;
  (void)WalkAreas(run.index.entries, WalkPlan{&run.matches, false, nullptr, -1},
                  records, [&](const AreaStep& step) {
                    changes += step.outcome == AreaOutcome::kFound && !step.same;
                  });
  return changes;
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

// Says how a walk that stopped before the end ended: at an entry whose
// offset cannot be a record's, at a record that could not be written, or
// before an entry, by `interruption`.
ExitCode ReportStop(Console& console, const WalkResult& result,
                    const LoadedRun& run, const std::string& directory,
                    bool dryRun, const char* interruption) {
  const AreaIndexEntry& entry = run.index.entries[result.stoppedAt - 1];
  const bool one = result.found == 1;
  const auto number = static_cast<unsigned long>(result.stoppedAt);
  const auto found = static_cast<long>(result.found);
  const auto offset = static_cast<long>(entry.recordOffset);
  if (result.end == WalkEnd::kStopped) {
    if (one) {
      console.Err(kStoppedOne, interruption, number, entry.tag);
    } else {
      console.Err(kStoppedMany, interruption, number, entry.tag, found);
    }
    return ExitCode::kFailure;
  }
  if (result.end == WalkEnd::kLimit) {
    console.Err(kChangeLimitReached, number, entry.tag,
                static_cast<long>(result.changed), found, AreaWord(found),
                WasWord(result.found));
    return ExitCode::kTooManyChanges;
  }
  if (result.end == WalkEnd::kBadOffset) {
    console.Err(kSeekError);
    if (one) {
      console.Err(dryRun ? kBadOffsetDryOne : kBadOffsetOne, number, entry.tag,
                  offset);
    } else {
      console.Err(dryRun ? kBadOffsetDryMany : kBadOffsetMany, number,
                  entry.tag, offset, found);
    }
    return ExitCode::kFailure;
  }
  console.Err(kWriteError, SystemText{directory});
  console.Err(kSystemReason, "kx_desc", SystemText{run.files.recordsName},
              SystemText{result.failure});
  if (one) {
    console.Err(kRecordNotWrittenOne, number, entry.tag, offset);
  } else {
    console.Err(kRecordNotWrittenMany, number, entry.tag, offset, found);
  }
  return ExitCode::kFailure;
}

// Puts a run's records on the disk and closes AREAFILE.KX; false when that
// failed, having said why. The count is a promise that the records are on
// the disk, so it is only printed once this succeeded.
bool RecordsOnDisk(Console& console, LoadedRun& run,
                   const std::string& directory, bool wrote) {
  UpdatableFile& records = *run.files.updatable;
  Done done = wrote ? records.Sync() : Done{};
  if (done) done = records.Close();
  if (done) return true;
  console.Err(kWriteError, SystemText{directory});
  console.Err(kSystemReason, "kx_desc", SystemText{run.files.recordsName},
              SystemText{done.reason});
  return false;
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

// Opens, guards and loads a run (a dry run opens the area files as a run
// does, for reading and writing, so that it is refused where the run would
// be); with --restore, the descriptions come from the backup in place of a
// list.
Made<LoadedRun, ExitCode> LoadUpdate(const Options& options, Platform& platform,
                           Console& console, const std::string& directory,
                           std::optional<RunLog>& log, BackupNotice& notice) {
  const bool restore = !options.restore.empty();
  LoadPlan plan;
  plan.directory = directory;
  plan.forUpdate = true;
  if (restore) {
    plan.backup = options.restore;
  } else {
    plan.list = options.list.value_or(kDefaultListName);
  }
  plan.charset = options.from;
  plan.suiteTagsOnly = true;
  ConsoleLoadReport report(console, kOutput);
  Made<OpenedRun> opened = OpenRun(platform, report, plan);
  if (!opened) return ExitFor(opened.Ended());
  LoadedRun run(std::move(*opened));
  if (const auto ended =
          GuardRun(options, platform, console, run, directory, log, notice)) {
    return *ended;
  }
  Made<AreaIndexTable> index =
      LoadIndex(report, run, plan,
                options.backups.empty() ? nullptr : &run.indexBytes);
  if (!index) return ExitFor(index.Ended());
  run.index = std::move(*index);
  if (run.index.overflow) console.Err(kTooManyAreas);
  if (restore || options.list) {
    console.Out(kReadingNamed, SystemText{run.shownListName});
  } else {
    console.Out(kReadingDefault);
  }
  if (const auto ended = ReadListOrBackup(platform, report, run, plan)) {
    return ExitFor(*ended);
  }
  if (restore) {
    if (const auto ended = RestoreMatches(console, options, run)) return *ended;
  }
  return run;
}

// Walks `run`, writing each record it rewrites (a dry run keeps it in
// memory, so that it sees what the run would see at every later entry),
// with a line for each one or a dot; `changes` counts the new descriptions.
WalkResult WriteRecords(const Options& options, Platform& platform,
                        Console& console, LoadedRun& run, RunLog* log,
                        BackupNotice& notice, std::optional<long> limit,
                        long& changes) {
  const bool dryRun = options.dryRun;
  RecordFile file(*run.files.updatable);
  BackedUpRecords backed(file, notice.state, [&] {
    return MakeRunBackup(platform, console, options, run, notice, log);
  });
  DryRunRecords kept(*run.files.records);
  AreaRecords& records = dryRun ? static_cast<AreaRecords&>(kept) : backed;
  WalkPlan walk{&run.matches, options.changedOnly, nullptr, limit.value_or(-1)};
  if (!dryRun) walk.stopRequested = [&] { return platform.Interruption() != nullptr; };
  const WalkResult result = WalkAreas(
      run.index.entries, walk, records, [&](const AreaStep& step) {
        if (step.outcome == AreaOutcome::kNoRecord) {
          console.Err(kRecordUnreadable, step.entry->tag,
                      static_cast<long>(step.entry->recordOffset));
          if (step.readFailed) {
            console.Err(kSystemReason, "kx_desc",
                        SystemText{run.files.recordsName},
                        SystemText{step.readFailure});
          }
        }
        if (step.outcome != AreaOutcome::kFound || !step.written) return;
        changes += !step.same;
        if (log != nullptr && !dryRun) {
          log->Wrote(step.number, step.entry->tag, step.stored, step.description,
                     !step.same);
        }
        if (dryRun || options.verbose) {
          console.Out(kAreaLine, step.entry->tag, step.stored,
                      step.description);
          // A run's line is out as soon as its record is: a run stopped
          // later still leaves a record of every change it made.
          if (!dryRun) (void)console.Flush();
        } else {
          console.Terminal(kProgressDot);
        }
      });
  console.EndTerminalLine();
  return result;
}

// How a run whose walk is over ends: its records on the disk and its count,
// or how it stopped.
ExitCode EndRun(const Options& options, Platform& platform, Console& console,
                LoadedRun& run, const std::string& directory,
                const WalkResult& result, long changes) {
  const bool dryRun = options.dryRun;
  if (result.end != WalkEnd::kDone) {
    const ExitCode code = ReportStop(console, result, run, directory, dryRun,
                                     platform.Interruption());
    // What was written before a stop is made as durable as a whole run's.
    if (result.end == WalkEnd::kStopped || result.end == WalkEnd::kLimit) {
      (void)RecordsOnDisk(console, run, directory, result.found > 0);
    }
    return code;
  }
  if (dryRun) {
    (void)run.files.records->Close();
    console.Out(kDryRunCount, static_cast<long>(result.found),
                AreaWord(result.found), changes);
  } else {
    if (!RecordsOnDisk(console, run, directory, result.found > 0)) {
      return ExitCode::kFailure;
    }
    console.Out(kFoundCount, static_cast<long>(result.found));
  }
  if (options.restore.empty() && NamesNoArea(run.matches)) {
    console.Err(kNothingListed, "kx_desc");
  }
  if (run.list) (void)run.list->Close();
  // A record the system could not read was left as it was, and said so:
  // the run went on, but it is no complete run.
  if (result.readFailures > 0) return ExitCode::kFailure;
  return ExitCode::kSuccess;
}

// A run, or with -n the same run with no lock, and a line instead of each
// dot and each write. `log` and `notice` are the program's, to say after
// the run how it ended.
ExitCode Update(const Options& options, Platform& platform, Console& console,
                std::optional<RunLog>& log, BackupNotice& notice) {
  console.Out(kBanner);
  console.Out(kNotice, Conventions().name);
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  if (!directory.empty()) console.Out(kUsing, SystemText{directory});
  // The log first, so that a run refused at the opens is logged too.
  if (const auto refused = OpenLog(options, platform, console, log)) {
    return *refused;
  }
  Made<LoadedRun, ExitCode> loaded =
      LoadUpdate(options, platform, console, directory, log, notice);
  if (!loaded) return loaded.Ended();
  LoadedRun& run = *loaded;
  // A list that would change more than the limit allows is refused whole,
  // before the first write.
  const std::optional<long> limit = ChangeLimit(options, run.index.entries.size());
  if (limit) {
    const long ahead = ChangesAhead(run);
    if (ahead > *limit) {
      console.Err(kTooManyChanges, ahead, AreaWord(ahead), *limit);
      return ExitCode::kTooManyChanges;
    }
  }
  console.Out(kUpdating);
  long changes = 0;
  const WalkResult result =
      WriteRecords(options, platform, console, run, log ? &*log : nullptr,
                   notice, limit, changes);
  // A backup that failed has said why, and nothing was written.
  if (notice.state == BackupState::kFailed) return ExitCode::kFailure;
  return EndRun(options, platform, console, run, directory, result, changes);
}

}  // namespace

ExitCode RunKxDesc(const std::vector<std::string>& args, Platform& platform) {
  Console console(platform, LineEnds::kCrLf);
  Options options =
      ParseOptions(Program::kKxDesc, args, Conventions().slashOptions);
  const std::string problem = CharsetProblem(options, platform);
  if (!problem.empty()) options = UsageError(problem);
  std::optional<RunLog> log;
  BackupNotice notice;
  ExitCode code = RunCommandLine(
      console, options, {"kx_desc", kUsage, kHelp, kVersion, kSlashHelp},
      [&] { return Update(options, platform, console, log, notice); });
  // Standard output is closed now, and its failure counted. A line that
  // did not reach the log is a failure of the run too, said before the
  // keep, which prunes only after a run that ended well in every way.
  const char* interruption = platform.Interruption();
  const bool logFailed = log && log->Failed();
  auto logFailure = [&] {
    console.Err(kLogWriteFailed, "kx_desc", SystemText{log->Name()},
                SystemText{log->FailureReason()});
    if (code == ExitCode::kSuccess) code = ExitCode::kFailure;
  };
  if (logFailed) logFailure();
  if (code == ExitCode::kSuccess && interruption == nullptr && options.keep &&
      !options.dryRun) {
    const std::vector<std::string> removed =
        KeepBackups(platform, console, options, notice.made);
    if (log) log->Removed(removed);
  }
  // The log's last line says how the run ended; when that line alone
  // fails, what was pruned stays pruned, and the run's status says so.
  if (log) {
    const std::string how =
        interruption == nullptr ? Console::Text(kLogExit, static_cast<int>(code))
        : log->WasWaiting()     ? Console::Text(kLogStoppedWaiting, interruption)
                                : Console::Text(kLogStopped, interruption);
    if (!log->Ended(how) && !logFailed) logFailure();
  }
  // The backup is said last, whatever ended the run once it could be
  // made: memory running out too.
  PrintBackupNotice(console, options, notice);
  // Everything the run had to say is out; a run that an interrupt stopped
  // is ended by it in main.
  (void)console.Flush();
  return code;
}

}  // namespace kx
