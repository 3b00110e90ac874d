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

// How the open of `file` (shown as `shown`) failed, for `status`, with
// the directory it was looked for in when a name taken from the current
// directory found nothing there.
LoadFailure CannotOpen(Platform& platform, const std::string& name,
                       Status status, SearchedIn place, RunFile file,
                       const std::string& shown) {
  LoadFailure failure;
  failure.file = file;
  failure.shown = shown;
  // Where it was looked for matters only when nothing was found there.
  if (status.IsNotFound() && place != SearchedIn::kAsNamed &&
      IsRelativeName(name)) {
    failure.searchedFolder = platform.CurrentDirectory();
    failure.suiteUnnamed = place == SearchedIn::kSuite;
  }
  failure.status = std::move(status);
  return failure;
}

// Opens the area file `name`: for update into `updatable`, or to be read
// into `readable`.
Status OpenAreaFile(Platform& platform, const std::string& name,
                    bool forUpdate, std::unique_ptr<UpdatableFile>& updatable,
                    std::unique_ptr<RandomAccessFile>& readable) {
  if (forUpdate) {
    auto opened = platform.OpenForUpdate(name);
    if (!opened.ok()) return std::move(opened).TakeStatus();
    updatable = std::move(*opened);
    return {};
  }
  auto opened = platform.Open(name);
  if (!opened.ok()) return std::move(opened).TakeStatus();
  readable = std::move(*opened);
  return {};
}

// Opens AREAFILE.KXX, then AREAFILE.KX, in `directory`, for update as the
// plan says; with `recordsName`, the records from that file instead. When
// one cannot be opened, nothing opened stays open.
Loaded<AreaFiles> OpenAreaFiles(Platform& platform, const LoadPlan& plan) {
  const std::string& directory = plan.directory;
  const SearchedIn place =
      directory.empty() ? SearchedIn::kSuite : SearchedIn::kAsNamed;
  AreaFiles files;
  const std::string indexName = directory + kIndexFileName;
  std::unique_ptr<UpdatableFile> index;
  Status opened =
      OpenAreaFile(platform, indexName, plan.forUpdate, index, files.index);
  if (!opened.ok()) {
    return CannotOpen(platform, indexName, std::move(opened), place,
                      RunFile::kIndex, directory);
  }
  if (index) files.index = std::move(index);
  files.indexName = platform.SystemName(indexName);
  const bool named = !plan.recordsName.empty();
  const std::string recordsName =
      named ? plan.recordsName : directory + kRecordFileName;
  opened = OpenAreaFile(platform, recordsName, plan.forUpdate, files.updatable,
                        files.readable);
  if (!opened.ok()) {
    return named ? CannotOpen(platform, recordsName, std::move(opened),
                              SearchedIn::kList, RunFile::kNamedRecords,
                              recordsName)
                 : CannotOpen(platform, recordsName, std::move(opened), place,
                              RunFile::kRecords, directory);
  }
  files.recordsName = platform.SystemName(recordsName);
  return files;
}

// Opens the list `name` as a stream ("-": standard input), shown as
// `shownName`.
Loaded<std::unique_ptr<ByteStream>> OpenList(Platform& platform,
                                             const std::string& name,
                                             const std::string& shownName) {
  const bool standardInput = name == kStandardInputName;
  auto list = standardInput ? platform.OpenStandardInput()
                            : platform.OpenStream(name);
  if (!list.ok()) {
    return CannotOpen(platform, name, std::move(list).TakeStatus(),
                      standardInput ? SearchedIn::kAsNamed : SearchedIn::kList,
                      RunFile::kList, shownName);
  }
  return std::move(*list);
}

// Tells `report` when a list read from `charset` ("" as it is) looks like
// no list, or like a list saved as UTF-8 when read as it is; true when it
// looks like no list.
bool ReportWatched(LoadReport& report, const Utf8Watch& watch,
                   const std::string& charset, const BackboneList& list) {
  // A wide set named reads what a UTF-16 list holds, zeros and all.
  if (CodeUnitSize(charset) == 1) {
    if (watch.StartsWithUtf16Mark()) {
      report.ListLooks(ListLooksLike::kUtf16);
      return true;
    }
    // Only what the reader read counts: a Ctrl-Z that ends the list ends
    // it for this too.
    if (list.heldZero && list.areaLines == 0) {
      report.ListLooks(ListLooksLike::kNotText);
      return true;
    }
  }
  if (!charset.empty()) return false;
  if (watch.StartsWithByteOrderMark()) {
    report.ListLooks(ListLooksLike::kByteOrderMark);
  } else if (watch.ReadsAsUtf8()) {
    report.ListLooks(ListLooksLike::kUtf8);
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

  bool HearsEachLine() const override { return converted_ != nullptr; }

  void LineRead(long number, std::int64_t end) override {
    if (converted_ != nullptr && converted_->InvalidBefore(end)) {
      report_.InvalidText(number, charset_);
    }
  }

  void InvalidLine(long number, const char* text) override {
    report_.InvalidLine(number, text);
  }

 private:
  LoadReport& report_;
  const std::string& charset_;
  ConvertedList* converted_;
};

}  // namespace

