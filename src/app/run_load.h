#ifndef KX_APP_RUN_LOAD_H_
#define KX_APP_RUN_LOAD_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/area_match.h"
#include "app/backup_source.h"
#include "app/console.h"
#include "app/exit_codes.h"
#include "list/text_list.h"
#include "platform/platform.h"
#include "suite/area_files.h"

// How both programs start their work: the area files and the list opened,
// the index loaded and the list read, each failure reported as the
// program's own (its message, then the system's reason on standard error).
namespace kx {

struct Reporting {
  Stream messages;      // where "Cannot open ..." and invalid lines go
  const char* program;  // whose lines on standard error give the reason
};

struct AreaFiles {
  std::unique_ptr<RandomAccessFile> index;    // AREAFILE.KXX
  std::unique_ptr<RandomAccessFile> records;  // AREAFILE.KX
  std::string indexName;    // as the system has it, for its messages
  std::string recordsName;
};

// What a program has once its run is loaded.
struct LoadedRun {
  AreaFiles files;
  std::unique_ptr<ByteStream> list;  // null when no list is read
  std::string shownListName;         // the list's name as messages show it
  AreaIndexTable index;
  TextList entries;                  // the list's area lines
  std::vector<AreaMatch> matches;    // each index entry's line, in order
  // With a backup in place of the list: the backup, and each index entry's
  // description field in it.
  std::optional<BackupSource> backup;
  BackupFields backupFields;
  std::string indexBytes;  // with `keepIndex`: every byte of the index
  // The list read looks like no list: one saved as UTF-16 read without
  // --from UTF-16, or a file that holds zero bytes and no area line.
  bool noList = false;
  // Set when loading ended the run: the code it ends with, having said why.
  std::optional<ExitCode> ended;
};

// What to load, and what the program does between the steps.
struct LoadPlan {
  std::string directory;  // the suite's, as KESTRIX names it
  Reporting reporting{Stream::kErr, ""};
  OpenMode mode = OpenMode::kReadOnly;  // of the area files
  std::string recordsName;  // the records from this file instead ("": none)
  std::optional<std::string> list;  // the list's name; none: no list
  // A backup to read in the list's place ("": none), opened as the list
  // would be, its fields read once the index is loaded.
  std::string backup;
  bool keepIndex = false;   // keep every byte of the index as read
  std::string charset;      // the list's character set ("": read as it is)
  const char* tooMany = ""; // the message for more entries than are kept
  // Only the first line for each of the suite's tags is kept, since no
  // other can change a record.
  bool suiteTagsOnly = false;
  // Called once every file is open and before anything is read, then once
  // the index is loaded and before the list is read; a code returned ends
  // the run with it.
  std::function<std::optional<ExitCode>(LoadedRun&)> opened;
  std::function<std::optional<ExitCode>(LoadedRun&)> indexLoaded;
};

// Opens AREAFILE.KXX, AREAFILE.KX and the list, in that order, loads the
// index and reads the list, as `plan` says. The first file that cannot be
// opened ends the run with kCannotOpen, and those opened before are closed;
// an index or a list that cannot be read to its end ends it with kFailure,
// and no record is touched on the strength of part of a list.
[[nodiscard]] LoadedRun LoadRun(Platform& platform, Console& console,
                                const LoadPlan& plan);

// Whether a run could open the area files of `directory` for writing; each
// one it could not is reported with `refused` (the name as the system has
// it, and the system's reason).
[[nodiscard]] bool RunCouldOpen(Platform& platform, Console& console,
                                const std::string& directory,
                                const char* refused);

// The name of the list that is standard input.
inline constexpr char kStandardInputName[] = "-";

}  // namespace kx

#endif  // KX_APP_RUN_LOAD_H_
