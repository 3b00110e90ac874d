#ifndef KX_APP_OPEN_FILES_H_
#define KX_APP_OPEN_FILES_H_

#include <memory>
#include <optional>
#include <string>

#include "app/console.h"
#include "platform/platform.h"
#include "list/backbone_list.h"
#include "list/converted_list.h"
#include "list/utf8_watch.h"
#include "suite/area_files.h"

// Opening the files of a run, with the messages for those that cannot be
// opened (the program's own message, then the system's reason), and loading
// the index with the messages for what it holds.
namespace kx {

struct Reporting {
  Stream messages;      // where "Cannot open ..." goes
  const char* program;  // whose lines on standard error give the reason
};

struct AreaFiles {
  std::unique_ptr<BinaryFile> index;    // AREAFILE.KXX
  std::unique_ptr<BinaryFile> records;  // AREAFILE.KX
  std::string indexName;    // as the system has it, for its messages
  std::string recordsName;
};

// Opens AREAFILE.KXX, then AREAFILE.KX, in `directory`; with
// `recordsName`, the records from that file instead. When one cannot be
// opened, reports it and returns no files: nothing opened stays open.
[[nodiscard]] AreaFiles OpenAreaFiles(Platform& platform, Console& console,
                                      const std::string& directory,
                                      OpenMode mode,
                                      const Reporting& reporting,
                                      const std::string& recordsName = "");

// Whether a run could open the area files of `directory` for writing; each
// one it could not is reported with `refused` (the name as the system has
// it, and the system's reason).
[[nodiscard]] bool RunCouldOpen(Platform& platform, Console& console,
                                const std::string& directory,
                                const char* refused);

// The name of the list that is standard input.
inline constexpr char kStandardInputName[] = "-";

// Opens the list `name` as a stream ("-": standard input). When it cannot be
// opened, reports it with `shownName`, the name as the messages show it, and
// returns null.
[[nodiscard]] std::unique_ptr<BinaryFile> OpenList(
    Platform& platform, Console& console, const std::string& name,
    const std::string& shownName, const Reporting& reporting);

// Says on standard error, as `program`'s, when a list read as it is
// looks like a list saved as UTF-8.
void ReportUtf8(Console& console, const Utf8Watch& watch, const char* program);

// `list` read as code page 437 from `charset`; null when no character set
// is named and the list is read as it is.
[[nodiscard]] std::unique_ptr<ConvertedList> InCharset(
    Platform& platform, BinaryFile& list, const std::string& charset);

// For the reading of `converted`: each line that holds a sequence not valid
// in `charset` reported on standard error as `program`'s, with the line's
// number, when it is read. Empty when the list is read as it is.
[[nodiscard]] LineRead InvalidTextReporter(Console& console,
                                           ConvertedList* converted,
                                           const std::string& charset,
                                           const char* program);

// Loads the index from `files`, the area files of `directory`. A read error
// is reported, with the system's reason as `program`'s, and gives none;
// more entries than the table holds are reported with `tooMany` (which may
// name how many the file holds), and the first 2000 are given.
[[nodiscard]] std::optional<AreaIndexTable> LoadIndexOrReport(
    const AreaFiles& files, Console& console, const std::string& directory,
    const char* tooMany, const char* program);

// Says that the list `shownName` could not be read to its end (from
// `list`, which tells why) as `program`.
void ReportListReadError(Console& console, const BinaryFile& list,
                         const std::string& shownName, const char* program);

}  // namespace kx

#endif  // KX_APP_OPEN_FILES_H_
