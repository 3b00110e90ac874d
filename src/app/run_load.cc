#include "app/run_load.h"

#include <utility>

#include "list/backbone_list.h"
#include "list/tag_index.h"
#include "list/utf8_watch.h"

#include "app/messages.h"
#include "list/converted_list.h"
#include "strings/string_routines.h"
#include "strings/utf8.h"
#include "suite/suite.h"

namespace kx {
namespace {

// Writes `message` with `args` to the stream `output` names.
template <typename... Kinds, typename... Args>
void Report(Console& console, const ProgramOutput& output,
            const Message<Kinds...>& message, const Args&... args) {
  if (output.messages == Stream::kOut) {
    console.Out(message, args...);
  } else {
    console.Err(message, args...);
  }
}

// Where a name that did not open was looked for.
enum class SearchedIn {
  kAsNamed,  // the name says it
  kSuite,    // an area file, with KESTRIX naming no directory
  kList,     // the list
};

// `opened`'s file, or when it did not open, `message` with `shownName`, then the
// name as the system has it and the system's reason on standard error, with
// the current directory where a name taken from it found nothing.
template <typename File>
std::unique_ptr<File> OpenedOrReported(Platform& platform, Console& console,
                                       Opened<File> opened, SearchedIn place,
                                       const ProgramOutput& output,
                                       const Message<Text>& message,
                                       const std::string& shownName) {
  if (opened.file) return std::move(opened.file);
  Report(console, output, message, SystemText{shownName});
  // Where it was looked for matters only when nothing was found there.
  const std::string here = opened.relative && opened.notFound
                               ? platform.CurrentDirectory()
                               : "";
  if (here.empty() || place == SearchedIn::kAsNamed) {
    console.Err(kSystemReason, output.program, SystemText{opened.name},
                SystemText{opened.reason});
  } else {
    console.Err(place == SearchedIn::kSuite ? kOpenFailureNoSuite : kOpenFailureHere,
                output.program, SystemText{opened.name},
                SystemText{opened.reason}, SystemText{here});
  }
  return nullptr;
}

// Opens the area file `name` to be read, or with `forUpdate` for update,
// giving the file opened for update to `updatable` as well.
OpenResult OpenAreaFile(Platform& platform, const std::string& name,
                        bool forUpdate, UpdatableFile** updatable) {
  if (!forUpdate) return platform.Open(name);
  UpdateResult opened = platform.OpenForUpdate(name);
  if (updatable != nullptr) *updatable = opened.file.get();
  return OpenResult{std::move(opened.file), std::move(opened.name),
                    std::move(opened.reason), opened.relative,
                    opened.notFound};
}

// Opens AREAFILE.KXX, then AREAFILE.KX, in `directory`; with
// `recordsName`, the records from that file instead. When one cannot be
// opened, reports it and returns no files: nothing opened stays open.
AreaFiles OpenAreaFiles(Platform& platform, Console& console,
                        const std::string& directory, bool forUpdate,
                        const ProgramOutput& output,
                        const std::string& recordsName) {
  const SearchedIn place = directory.empty() ? SearchedIn::kSuite : SearchedIn::kAsNamed;
  AreaFiles files;
  OpenResult index = OpenAreaFile(platform, directory + kIndexFileName,
                                  forUpdate, nullptr);
  files.indexName = index.name;
  files.index = OpenedOrReported(platform, console, std::move(index), place,
                                 output, kCannotOpenIndex, directory);
  if (!files.index) return {};
  OpenResult records = OpenAreaFile(
      platform, recordsName.empty() ? directory + kRecordFileName : recordsName,
      forUpdate, &files.updatable);
  files.recordsName = records.name;
  if (recordsName.empty()) {
    files.records = OpenedOrReported(platform, console, std::move(records),
                                     place, output, kCannotOpenRecords,
                                     directory);
  } else {
    files.records = OpenedOrReported(platform, console, std::move(records),
                                     SearchedIn::kList, output,
                                     kAreasCannotOpenNamed, recordsName);
  }
  if (!files.records) return {};
  return files;
}

// Opens the list `name` as a stream ("-": standard input). When it cannot be
// opened, reports it with `shownName`, the name as the messages show it, and
// returns null.
std::unique_ptr<ByteStream> OpenList(Platform& platform, Console& console,
                                     const std::string& name,
                                     const std::string& shownName,
                                     const ProgramOutput& output) {
  if (name == kStandardInputName) {
    return OpenedOrReported(platform, console, platform.OpenStandardInput(),
                            SearchedIn::kAsNamed, output, kCannotFindList,
                            shownName);
  }
  return OpenedOrReported(platform, console,
                          platform.OpenStream(name), SearchedIn::kList,
                          output, kCannotFindList, shownName);
}

// Says on standard error, as `program`'s, when a list read from
// `charset` ("" as it is) looks like no list, or like a list saved as
// UTF-8 when read as it is; true when it looks like no list.
bool ReportWatched(Console& console, const Utf8Watch& watch,
                   const std::string& charset, long areaLines,
                   const char* program) {
  // A wide set named reads what a UTF-16 list holds, zeros and all.
  if (CodeUnitSize(charset) == 1) {
    if (watch.StartsWithUtf16Mark()) {
      console.Err(kListInUtf16, program);
      return true;
    }
    if (watch.HoldsZeroByte() && areaLines == 0) {
      console.Err(kNotATextList, program);
      return true;
    }
  }
  if (!charset.empty()) return false;
  if (watch.StartsWithByteOrderMark()) {
    console.Err(kByteOrderMark, program);
  } else if (watch.ReadsAsUtf8()) {
    console.Err(kListInUtf8, program);
  }
  return false;
}

// `list` read as code page 437 from `charset`; null when no character set
// is named and the list is read as it is.
std::unique_ptr<ConvertedList> InCharset(Platform& platform, ByteStream& list,
                                         const std::string& charset) {
  if (charset.empty()) return nullptr;
  // UTF-8, the usual set of a list that is not the suite's own, is decoded
  // here, without a call to the system for each piece.
  if (EqualIgnoringCase(charset, "UTF-8") || EqualIgnoringCase(charset, "UTF8")) {
    return std::make_unique<ConvertedList>(list, ConvertedList::FromUtf8{});
  }
  return std::make_unique<ConvertedList>(list, platform.OpenDecoder(charset));
}

// What the reading of a run's list says as it goes: each invalid line,
// and with `converted`, each line that holds a sequence not valid in
// `charset`, on standard error as `program`'s, with the line's number.
class LoadReporter : public ListReporter {
 public:
  LoadReporter(Console& console, const LoadPlan& plan,
               ConvertedList* converted)
      : console_(console), plan_(plan), converted_(converted) {}

