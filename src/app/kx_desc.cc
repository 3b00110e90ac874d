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
#include "app/run_backup.h"
#include "app/run_guard.h"
#include "app/run_log.h"
#include "list/backbone_list.h"
#include "suite/area_files.h"
#include "suite/area_records.h"
#include "suite/suite.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

constexpr ProgramOutput kOutput{Stream::kOut, "kx_desc"};

// The matches of a restore: each area that the backup covers gets its
// field back; each one it does not is named. kFailure when it covers none
// of the suite's areas, having said so.
std::optional<ExitCode> RestoreMatches(Console& console, const Options& options,
                                       LoadedRun& run) {
  const std::vector<AreaIndexEntry>& entries = run.index.entries;
  std::vector<AreaMatch>& matches = run.fromList.matches;
  matches.assign(entries.size(), AreaMatch{});
  bool covered = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::optional<DescriptionField>& field = run.backupFields[i];
    if (field) {
      matches[i].listed = true;
      matches[i].field = field;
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
  DryRunRecords records(run.files.records());
  long changes = 0;
  (void)WalkAreas(run.index.entries,
                  WalkPlan{&run.fromList.matches, false, nullptr, -1},
                  records, [&](const AreaStep& step) {
                    changes += step.outcome == AreaOutcome::kFound && !step.same;
                  });
  return changes;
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
              SystemText{result.writeFailure.text()});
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
  Status done = wrote ? records.Sync() : Status();
  if (done.ok()) done = records.Close();
  if (done.ok()) return true;
  console.Err(kWriteError, SystemText{directory});
  console.Err(kSystemReason, "kx_desc", SystemText{run.files.recordsName},
              SystemText{done.text()});
  return false;
}

// Opens, guards and loads a run (a dry run opens the area files as a run
// does, for reading and writing, so that it is refused where the run would
// be); with --restore, the descriptions come from the backup in place of a
// list.
Result<LoadedRun, ExitCode> LoadUpdate(const Options& options,
                                       Platform& platform, Console& console,
                                       const std::string& directory,
                                       std::optional<RunLog>& log,
                                       BackupNotice& notice) {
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
  Loaded<OpenedRun> opened = OpenRun(platform, plan);
  if (!opened.ok()) return report.Failed(opened.failure());
  LoadedRun run(std::move(*opened));
  if (const auto ended =
          GuardRun(options, platform, console, run, directory, log, notice)) {
    return *ended;
  }
  Loaded<AreaIndexTable> index =
      LoadIndex(run.files, plan,
                options.backups.empty() ? nullptr : &run.indexBytes);
  if (!index.ok()) return report.Failed(index.failure());
  run.index = std::move(*index);
  if (run.index.overflow) console.Err(kTooManyAreas);
  if (restore || options.list) {
    console.Out(kReadingNamed, SystemText{run.shownListName});
  } else {
    console.Out(kReadingDefault);
  }
  if (const auto ended = ReadListOrBackup(platform, report, run, plan)) {
    return report.Failed(*ended);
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
  DryRunRecords kept(run.files.records());
  AreaRecords& records = dryRun ? static_cast<AreaRecords&>(kept) : backed;
  WalkPlan walk{&run.fromList.matches, options.changedOnly, nullptr,
                limit.value_or(-1)};
  if (!dryRun) walk.stopRequested = [&] { return platform.Interruption() != nullptr; };
  const WalkResult result = WalkAreas(
      run.index.entries, walk, records, [&](const AreaStep& step) {
        if (step.outcome == AreaOutcome::kNoRecord) {
          console.Err(kRecordUnreadable, step.entry->tag,
                      static_cast<long>(step.entry->recordOffset));
          if (!step.readFailure.ok()) {
            console.Err(kSystemReason, "kx_desc",
                        SystemText{run.files.recordsName},
                        SystemText{step.readFailure.text()});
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
    (void)run.files.records().Close();
    console.Out(kDryRunCount, static_cast<long>(result.found),
                AreaWord(result.found), changes);
  } else {
    if (!RecordsOnDisk(console, run, directory, result.found > 0)) {
      return ExitCode::kFailure;
    }
    console.Out(kFoundCount, static_cast<long>(result.found));
  }
  if (options.restore.empty() && NamesNoArea(run.fromList.matches)) {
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
  Result<LoadedRun, ExitCode> loaded =
      LoadUpdate(options, platform, console, directory, log, notice);
  if (!loaded.ok()) return loaded.failure();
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
  const bool logFailed = log && !log->FirstLost().ok();
  auto logFailure = [&](const Status& lost) {
    console.Err(kLogWriteFailed, "kx_desc", SystemText{log->Name()},
                SystemText{lost.text()});
    if (code == ExitCode::kSuccess) code = ExitCode::kFailure;
  };
  if (logFailed) logFailure(log->FirstLost());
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
    if (const Status lost = log->Ended(how); !lost.ok() && !logFailed) {
      logFailure(lost);
    }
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
