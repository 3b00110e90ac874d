#include "app/kx_desc.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/area_match.h"
#include "app/area_walk.h"
#include "app/console.h"
#include "app/messages.h"
#include "app/options.h"
#include "app/program.h"
#include "app/run_load.h"
#include "list/backbone_list.h"
#include "suite/area_files.h"
#include "suite/area_records.h"
#include "suite/suite.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

constexpr Reporting kReporting{Stream::kOut, "kx_desc"};

// How often a bounded wait for the lock looks again.
constexpr std::int64_t kLockPollMilliseconds = 50;

// Holds AREAFILE.KX for this run alone, so that two runs on one suite never
// mix their records: a run that finds it held says so once and waits, for
// at most `waitSeconds` (none: for as long as it takes). False when it gave
// up, having said so.
bool LockRecords(Platform& platform, RandomAccessFile& records, Console& console,
                 const std::string& directory,
                 std::optional<long> waitSeconds) {
  LockResult lock = records.Lock(false);
  if (lock == LockResult::kHeld) {
    auto giveUp = [&] {
      console.Err(kLockGaveUp, SystemText{directory}, *waitSeconds);
      return false;
    };
    if (waitSeconds && *waitSeconds == 0) return giveUp();
    console.Err(kWaitingForLock, SystemText{directory});
    if (!waitSeconds) {
      lock = records.Lock(true);
    } else {
      const std::int64_t deadline =
          platform.Milliseconds() + std::int64_t{*waitSeconds} * 1000;
      while (lock == LockResult::kHeld) {
        const std::int64_t left = deadline - platform.Milliseconds();
        if (left <= 0) return giveUp();
        platform.Sleep(std::min(left, kLockPollMilliseconds));
        lock = records.Lock(false);
      }
    }
  }
  if (lock != LockResult::kLocked) console.Err(kCannotLock, SystemText{directory});
  return true;
}

// Which of the run's own files `name` is, by the system's identity of
// files; null when it is none of them.
const char* RunFileNamed(Platform& platform, const std::string& name,
                         const AreaFiles& files, const ByteStream& list) {
  const std::optional<FileIdentity> identity = platform.IdentityOf(name);
  if (!identity) return nullptr;
  const struct {
    const OpenedFile& file;
    const char* what;
  } ours[] = {{*files.records, kSuiteRecordsFile},
              {*files.index, kSuiteIndexFile},
              {list, kTheList}};
  for (const auto& file : ours) {
    if (file.file.Identity() == identity) return file.what;
  }
  return nullptr;
}

// Writes a copy of `records` as it is now to `name`, whole or not at all,
// with the permissions of `records`; says why when it cannot.
bool BackUp(Platform& platform, Console& console, RandomAccessFile& records,
            const std::string& name) {
  ReplacementResult backup = platform.CreateReplacement(name, records);
  auto fail = [&](const std::string& reason) {
    console.Err(kBackupFailed, SystemText{backup.name}, SystemText{reason});
    return false;
  };
  if (!backup.file) return fail(backup.reason);
  std::vector<char> block(std::size_t{1} << 16);
  for (std::int64_t offset = 0;;) {
    const ReadResult got = records.ReadAt(offset, block.data(), block.size());
    if (got.failed) return fail(kBackupUnreadable);
    if (got.size == 0) break;
    if (!backup.file->Write(block.data(), got.size)) {
      return fail(backup.file->Reason());
    }
    offset += static_cast<std::int64_t>(got.size);
  }
  return backup.file->Commit() || fail(backup.file->Reason());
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

  bool ReadRecord(std::int32_t offset, std::uint8_t* record) override {
    return records_.ReadRecord(offset, record);
  }

  bool WriteRecord(std::int32_t offset, const std::uint8_t* record) override {
    if (state_ == BackupState::kNotMade) {
      state_ = backUp_() ? BackupState::kMade : BackupState::kFailed;
    }
    return state_ != BackupState::kFailed &&
           records_.WriteRecord(offset, record);
  }

 private:
  AreaRecords& records_;
  BackupState& state_;
  const std::function<bool()> backUp_;
};

// Says, as it goes out of scope, that the backup `name` was left as it
// was, when the run could have made it and never did.
struct BackupKeptNotice {
  Console& console;
  const std::string& name;
  const BackupState& state;
  ~BackupKeptNotice() {
    if (state == BackupState::kNotMade) {
      console.Err(kBackupKept, SystemText{name});
    }
  }
};

// Says how a walk that stopped before the end ended: at an entry whose
// offset cannot be a record's, or at a record that could not be written.
ExitCode ReportStop(Console& console, const WalkResult& result,
                    const LoadedRun& run, const std::string& directory,
                    bool dryRun) {
  const AreaIndexEntry& entry = run.index.entries[result.stoppedAt - 1];
  const bool one = result.found == 1;
  const char* format = nullptr;
  if (result.end == WalkEnd::kBadOffset) {
    console.Err(kSeekError);
    format = dryRun ? (one ? kBadOffsetDryOne : kBadOffsetDryMany)
                    : (one ? kBadOffsetOne : kBadOffsetMany);
  } else {
    console.Err(kWriteError, SystemText{directory});
    console.Err(kSystemReason, "kx_desc", SystemText{run.files.recordsName},
                SystemText{run.files.records->Reason()});
    format = one ? kRecordNotWrittenOne : kRecordNotWrittenMany;
  }
  console.Err(format, static_cast<unsigned long>(result.stoppedAt), entry.tag,
              static_cast<long>(entry.recordOffset),
              static_cast<long>(result.found));
  return ExitCode::kFailure;
}