  void LineRead(long number, std::int64_t end) override {
    if (converted_ != nullptr && converted_->InvalidBefore(end)) {
      console_.Err(kInvalidText, plan_.output.program, number,
                   SystemText{plan_.charset});
    }
  }

  void InvalidLine(long number, const char* text) override {
    Report(console_, plan_.output, kInvalidLine, number, text);
  }

  void ReadFailed(const std::string& reason) override { failure = reason; }

  std::string failure;  // the system's text for the read that failed

 private:
  Console& console_;
  const LoadPlan& plan_;
  ConvertedList* converted_;
};

// Says that the list `shownName` could not be read to its end, and the
// system's `reason`, as `program`.
void ReportListReadError(Console& console, const std::string& reason,
                         const std::string& shownName, const char* program) {
  console.Err(kListReadError, SystemText{shownName});
  console.Err(kSystemReason, program, SystemText{shownName},
              SystemText{reason});
}

}  // namespace

Made<ListRead> ReadList(Platform& platform, Console& console,
                        const OpenedRun& run, const AreaIndexTable& index,
                        const LoadPlan& plan) {
  const char* program = plan.output.program;
  Utf8Watch watch(*run.list, plan.charset.empty());
  const std::unique_ptr<ConvertedList> converted =
      InCharset(platform, watch, plan.charset);
  LoadReporter reporter(console, plan, converted.get());
  // Where each of the suite's tags has its first entry is noted as the
  // list is read, so that no second pass over the list is needed.
  TagSet suiteTags = TagsOf(index.entries);
  ListReadOptions options;
  options.keep = &suiteTags;
  options.keepAll = !plan.suiteTagsOnly;
  std::optional<BackboneList> list = ReadBackboneList(
      converted ? *converted : static_cast<ByteStream&>(watch), reporter,
      options);
  if (!list) {
    ReportListReadError(console, reporter.failure, run.shownListName, program);
    return ExitCode::kFailure;
  }
  ListRead read;
  read.noList =
      ReportWatched(console, watch, plan.charset, list->areaLines, program);
  read.entries = std::move(list->entries);
  read.matches = MatchAreas(
      index.entries, read.entries,
      TagIndex(std::move(suiteTags), std::move(list->firstEntries)));
  return read;
}

Made<OpenedRun> OpenRun(Platform& platform, Console& console,
                        const LoadPlan& plan) {
  // All three files are opened before anything is read; the first that
  // cannot be opened ends the run, and those opened before are closed as
  // their handles go out of scope.
  OpenedRun run;
  run.files = OpenAreaFiles(platform, console, plan.directory, plan.forUpdate,
                            plan.output, plan.recordsName);
  if (!run.files.records) return ExitCode::kCannotOpen;
  if (!plan.backup.empty()) {
    // A backup is named as typed: a name of the system's, not the list's.
    run.shownListName = plan.backup;
    BackupOpened backup = OpenBackup(platform, plan.backup);
    if (!backup.source) {
      (void)OpenedOrReported(platform, console, std::move(backup.failure),
                             SearchedIn::kAsNamed, plan.output, kCannotFindList,
                             plan.backup);
      return ExitCode::kCannotOpen;
    }
    run.backup = std::move(backup.source);
  } else if (plan.list) {
    run.shownListName = UpperCased(*plan.list);
    run.list = OpenList(platform, console, *plan.list, run.shownListName,
                        plan.output);
    if (!run.list) return ExitCode::kCannotOpen;
  }
  return run;
}

Made<AreaIndexTable> LoadIndex(Console& console, const OpenedRun& run,
                               const LoadPlan& plan, std::string* whole) {
  AreaIndexTable table = LoadAreaIndex(*run.files.index, whole);
  if (table.readFailed) {
    console.Err(kIndexReadError, SystemText{plan.directory});
    console.Err(kSystemReason, plan.output.program,
                SystemText{run.files.indexName},
                SystemText{table.failure});
    return ExitCode::kFailure;
  }
  return table;
}

Made<BackupFields> ReadBackup(Console& console, OpenedRun& run,
                              const AreaIndexTable& index,
                              const LoadPlan& plan) {
  BackupFields fields = ReadBackupFields(*run.backup, index.entries);
  if (fields.readFailed) {
    console.Err(kBackupReadError, SystemText{plan.backup});
    console.Err(kSystemReason, plan.output.program,
                SystemText{fields.failedName}, SystemText{fields.reason});
    return ExitCode::kFailure;
  }
  return fields;
}

std::optional<ExitCode> ReadListOrBackup(Platform& platform, Console& console,
                                         LoadedRun& run, const LoadPlan& plan) {
  if (run.list) {
    Made<ListRead> read = ReadList(platform, console, run, run.index, plan);
    if (!read) return read.Ended();
    static_cast<ListRead&>(run) = std::move(*read);
  } else if (run.backup) {
    Made<BackupFields> fields = ReadBackup(console, run, run.index, plan);
    if (!fields) return fields.Ended();
    run.backupFields = std::move(*fields);
  }
  return std::nullopt;
}

bool RunCouldOpen(Platform& platform, Console& console,
                  const std::string& directory,
                  const Message<Text, Text>& refused) {
  bool could = true;
  for (const char* name : {kIndexFileName, kRecordFileName}) {
    const UpdateResult opened = platform.OpenForUpdate(directory + name);
    if (opened.file) {
      (void)opened.file->Close();
      continue;
    }
    console.Err(refused, SystemText{opened.name}, SystemText{opened.reason});
    could = false;
  }
  return could;
}

}  // namespace kx
