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
#include "app/open_files.h"
#include "app/options.h"
#include "app/program.h"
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
bool LockRecords(Platform& platform, BinaryFile& records, Console& console,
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
                         const AreaFiles& files, const BinaryFile& list) {
  const std::optional<FileIdentity> identity = platform.IdentityOf(name);
  if (!identity) return nullptr;
  const struct {
    const BinaryFile& file;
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
bool BackUp(Platform& platform, Console& console, BinaryFile& records,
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

// The records of a run with a backup: it is made just before the first
// record is written, so that it holds the file as this run found it (under
// the run's lock), and a run that writes nothing leaves the backup of an
// earlier run as it was. When it cannot be made, no record is written.
class BackedUpRecords : public AreaRecords {
 public:
  BackedUpRecords(AreaRecords& records, std::function<bool()> backUp)
      : records_(records), backUp_(std::move(backUp)) {}

  bool ReadRecord(std::int32_t offset, std::uint8_t* record) override {
    return records_.ReadRecord(offset, record);
  }

  bool WriteRecord(std::int32_t offset, const std::uint8_t* record) override {
    if (state_ == State::kNotMade) {
      state_ = backUp_() ? State::kMade : State::kFailed;
    }
    return state_ == State::kMade && records_.WriteRecord(offset, record);
  }

  [[nodiscard]] bool made() const { return state_ == State::kMade; }
  [[nodiscard]] bool failed() const { return state_ == State::kFailed; }

 private:
  enum class State { kNotMade, kMade, kFailed };

  AreaRecords& records_;
  const std::function<bool()> backUp_;
  State state_ = State::kNotMade;
};

// Says, as it goes out of scope, that the backup `name` (none: no backup
// was asked for) was left as it was, when `records` never made it.
struct BackupKeptNotice {
  Console& console;
  const BackedUpRecords& records;
  const std::string* name;
  ~BackupKeptNotice() {
    if (name != nullptr && !records.made() && !records.failed()) {
      console.Err(kBackupKept, SystemText{*name});
    }
  }
};

// A run, or with `dryRun` the same run with no lock, and a line instead of
// each dot and each write. A dry run opens the area files as a run does,
// for reading and writing, so that it is refused where the run would be.
ExitCode Update(const Options& options, Platform& platform, Console& console) {
  console.Out(kBanner);
  console.Out(kNotice, Conventions().name);
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  if (!directory.empty()) console.Out(kUsing, SystemText{directory});

  // All three files are opened before anything is read; the first that
  // cannot be opened ends the run, and those opened before are closed as
  // their handles go out of scope.
  const bool dryRun = options.dryRun;
  AreaFiles files = OpenAreaFiles(platform, console, directory,
                                  OpenMode::kReadWrite, kReporting);
  if (!files.records) return ExitCode::kCannotOpen;
  const std::string listName = options.list.value_or(kDefaultListName);
  const std::string shownListName = UpperCased(listName);
  std::unique_ptr<BinaryFile> list =
      OpenList(platform, console, listName, shownListName, kReporting);
  if (!list) return ExitCode::kCannotOpen;
  // A backup renamed over one of the run's own files would destroy it.
  const bool backingUp = !options.backup.empty();
  if (backingUp) {
    if (const char* what =
            RunFileNamed(platform, options.backup, files, *list)) {
      console.Err(kBackupIsRunFile, SystemText{options.backup}, what);
      return ExitCode::kFailure;
    }
  }
  RecordFile file(*files.records);
  BackedUpRecords backedUp(file, [&] {
    return !backingUp ||
           BackUp(platform, console, *files.records, options.backup);
  });
  // Said last, whatever ends the run from here on: a backup that this run
  // had no need to make was left as it was.
  const BackupKeptNotice notice{console, backedUp,
                                backingUp ? &options.backup : nullptr};
  if (!dryRun && !LockRecords(platform, *files.records, console, directory,
                              options.waitSeconds)) {
    return ExitCode::kFailure;
  }

  const std::optional<AreaIndexTable> index =
      LoadIndexOrReport(files, console, directory, kTooManyAreas, "kx_desc");
  if (!index) return ExitCode::kFailure;
  if (options.list) {
    console.Out(kReadingNamed, SystemText{shownListName});
  } else {
    console.Out(kReadingDefault);
  }
  // A list that could not be read to its end is not the network's list: no
  // record is touched on the strength of part of it.
  const std::unique_ptr<ConvertedList> converted =
      InCharset(platform, *list, options.from);
  const LineRead invalidText =
      InvalidTextReporter(console, converted.get(), options.from, "kx_desc");
  Utf8Watch watch(*list);
  // Only the first line for each of the suite's tags can change a record:
  // no other is kept.
  TagSet suiteTags = TagsOf(index->entries);
  std::vector<std::int32_t> positions;
  const std::optional<TextList> entries = ReadBackboneList(
      converted ? *converted : static_cast<BinaryFile&>(watch),
      [&](long number, const char* text) {
        console.Out(kInvalidLine, number, text);
      },
      &suiteTags, &positions, invalidText ? &invalidText : nullptr);
  if (!entries) {
    ReportListReadError(console, *list, shownListName, "kx_desc");
    return ExitCode::kFailure;
  }
  if (!converted) ReportUtf8(console, watch, "kx_desc");
  console.Out(kUpdating);

  // A run writes each record it rewrites to the file; a dry run keeps it in
  // memory, so that it sees what the run would see at every later entry.
  const std::vector<AreaMatch> matches =
      MatchAreas(index->entries, *entries,
                 TagIndex(std::move(suiteTags), std::move(positions)));
  KeptRecords kept(*files.records);
  AreaRecords& records = dryRun ? static_cast<AreaRecords&>(kept) : backedUp;
  long changes = 0;
  const WalkResult result = WalkAreas(
      index->entries, WalkPlan{&matches, options.changedOnly}, records,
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
  switch (result.end) {
    case WalkEnd::kBadOffset: {
      console.Err(kSeekError);
      const AreaIndexEntry& entry = index->entries[result.stoppedAt - 1];
      const char* format = dryRun ? (result.found == 1 ? kBadOffsetDryOne
                                                       : kBadOffsetDryMany)
                                  : (result.found == 1 ? kBadOffsetOne
                                                       : kBadOffsetMany);
      console.Err(format, static_cast<unsigned long>(result.stoppedAt),
                  entry.tag, static_cast<long>(entry.recordOffset),
                  static_cast<long>(result.found));
      return ExitCode::kFailure;
    }
    case WalkEnd::kWriteFailed: {
      // A backup that failed has said why, and nothing was written.
      if (backedUp.failed()) return ExitCode::kFailure;
      console.Err(kWriteError, SystemText{directory});
      console.Err(kSystemReason, "kx_desc", SystemText{files.recordsName},
                  SystemText{files.records->Reason()});
      const AreaIndexEntry& entry = index->entries[result.stoppedAt - 1];
      console.Err(result.found == 1 ? kRecordNotWrittenOne
                                    : kRecordNotWrittenMany,
                  static_cast<unsigned long>(result.stoppedAt), entry.tag,
                  static_cast<long>(entry.recordOffset),
                  static_cast<long>(result.found));
      return ExitCode::kFailure;
    }
    case WalkEnd::kDone:
      break;
  }
  // The count is a promise that the records are on the disk, so it is only
  // printed once they were flushed there and the file closed cleanly.
  std::string reason;
  if (!dryRun && result.found > 0 && !files.records->Sync(reason)) {
    console.Err(kWriteError, SystemText{directory});
    console.Err(kSystemReason, "kx_desc", SystemText{files.recordsName},
                SystemText{reason});
    return ExitCode::kFailure;
  }
  if (!files.records->Close() && !dryRun) {
    console.Err(kWriteError, SystemText{directory});
    console.Err(kSystemReason, "kx_desc", SystemText{files.recordsName},
                SystemText{files.records->Reason()});
    return ExitCode::kFailure;
  }
  if (dryRun) {
    console.Out(kDryRunCount, static_cast<long>(result.found),
                AreaWord(result.found), changes);
  } else {
    console.Out(kFoundCount, static_cast<long>(result.found));
  }
  if (NamesNoArea(matches)) console.Err(kNothingListed, "kx_desc");
  (void)list->Close();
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