// Puts a run's records on the disk and closes AREAFILE.KX; false when that
// failed, having said why. The count is a promise that the records are on
// the disk, so it is only printed once this succeeded.
bool RecordsOnDisk(Console& console, LoadedRun& run,
                   const std::string& directory, bool wrote) {
  RandomAccessFile& records = *run.files.records;
  std::string reason;
  const bool synced = !wrote || records.Sync(reason);
  if (synced && records.Close()) return true;
  if (synced) reason = records.Reason();
  console.Err(kWriteError, SystemText{directory});
  console.Err(kSystemReason, "kx_desc", SystemText{run.files.recordsName},
              SystemText{reason});
  return false;
}

// A run, or with `dryRun` the same run with no lock, and a line instead of
// each dot and each write. A dry run opens the area files as a run does,
// for reading and writing, so that it is refused where the run would be.
ExitCode Update(const Options& options, Platform& platform, Console& console) {
  console.Out(kBanner);
  console.Out(kNotice, Conventions().name);
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  if (!directory.empty()) console.Out(kUsing, SystemText{directory});

  const bool dryRun = options.dryRun;
  BackupState backup = BackupState::kNotAsked;
  // Said last, whatever ends the run once the backup could be made: a
  // backup that this run had no need to make was left as it was.
  const BackupKeptNotice notice{console, options.backup, backup};
  LoadPlan plan;
  plan.directory = directory;
  plan.reporting = kReporting;
  plan.mode = OpenMode::kReadWrite;
  plan.list = options.list.value_or(kDefaultListName);
  plan.charset = options.from;
  plan.tooMany = kTooManyAreas;
  plan.suiteTagsOnly = true;
  plan.opened = [&](LoadedRun& run) -> std::optional<ExitCode> {
    // A backup renamed over one of the run's own files would destroy it.
    if (!options.backup.empty()) {
      if (const char* what =
              RunFileNamed(platform, options.backup, run.files, *run.list)) {
        console.Err(kBackupIsRunFile, SystemText{options.backup}, what);
        return ExitCode::kFailure;
      }
      backup = BackupState::kNotMade;
    }
    if (!dryRun && !LockRecords(platform, *run.files.records, console,
                                directory, options.waitSeconds)) {
      return ExitCode::kFailure;
    }
    return std::nullopt;
  };
  plan.indexLoaded = [&](LoadedRun& run) -> std::optional<ExitCode> {
    if (options.list) {
      console.Out(kReadingNamed, SystemText{run.shownListName});
    } else {
      console.Out(kReadingDefault);
    }
    return std::nullopt;
  };
  LoadedRun run = LoadRun(platform, console, plan);
  if (run.ended) return *run.ended;
  console.Out(kUpdating);

  // A run writes each record it rewrites to the file; a dry run keeps it in
  // memory, so that it sees what the run would see at every later entry.
  RecordFile file(*run.files.records);
  BackedUpRecords backedUp(file, backup, [&] {
    return BackUp(platform, console, *run.files.records, options.backup);
  });
  KeptRecords kept(*run.files.records);
  AreaRecords& records = dryRun ? static_cast<AreaRecords&>(kept) : backedUp;
  long changes = 0;
  const WalkResult result = WalkAreas(
      run.index.entries, WalkPlan{&run.matches, options.changedOnly}, records,
      [&](const AreaStep& step) {
        if (step.outcome == AreaOutcome::kNoRecord) {
          console.Err(kRecordUnreadable, step.entry->tag,
                      static_cast<long>(step.entry->recordOffset));
        }
        if (step.outcome != AreaOutcome::kFound || !step.written) return;
        changes += !step.same;
        if (dryRun || options.verbose) {
          console.Out(kAreaLine, step.entry->tag, step.stored,
                      step.description);
        } else {
          console.Terminal(kProgressDot);
        }
      });
  console.EndTerminalLine();
  // A backup that failed has said why, and nothing was written.
  if (backup == BackupState::kFailed) return ExitCode::kFailure;
  if (result.end != WalkEnd::kDone) {
    return ReportStop(console, result, run, directory, dryRun);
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
  if (NamesNoArea(run.matches)) console.Err(kNothingListed, "kx_desc");
  (void)run.list->Close();
  return ExitCode::kSuccess;
}

}  // namespace

ExitCode RunKxDesc(const std::vector<std::string>& args, Platform& platform) {
  Console console(platform, LineEnds::kCrLf);
  Options options =
      ParseOptions(Program::kKxDesc, args, Conventions().slashOptions);
  const std::string problem = CharsetProblem(options, platform);
  if (!problem.empty()) options = UsageError(problem);
  return RunCommandLine(console, options, {"kx_desc", kUsage, kHelp, kVersion},
                        [&] { return Update(options, platform, console); });
}

}  // namespace kx