Loaded<ListRead> ReadList(Platform& platform, LoadReport& report,
                          ByteStream& list, const std::string& shown,
                          const AreaIndexTable& index, const LoadPlan& plan) {
  Utf8Watch watch(list, plan.charset.empty());
  const std::unique_ptr<ConvertedList> converted =
      InCharset(platform, watch, plan.charset);
  ListToReport reporter(report, plan.charset, converted.get());
  // Where each of the suite's tags has its first entry is noted as the
  // list is read, so that no second pass over the list is needed.
  TagSet suiteTags = TagsOf(index.entries);
  ListReadOptions options;
  options.keep = &suiteTags;
  options.keepAll = !plan.suiteTagsOnly;
  Result<BackboneList> read = ReadBackboneList(
      converted ? *converted : static_cast<ByteStream&>(watch), reporter,
      options);
  if (!read.ok()) {
    LoadFailure failure;
    failure.step = LoadStep::kListRead;
    failure.file = RunFile::kList;
    failure.shown = shown;
    failure.status = std::move(read).TakeStatus().About(shown);
    return failure;
  }
  ListRead got;
  got.noList = ReportWatched(report, watch, plan.charset, *read);
  got.entries = std::move(read->entries);
  got.matches = MatchAreas(
      index.entries, got.entries,
      TagIndex(std::move(suiteTags), std::move(read->firstEntries),
               std::move(read->firstDescriptions)));
  return got;
}

Loaded<OpenedRun> OpenRun(Platform& platform, const LoadPlan& plan) {
  // All three files are opened before anything is read; the first that
  // cannot be opened ends the run, and those opened before are closed as
  // their handles go out of scope.
  OpenedRun run;
  Loaded<AreaFiles> files = OpenAreaFiles(platform, plan);
  if (!files.ok()) return std::move(files).TakeFailure();
  run.files = std::move(*files);
  if (!plan.backup.empty()) {
    // A backup is named as typed: a name of the system's, not the list's.
    run.shownListName = plan.backup;
    Result<BackupSource> backup = OpenBackup(platform, plan.backup);
    if (!backup.ok()) {
      return CannotOpen(platform, plan.backup, std::move(backup).TakeStatus(),
                        SearchedIn::kAsNamed, RunFile::kList, plan.backup);
    }
    run.backup = std::move(*backup);
  } else if (plan.list) {
    run.shownListName = UpperCased(*plan.list);
    Loaded<std::unique_ptr<ByteStream>> list =
        OpenList(platform, *plan.list, run.shownListName);
    if (!list.ok()) return std::move(list).TakeFailure();
    run.list = std::move(*list);
  }
  return run;
}

Loaded<AreaIndexTable> LoadIndex(const AreaFiles& files, const LoadPlan& plan,
                                 std::string* whole) {
  Result<AreaIndexTable> table = LoadAreaIndex(*files.index, whole);
  if (table.ok()) return std::move(*table);
  LoadFailure failure;
  failure.step = LoadStep::kIndexRead;
  failure.file = RunFile::kIndex;
  failure.shown = plan.directory;
  failure.status = std::move(table).TakeStatus().About(files.indexName);
  return failure;
}

Loaded<BackupFields> ReadBackup(BackupSource& backup,
                                const AreaIndexTable& index,
                                const LoadPlan& plan) {
  Result<BackupFields> fields = ReadBackupFields(backup, index.entries);
  if (fields.ok()) return std::move(*fields);
  LoadFailure failure;
  failure.step = LoadStep::kBackupRead;
  failure.file = RunFile::kList;
  failure.shown = plan.backup;
  failure.status = std::move(fields).TakeStatus();
  return failure;
}

std::optional<LoadFailure> ReadListOrBackup(Platform& platform,
                                            LoadReport& report, LoadedRun& run,
                                            const LoadPlan& plan) {
  if (run.list) {
    Loaded<ListRead> read = ReadList(platform, report, *run.list,
                                     run.shownListName, run.index, plan);
    if (!read.ok()) return std::move(read).TakeFailure();
    run.fromList = std::move(*read);
  } else if (run.backup) {
    Loaded<BackupFields> fields = ReadBackup(*run.backup, run.index, plan);
    if (!fields.ok()) return std::move(fields).TakeFailure();
    run.backupFields = std::move(*fields);
  }
  return std::nullopt;
}

std::vector<Status> RefusedToARun(Platform& platform,
                                  const std::string& directory) {
  std::vector<Status> refused;
  for (const char* name : {kIndexFileName, kRecordFileName}) {
    auto opened = platform.OpenForUpdate(directory + name);
    if (opened.ok()) {
      (void)(*opened)->Close();
      continue;
    }
    refused.push_back(std::move(opened).TakeStatus());
  }
  return refused;
}

}  // namespace kx
