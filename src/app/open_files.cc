/*
 * Opens the area files and the list a run works on and turns each failure into console messages.
 * The openers pass their results through one helper, which either hands over the file or reports
 * and gives null, so callers need only test the pointer. A successful OpenAreaFiles has to come
 * before LoadIndexOrReport, which reads the index without testing it. The remaining functions deal
 * with a list's character set and with errors met while reading.
 */
#include "app/open_files.h"

#include <utility>

#include "app/messages.h"
#include "list/converted_list.h"
#include "strings/string_routines.h"
#include "suite/suite.h"

namespace kx {
namespace {

// Writes `format` with `args` to the stream `reporting` names.
template <typename... Args>
void Report(Console& console, const Reporting& reporting, const char* format,
            const Args&... args) {
  if (reporting.messages == Stream::kOut) {
    console.Out(format, args...);
  } else {
    console.Err(format, args...);
  }
}

// Where a name that did not open was looked for.
enum class Place {
  kAsNamed,  // the name says it
  kSuite,    // an area file, with KESTRIX naming no directory
  kList,     // the list
};

// `opened`, or when it did not open, `message` with `shownName`, then the
// name as the system has it and the system's reason on standard error, with
// the current directory where a name taken from it found nothing.
std::unique_ptr<BinaryFile> OpenedOrReported(Platform& platform,
                                             Console& console,
                                             OpenResult opened, Place place,
                                             const Reporting& reporting,
                                             const char* message,
                                             const std::string& shownName) {
  if (opened.file) return std::move(opened.file);
  // This first message goes to the stream the caller chose, while the reason below goes to
  // standard error whichever that was.
  Report(console, reporting, message, SystemText{shownName});
  // Where it was looked for matters only when nothing was found there.
  const std::string here = opened.relative && opened.notFound
                               ? platform.CurrentDirectory()
                               : "";
  // `here` is also empty when the name was not relative or the failure was something other than
  // not found. With an empty directory, a missing index gets the kSuite message with the current
  // directory; with a directory given, the place is kAsNamed and the plain reason is enough.
  if (here.empty() || place == Place::kAsNamed) {
    console.Err(kSystemReason, reporting.program, SystemText{opened.name},
                SystemText{opened.reason});
  } else {
    console.Err(place == Place::kSuite ? kOpenFailureNoSuite : kOpenFailureHere,
                reporting.program, SystemText{opened.name},
                SystemText{opened.reason}, SystemText{here});
  }
  return nullptr;
}

}  // namespace

// The records are tried only once the index is open, so at most one of the two is reported.
// `directory` is put straight in front of the file names, so unless empty it must already end in
// its separator.
AreaFiles OpenAreaFiles(Platform& platform, Console& console,
                        const std::string& directory, OpenMode mode,
                        const Reporting& reporting,
                        const std::string& recordsName) {
  const Place place = directory.empty() ? Place::kSuite : Place::kAsNamed;
  AreaFiles files;
  OpenResult index = platform.Open(directory + kIndexFileName, mode);
  // The name is copied before `index` is moved from on the next line; afterwards it could not be
  // relied on.
  files.indexName = index.name;
  files.index = OpenedOrReported(platform, console, std::move(index), place,
                                 reporting, kCannotOpenIndex, directory);
  if (!files.index) return {};
  OpenResult records = platform.Open(
      recordsName.empty() ? directory + kRecordFileName : recordsName, mode);
  files.recordsName = records.name;
  if (recordsName.empty()) {
    files.records = OpenedOrReported(platform, console, std::move(records),
                                     place, reporting, kCannotOpenRecords,
                                     directory);
  } else {
    // A records file named by the caller is reported under that name, not the directory, and may
    // have the current directory added.
    files.records = OpenedOrReported(platform, console, std::move(records),
                                     Place::kList, reporting,
                                     kAreasCannotOpenNamed, recordsName);
  }
  // Returning a fresh AreaFiles destroys `files` and with it the index already opened, so callers
  // get both files or neither.
  if (!files.records) return {};
  return files;
}

// Unlike OpenAreaFiles, this goes on after a failure, so when both files are refused both are
// reported.
bool RunCouldOpen(Platform& platform, Console& console,
                  const std::string& directory, const char* refused) {
  bool could = true;
  for (const char* name : {kIndexFileName, kRecordFileName}) {
    const OpenResult opened =
        platform.Open(directory + name, OpenMode::kReadWrite);
    // The open was only a test and nothing was written, so the result of closing is dropped.
    if (opened.file) {
      (void)opened.file->Close();
      continue;
    }
    console.Err(refused, SystemText{opened.name}, SystemText{opened.reason});
    could = false;
  }
  return could;
}

std::unique_ptr<BinaryFile> OpenList(Platform& platform, Console& console,
                                     const std::string& name,
                                     const std::string& shownName,
                                     const Reporting& reporting) {
  // Only the exact name "-" means standard input; a file of that name can still be reached as
  // "./-".
  if (name == kStandardInputName) {
    return OpenedOrReported(platform, console, platform.OpenStandardInput(),
                            Place::kAsNamed, reporting, kCannotFindList,
                            shownName);
  }
  return OpenedOrReported(platform, console,
                          platform.Open(name, OpenMode::kStream), Place::kList,
                          reporting, kCannotFindList, shownName);
}

void ReportUtf8(Console& console, const Utf8Watch& watch, const char* program) {
  // The byte order mark is tested first, so a list that has one and also reads as UTF-8 gets a
  // single message.
  if (watch.StartsWithByteOrderMark()) {
    console.Err(kByteOrderMark, program);
  } else if (watch.ReadsAsUtf8()) {
    console.Err(kListInUtf8, program);
  }
}

std::unique_ptr<ConvertedList> InCharset(Platform& platform, BinaryFile& list,
                                         const std::string& charset) {
  if (charset.empty()) return nullptr;
  // UTF-8, the usual set of a list that is not the suite's own, is decoded
  // here, without a call to the system for each piece.
  if (EqualIgnoringCase(charset, "UTF-8") || EqualIgnoringCase(charset, "UTF8")) {
    return std::make_unique<ConvertedList>(list, ConvertedList::FromUtf8{});
  }
  return std::make_unique<ConvertedList>(list, platform.OpenDecoder(charset));
}

LineRead InvalidTextReporter(Console& console, ConvertedList* converted,
                             const std::string& charset, const char* program) {
  if (converted == nullptr) return {};
  // The returned function keeps references to `console` and `charset` and the bare pointers
  // `converted` and `program`, so all four must outlive it. Passing a temporary string as
  // `charset` would leave it dangling.
  return [&console, converted, &charset, program](long number,
                                                 std::int64_t end) {
    if (converted->InvalidBefore(end)) {
      console.Err(kInvalidText, program, number, SystemText{charset});
    }
  };
}

std::optional<AreaIndexTable> LoadIndexOrReport(const AreaFiles& files,
                                                Console& console,
                                                const std::string& directory,
                                                const char* tooMany,
                                                const char* program) {
  AreaIndexTable table = LoadAreaIndex(*files.index);
  // A failed read is settled first, so a table cut short by an error is never returned or judged
  // for overflow.
  if (table.readFailed) {
    console.Err(kIndexReadError, SystemText{directory});
    console.Err(kSystemReason, program, SystemText{files.indexName},
                SystemText{files.index->Reason()});
    return std::nullopt;
  }
  // Overflow does not stop the run: with 2500 entries in the file, the message is given 2500 and
  // the caller still gets the table.
  if (table.overflow) {
    console.Err(tooMany, static_cast<unsigned long>(table.fileEntries));
  }
  return table;
}

// Both lines use `shownName`, where the index's reason line uses the name the system has.
void ReportListReadError(Console& console, const BinaryFile& list,
                         const std::string& shownName, const char* program) {
  console.Err(kListReadError, SystemText{shownName});
  console.Err(kSystemReason, program, SystemText{shownName},
              SystemText{list.Reason()});
}

}  // namespace kx
