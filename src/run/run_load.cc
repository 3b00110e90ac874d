#include "run/run_load.h"

#include <utility>

#include "list/backbone_list.h"
#include "list/tag_index.h"
#include "list/utf8_watch.h"

#include "list/converted_list.h"
#include "strings/string_routines.h"
#include "strings/utf8.h"
#include "suite/suite.h"

namespace kx {
namespace {

// Where a name that did not open was looked for.
enum class SearchedIn {
  kAsNamed,  // the name says it
  kSuite,    // an area file, with KESTRIX naming no directory
  kList,     // the list
};

// `opened`'s file, or when it did not open, null, having told `report` of
// `file` (shown as `shown`) and, where a name taken from the current
// directory found nothing there, of that directory.
template <typename File>
std::unique_ptr<File> OpenedOrReported(Platform& platform, LoadReport& report,
                                       Opened<File> opened, SearchedIn place,
                                       RunFile file, const std::string& shown) {
  if (opened.file) return std::move(opened.file);
  OpenFailure failure;
  failure.file = file;
  failure.shown = shown;
  failure.name = std::move(opened.name);
  failure.reason = std::move(opened.reason);
  // Where it was looked for matters only when nothing was found there.
  if (opened.relative && opened.notFound && place != SearchedIn::kAsNamed) {
    failure.here = platform.CurrentDirectory();
    failure.noSuite = place == SearchedIn::kSuite;
  }
  report.CannotOpen(failure);
  return nullptr;
}

// Opens the area file `name` to be read, or with `forUpdate` for update,
// giving the file opened for update to `updatable` as well.
OpenResult OpenAreaFile(Platform& platform, const std::string& name,
                        bool forUpdate, UpdatableFile** updatable) {
  if (!forUpdate) return platform.Open(name);
  UpdateResult opened = platform.OpenForUpdate(name);
  if (updatable != nullptr) *updatable = opened.file.get();
  return OpenedAs<RandomAccessFile>(std::move(opened));
}

// Opens AREAFILE.KXX, then AREAFILE.KX, in `directory`; with
// `recordsName`, the records from that file instead. When one cannot be
// opened, reports it and returns no files: nothing opened stays open.
AreaFiles OpenAreaFiles(Platform& platform, LoadReport& report,
                        const std::string& directory, bool forUpdate,
                        const std::string& recordsName) {
  const SearchedIn place = directory.empty() ? SearchedIn::kSuite : SearchedIn::kAsNamed;
  AreaFiles files;
  OpenResult index = OpenAreaFile(platform, directory + kIndexFileName,
                                  forUpdate, nullptr);
  files.indexName = index.name;
  files.index = OpenedOrReported(platform, report, std::move(index), place,
                                 RunFile::kIndex, directory);
  if (!files.index) return {};
  OpenResult records = OpenAreaFile(
      platform, recordsName.empty() ? directory + kRecordFileName : recordsName,
      forUpdate, &files.updatable);
  files.recordsName = records.name;
  if (recordsName.empty()) {
    files.records = OpenedOrReported(platform, report, std::move(records),
                                     place, RunFile::kRecords, directory);
  } else {
    files.records = OpenedOrReported(platform, report, std::move(records),
                                     SearchedIn::kList, RunFile::kNamedRecords,
                                     recordsName);
  }
  if (!files.records) return {};
  return files;
}

// Opens the list `name` as a stream ("-": standard input). When it cannot be
// opened, reports it with `shownName`, the name as the messages show it, and
// returns null.
std::unique_ptr<ByteStream> OpenList(Platform& platform, LoadReport& report,
                                     const std::string& name,
                                     const std::string& shownName) {
  if (name == kStandardInputName) {
    return OpenedOrReported(platform, report, platform.OpenStandardInput(),
                            SearchedIn::kAsNamed, RunFile::kList, shownName);
  }
  return OpenedOrReported(platform, report, platform.OpenStream(name),
                          SearchedIn::kList, RunFile::kList, shownName);
}

// Tells `report` when a list read from `charset` ("" as it is) looks like
// no list, or like a list saved as UTF-8 when read as it is; true when it
// looks like no list.
bool ReportWatched(LoadReport& report, const Utf8Watch& watch,
                   const std::string& charset, const BackboneList& list) {
  // A wide set named reads what a UTF-16 list holds, zeros and all.
  if (CodeUnitSize(charset) == 1) {
    if (watch.StartsWithUtf16Mark()) {
      report.ListLooks(ListLook::kUtf16);
      return true;
    }
    // Only what the reader read counts: a Ctrl-Z that ends the list ends
    // it for this too.
    if (list.heldZero && list.areaLines == 0) {
      report.ListLooks(ListLook::kNotText);
      return true;
    }
  }
  if (!charset.empty()) return false;
  if (watch.StartsWithByteOrderMark()) {
    report.ListLooks(ListLook::kByteOrderMark);
  } else if (watch.ReadsAsUtf8()) {
    report.ListLooks(ListLook::kUtf8);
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

// What the reading of a run's list says as it goes, to `report`: each
// invalid line, and with `converted`, each line that holds a sequence not
// valid in `charset`.
class ListToReport : public ListReporter {
 public:
  ListToReport(LoadReport& report, const std::string& charset,
               ConvertedList* converted)
      : report_(report), charset_(charset), converted_(converted) {}

  void LineRead(long number, std::int64_t end) override {
    if (converted_ != nullptr && converted_->InvalidBefore(end)) {
      report_.InvalidText(number, charset_);
    }
  }

  void InvalidLine(long number, const char* text) override {
    report_.InvalidLine(number, text);
  }

  void ReadFailed(const std::string& reason) override { failure = reason; }

  std::string failure;  // the system's text for the read that failed

 private:
  LoadReport& report_;
  const std::string& charset_;
  ConvertedList* converted_;
};

}  // namespace

Made<ListRead> ReadList(Platform& platform, LoadReport& report,
                        const OpenedRun& run, const AreaIndexTable& index,
                        const LoadPlan& plan) {
  Utf8Watch watch(*run.list, plan.charset.empty());
  const std::unique_ptr<ConvertedList> converted =
      InCharset(platform, watch, plan.charset);
  ListToReport reporter(report, plan.charset, converted.get());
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
    report.ListUnreadable(run.shownListName, reporter.failure);
    return LoadFailure::kUnreadable;
  }
  ListRead read;
  read.noList = ReportWatched(report, watch, plan.charset, *list);
  read.entries = std::move(list->entries);
  read.matches = MatchAreas(
      index.entries, read.entries,
      TagIndex(std::move(suiteTags), std::move(list->firstEntries)));
  return read;
}

Made<OpenedRun> OpenRun(Platform& platform, LoadReport& report,
                        const LoadPlan& plan) {
  // All three files are opened before anything is read; the first that
  // cannot be opened ends the run, and those opened before are closed as
  // their handles go out of scope.
  OpenedRun run;
  run.files = OpenAreaFiles(platform, report, plan.directory, plan.forUpdate,
                            plan.recordsName);
  if (!run.files.records) return LoadFailure::kCannotOpen;
  if (!plan.backup.empty()) {
    // A backup is named as typed: a name of the system's, not the list's.
    run.shownListName = plan.backup;
    BackupOpened backup = OpenBackup(platform, plan.backup);
    if (!backup.source) {
      (void)OpenedOrReported(platform, report, std::move(backup.failure),
                             SearchedIn::kAsNamed, RunFile::kList, plan.backup);
      return LoadFailure::kCannotOpen;
    }
    run.backup = std::move(backup.source);
  } else if (plan.list) {
    run.shownListName = UpperCased(*plan.list);
    run.list = OpenList(platform, report, *plan.list, run.shownListName);
    if (!run.list) return LoadFailure::kCannotOpen;
  }
  return run;
}

Made<AreaIndexTable> LoadIndex(LoadReport& report, const OpenedRun& run,
                               const LoadPlan& plan, std::string* whole) {
  AreaIndexTable table = LoadAreaIndex(*run.files.index, whole);
  if (table.readFailed) {
    report.IndexUnreadable(plan.directory, run.files.indexName, table.failure);
    return LoadFailure::kUnreadable;
  }
  return table;
}

Made<BackupFields> ReadBackup(LoadReport& report, OpenedRun& run,
                              const AreaIndexTable& index,
                              const LoadPlan& plan) {
  BackupFields fields = ReadBackupFields(*run.backup, index.entries);
  if (fields.readFailed) {
    report.BackupUnreadable(plan.backup, fields.failedName, fields.reason);
    return LoadFailure::kUnreadable;
  }
  return fields;
}

std::optional<LoadFailure> ReadListOrBackup(Platform& platform,
                                            LoadReport& report, LoadedRun& run,
                                            const LoadPlan& plan) {
  if (run.list) {
    Made<ListRead> read = ReadList(platform, report, run, run.index, plan);
    if (!read) return read.Ended();
    static_cast<ListRead&>(run) = std::move(*read);
  } else if (run.backup) {
    Made<BackupFields> fields = ReadBackup(report, run, run.index, plan);
    if (!fields) return fields.Ended();
    run.backupFields = std::move(*fields);
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> RefusedToARun(
    Platform& platform, const std::string& directory) {
  std::vector<std::pair<std::string, std::string>> refused;
  for (const char* name : {kIndexFileName, kRecordFileName}) {
    const UpdateResult opened = platform.OpenForUpdate(directory + name);
    if (opened.file) {
      (void)opened.file->Close();
      continue;
    }
    refused.emplace_back(opened.name, opened.reason);
  }
  return refused;
}

}  // namespace kx
