#include "app/desc_run.h"

#include <utility>
#include <vector>

#include "app/messages.h"
#include "run/area_match.h"
#include "run/backup_source.h"
#include "suite/area_files.h"
#include "suite/area_records.h"
#include "suite/suite.h"

namespace kx {
namespace {

constexpr ProgramOutput kOutput{Stream::kOut, "kx_desc"};

// The backup and the log that `options` ask for.
BackupPlan PlanOf(const Options& options) {
  BackupPlan plan;
  plan.file = options.backup;
  plan.folder = options.backups;
  plan.restore = options.restore;
  plan.log = options.log;
  plan.keep = options.keep;
  return plan;
}

}  // namespace

DescRun::DescRun(const Options& options, Platform& platform, Console& console)
    : options_(options),
      platform_(platform),
      console_(console),
      directory_(SuiteDirectory(platform.Environment(kSuiteVariable))),
      report_(console, kOutput),
      backup_(platform, PlanOf(options)) {}

ExitCode DescRun::Update() {
  console_.Out(kBanner);
  console_.Out(kNotice, Conventions().name);
  if (!directory_.empty()) console_.Out(kUsing, SystemText{directory_});
  // The log first, so that a run refused at the opens is logged too.
  if (const auto refused = OpenLog()) return *refused;
  if (const auto ended = Load()) return *ended;
  // A list that would change more than the limit allows is refused whole,
  // before the first write.
  const std::optional<long> limit =
      ChangeLimit(options_, run_->index.entries.size());
  if (limit) {
    const long ahead = ChangesAhead();
    if (ahead > *limit) {
      console_.Err(kTooManyChanges, ahead, AreaWord(ahead), *limit);
      return ExitCode::kTooManyChanges;
    }
  }
  console_.Out(kUpdating);
  long changes = 0;
  const WalkResult result = WriteRecords(limit, changes);
  // A backup that failed has said why, and nothing was written.
  if (backup_.state() == RunBackup::State::kFailed) return ExitCode::kFailure;
  return EndRun(result, changes);
}

// A dry run opens the area files as a run does, for reading and writing,
// so that it is refused where the run would be; with --restore, the
// descriptions come from the backup in place of a list.
std::optional<ExitCode> DescRun::Load() {
  const bool restore = !options_.restore.empty();
  LoadPlan plan;
  plan.directory = directory_;
  plan.forUpdate = true;
  if (restore) {
    plan.backup = options_.restore;
  } else {
    plan.list = options_.list.value_or(kDefaultListName);
  }
  plan.charset = options_.from;
  plan.suiteTagsOnly = true;
  Loaded<OpenedRun> opened = OpenRun(platform_, plan);
  if (!opened.ok()) return report_.Failed(opened.failure());
  run_.emplace(std::move(*opened));
  if (const auto ended = Guard()) return ended;
  Loaded<AreaIndexTable> index = LoadIndex(
      run_->files, plan,
      options_.backups.empty() ? nullptr : &run_->indexBytes);
  if (!index.ok()) return report_.Failed(index.failure());
  run_->index = std::move(*index);
  if (run_->index.overflow) console_.Err(kTooManyAreas);
  if (restore || options_.list) {
    console_.Out(kReadingNamed, SystemText{run_->shownListName});
  } else {
    console_.Out(kReadingDefault);
  }
  if (const auto ended = ReadListOrBackup(platform_, report_, *run_, plan)) {
    return report_.Failed(*ended);
  }
  if (restore) return RestoreMatches();
  return std::nullopt;
}

// Each area that the backup covers gets its field back; each one it does
// not is named. kFailure when it covers none of the suite's areas.
std::optional<ExitCode> DescRun::RestoreMatches() {
  const std::vector<AreaIndexEntry>& entries = run_->index.entries;
  RestoreMatch restore = MatchRestore(entries, run_->backupFields);
  for (const std::size_t i : restore.notCovered) {
    console_.Err(kRestoreNotCovered, static_cast<unsigned long>(i + 1),
                 entries[i].tag, SystemText{options_.restore});
  }
  run_->fromList.matches = std::move(restore.matches);
  if (!restore.coversNone) return std::nullopt;
  console_.Err(kRestoreCoversNone, SystemText{options_.restore});
  return ExitCode::kFailure;
}

// How many areas a walk would give a new description, judged on the
// records as they are now, with nothing written.
long DescRun::ChangesAhead() {
  DryRunRecords records(run_->files.records());
  long changes = 0;
  WalkPlan walk{&run_->fromList.matches, false, nullptr, -1};
  walk.visitUnlisted = false;  // only the changes are counted
  (void)WalkAreas(run_->index.entries, walk, records,
                  [&](const AreaStep& step) {
                    changes += step.outcome == AreaOutcome::kFound && !step.same;
                  });
  return changes;
}

// A run writes each record it rewrites through its backup; a dry run keeps
// it in memory, so that it sees what the run would see at every later
// entry. `changes` counts the new descriptions.
WalkResult DescRun::WriteRecords(std::optional<long> limit, long& changes) {
  const bool dryRun = options_.dryRun;
  // The backup asked for is made just before the first write.
  RecordFile file(*run_->files.updatable,
                  backup_.state() == RunBackup::State::kNotMade ? this : nullptr);
  DryRunRecords kept(run_->files.records());
  AreaRecords& records = dryRun ? static_cast<AreaRecords&>(kept) : file;
  WalkPlan walk{&run_->fromList.matches, options_.changedOnly, nullptr,
                limit.value_or(-1)};
  if (!dryRun) walk.interrupts = &platform_;
  // Nothing is said or logged of an area that the list does not name.
  walk.visitUnlisted = false;
  const WalkResult result =
      WalkAreas(run_->index.entries, walk, records,
                [&](const AreaStep& step) { SayStep(step, changes); });
  console_.EndTerminalLine();
  return result;
}

// A line for each record rewritten, or a dot; the log's line as soon as
// the record is written.
void DescRun::SayStep(const AreaStep& step, long& changes) {
  if (step.outcome == AreaOutcome::kNoRecord) {
    SayUnreadable(step);
    return;
  }
  if (step.outcome != AreaOutcome::kFound || !step.written) return;
  changes += !step.same;
  // Most runs show a dot and no more.
  if (!log_ && !options_.dryRun && !options_.verbose) {
    console_.Terminal(kProgressDot);
    return;
  }
  SayWritten(step);
}

// Why a record was not read.
void DescRun::SayUnreadable(const AreaStep& step) {
  console_.Err(kRecordUnreadable, step.entry->tag,
               static_cast<long>(step.entry->recordOffset));
  if (step.readFailure != nullptr) {
    console_.Err(kSystemReason, "kx_desc", SystemText{run_->files.recordsName},
                 SystemText{step.readFailure->text()});
  }
}

// A record written, in the log, and as a line or a dot.
void DescRun::SayWritten(const AreaStep& step) {
  const bool dryRun = options_.dryRun;
  if (log_ && !dryRun) {
    log_->Wrote(step.number, step.entry->tag, step.stored, step.description,
                !step.same);
  }
  if (dryRun || options_.verbose) {
    console_.Out(kAreaLine, step.entry->tag, step.stored, step.description);
    // A run's line is out as soon as its record is: a run stopped later
    // still leaves a record of every change it made.
    if (!dryRun) (void)console_.Flush();
  } else {
    console_.Terminal(kProgressDot);
  }
}

// How a run whose walk is over ends: its records on the disk and its count,
// or how it stopped.
ExitCode DescRun::EndRun(const WalkResult& result, long changes) {
  if (result.end != WalkEnd::kDone) {
    const ExitCode code = ReportStop(result);
    // What was written before a stop is made as durable as a whole run's.
    if (result.end == WalkEnd::kStopped || result.end == WalkEnd::kLimit) {
      (void)RecordsOnDisk(result.found > 0);
    }
    return code;
  }
  if (options_.dryRun) {
    (void)run_->files.records().Close();
    console_.Out(kDryRunCount, static_cast<long>(result.found),
                 AreaWord(result.found), changes);
  } else {
    if (!RecordsOnDisk(result.found > 0)) return ExitCode::kFailure;
    console_.Out(kFoundCount, static_cast<long>(result.found));
  }
  if (options_.restore.empty() && NamesNoArea(run_->fromList.matches)) {
    console_.Err(kNothingListed, "kx_desc");
  }
  if (run_->list) (void)run_->list->Close();
  // A record the system could not read was left as it was, and said so:
  // the run went on, but it is no complete run.
  if (result.readFailures > 0) return ExitCode::kFailure;
  return ExitCode::kSuccess;
}

// Says how a walk that stopped before the end ended: at an entry whose
// offset cannot be a record's, at a record that could not be written, at
// the change limit, or before an entry, by an interrupt.
ExitCode DescRun::ReportStop(const WalkResult& result) {
  const AreaIndexEntry& entry = run_->index.entries[result.stoppedAt - 1];
  const bool one = result.found == 1;
  const bool dryRun = options_.dryRun;
  const auto number = static_cast<unsigned long>(result.stoppedAt);
  const auto found = static_cast<long>(result.found);
  const auto offset = static_cast<long>(entry.recordOffset);
  if (result.end == WalkEnd::kStopped) {
    const char* interruption = platform_.Interruption();
    if (one) {
      console_.Err(kStoppedOne, interruption, number, entry.tag);
    } else {
      console_.Err(kStoppedMany, interruption, number, entry.tag, found);
    }
    return ExitCode::kFailure;
  }
  if (result.end == WalkEnd::kLimit) {
    console_.Err(kChangeLimitReached, number, entry.tag,
                 static_cast<long>(result.changed), found, AreaWord(found),
                 WasWord(result.found));
    return ExitCode::kTooManyChanges;
  }
  if (result.end == WalkEnd::kBadOffset) {
    console_.Err(kSeekError);
    if (one) {
      console_.Err(dryRun ? kBadOffsetDryOne : kBadOffsetOne, number,
                   entry.tag, offset);
    } else {
      console_.Err(dryRun ? kBadOffsetDryMany : kBadOffsetMany, number,
                   entry.tag, offset, found);
    }
    return ExitCode::kFailure;
  }
  console_.Err(kWriteError, SystemText{directory_});
  console_.Err(kSystemReason, "kx_desc", SystemText{run_->files.recordsName},
               SystemText{result.writeFailure.text()});
  if (one) {
    console_.Err(kRecordNotWrittenOne, number, entry.tag, offset);
  } else {
    console_.Err(kRecordNotWrittenMany, number, entry.tag, offset, found);
  }
  return ExitCode::kFailure;
}

// Puts a run's records on the disk and closes AREAFILE.KX; false when that
// failed, having said why. The count is a promise that the records are on
// the disk, so it is only printed once this succeeded.
bool DescRun::RecordsOnDisk(bool wrote) {
  UpdatableFile& records = *run_->files.updatable;
  Status done = wrote ? records.Sync() : Status();
  if (done.ok()) done = records.Close();
  if (done.ok()) return true;
  console_.Err(kWriteError, SystemText{directory_});
  console_.Err(kSystemReason, "kx_desc", SystemText{run_->files.recordsName},
               SystemText{done.text()});
  return false;
}

ExitCode DescRun::Finish(ExitCode code) {
  // A line that did not reach the log is a failure of the run too, said
  // before the keep, which prunes only after a run that ended well in
  // every way.
  const char* interruption = platform_.Interruption();
  const Status lostBefore = log_ ? log_->FirstLost() : Status();
  auto logFailure = [&](const Status& lost) {
    console_.Err(kLogWriteFailed, "kx_desc", SystemText{log_->Name()},
                 SystemText{lost.text()});
    if (code == ExitCode::kSuccess) code = ExitCode::kFailure;
  };
  if (!lostBefore.ok()) logFailure(lostBefore);
  if (code == ExitCode::kSuccess && interruption == nullptr && options_.keep &&
      !options_.dryRun) {
    Keep();
  }
  // The log's last line says how the run ended; when that line alone
  // fails, what was pruned stays pruned, and the run's status says so.
  if (log_) {
    const std::string how =
        interruption == nullptr ? Console::Text(kLogExit, static_cast<int>(code))
        : log_->WasWaiting()    ? Console::Text(kLogStoppedWaiting, interruption)
                                : Console::Text(kLogStopped, interruption);
    if (const Status lost = log_->Ended(how); !lost.ok() && lostBefore.ok()) {
      logFailure(lost);
    }
  }
  // The backup is said last, whatever ended the run once it could be
  // made: memory running out too.
  SayBackup();
  return code;
}

}  // namespace kx
