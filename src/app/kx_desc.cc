#include "app/kx_desc.h"

#include <cstdint>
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

constexpr Reporting kReporting{Stream::kOut, kOpenFailure, kOpenFailureHere,
                               kOpenFailureNoSuite};

// Holds AREAFILE.KX for this run alone, so that two runs on one suite never
// mix their records: a run that finds it held says so once and waits.
void LockRecords(BinaryFile& records, Console& console,
                 const std::string& directory) {
  LockResult lock = records.Lock(false);
  if (lock == LockResult::kHeld) {
    console.Err(kWaitingForLock, SystemText{directory});
    lock = records.Lock(true);
  }
  if (lock != LockResult::kLocked) console.Err(kCannotLock, SystemText{directory});
}

// Writes a copy of `records` as it is now to `name`, whole or not at all;
// says why when it cannot.
bool BackUp(Platform& platform, Console& console, BinaryFile& records,
            const std::string& name) {
  ReplacementResult backup = platform.CreateReplacement(name);
  auto fail = [&](const std::string& reason) {
    console.Err(kOpenFailure, SystemText{backup.name}, SystemText{reason});
    return false;
  };
  if (!backup.file) return fail(backup.reason);
  std::vector<char> block(std::size_t{1} << 16);
  for (std::int64_t offset = 0;;) {
    const ReadResult got = records.ReadAt(offset, block.data(), block.size());
    if (got.failed) {
      console.Err(kBackupReadError, SystemText{backup.name});
      return false;
    }
    if (got.size == 0) break;
    if (!backup.file->Write(block.data(), got.size)) {
      return fail(backup.file->Reason());
    }
    offset += static_cast<std::int64_t>(got.size);
  }
  return backup.file->Commit() || fail(backup.file->Reason());
}

// A run, or with `dryRun` the same run with every file read-only, no lock,
// and a line instead of each dot and each write.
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
  AreaFiles files = OpenAreaFiles(
      platform, console, directory,
      dryRun ? OpenMode::kReadOnly : OpenMode::kReadWrite, kReporting);
  if (!files.records) return ExitCode::kCannotOpen;
  const std::string listName = options.list.value_or(kDefaultListName);
  const std::string shownListName = UpperCased(listName);
  std::unique_ptr<BinaryFile> list =
      OpenList(platform, console, listName, shownListName, kReporting);
  if (!list) return ExitCode::kCannotOpen;
  if (!dryRun) LockRecords(*files.records, console, directory);

  const std::optional<AreaIndexTable> index =
      LoadIndexOrReport(*files.index, console, directory, kTooManyAreas);
  if (!index) return ExitCode::kFailure;
  if (options.list) {
    console.Out(kReadingNamed, SystemText{shownListName});
  } else {
    console.Out(kReadingDefault);
  }
  // A list that could not be read to its end is not the network's list: no
  // record is touched on the strength of part of it.
  const std::unique_ptr<BinaryFile> converted =
      InCharset(platform, console, *list, options.from, "kx_desc");
  // Only the first line for each of the suite's tags can change a record:
  // no other is kept.
  TagSet suiteTags = TagsOf(index->entries);
  std::vector<std::int32_t> positions;
  const std::optional<TextList> entries = ReadBackboneList(
      converted ? *converted : *list,
      [&](long number, const char* text) {
        console.Out(kInvalidLine, number, text);
      },
      &suiteTags, &positions);
  if (!entries) {
    console.Err(kListReadError, SystemText{shownListName});
    return ExitCode::kFailure;
  }
  if (!options.backup.empty() &&
      !BackUp(platform, console, *files.records, options.backup)) {
    return ExitCode::kFailure;
  }
  console.Out(kUpdating);

  // A run writes each record it rewrites to the file; a dry run keeps it in
  // memory, so that it sees what the run would see at every later entry.
  const std::vector<AreaMatch> matches =
      MatchAreas(index->entries, *entries,
                 TagIndex(std::move(suiteTags), std::move(positions)));
  RecordFile file(*files.records);
  KeptRecords kept(*files.records);
  AreaRecords& records = dryRun ? static_cast<AreaRecords&>(kept) : file;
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
    case WalkEnd::kWriteFailed:
      console.Err(kWriteError, SystemText{directory});
      return ExitCode::kFailure;
    case WalkEnd::kDone:
      break;
  }
  // The count is a promise that the records reached the file, so it is only
  // printed once the file closed cleanly.
  if (!files.records->Close() && !dryRun) {
    console.Err(kWriteError, SystemText{directory});
    return ExitCode::kFailure;
  }
  if (dryRun) {
    console.Out(kDryRunCount, static_cast<long>(result.found),
                AreaWord(result.found), changes);
  } else {
    console.Out(kFoundCount, static_cast<long>(result.found));
  }
  if (NamesNoArea(matches)) console.Err(kNothingListed);
  (void)list->Close();
  return ExitCode::kSuccess;
}

}  // namespace

ExitCode RunKxDesc(const std::vector<std::string>& args, Platform& platform) {
  Console console(platform, LineEnds::kCrLf);
  const Options options = KnownCharset(
      ParseOptions(Program::kKxDesc, args, Conventions().slashHelp), platform);
  return RunCommandLine(console, options, {"kx_desc", kUsage, kHelp, kVersion},
                        [&] { return Update(options, platform, console); });
}

}  // namespace kx
