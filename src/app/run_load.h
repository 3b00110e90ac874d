#ifndef KX_APP_RUN_LOAD_H_
#define KX_APP_RUN_LOAD_H_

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

struct ProgramOutput {
  Stream messages;      // where "Cannot open ..." and invalid lines go
  const char* program;  // whose lines on standard error give the reason
};

struct AreaFiles {
  std::unique_ptr<RandomAccessFile> index;    // AREAFILE.KXX
  std::unique_ptr<RandomAccessFile> records;  // AREAFILE.KX
  // The records once more, when they were opened for update: the file that
  // a run locks, writes and flushes. Null when they were opened to be read.
  UpdatableFile* updatable = nullptr;
  std::string indexName;    // as the system has it, for its messages
  std::string recordsName;
};

// What a step of loading a run made, or the code the run ends with, the
// step having said why.
template <typename T>
class Made {
 public:
  Made(T value) : value_(std::move(value)) {}  // NOLINT: a step's value
  Made(ExitCode ended) : ended_(ended) {}      // NOLINT: a step's failure
  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  T* operator->() { return &*value_; }
  [[nodiscard]] ExitCode Ended() const { return ended_; }

 private:
  std::optional<T> value_;
  ExitCode ended_ = ExitCode::kFailure;
};

// What a program loads, and how it reports.
struct LoadPlan {
  std::string directory;  // the suite's, as KESTRIX names it
  ProgramOutput output{Stream::kErr, ""};
  bool forUpdate = false;  // the area files are opened for update
  std::string recordsName;  // the records from this file instead ("": none)
  std::optional<std::string> list;  // the list's name; none: no list
  // A backup to read in the list's place ("": none), opened as the list
  // would be, its fields read once the index is loaded.
  std::string backup;
  std::string charset;      // the list's character set ("": read as it is)
  // Only the first line for each of the suite's tags is kept, since no
  // other can change a record.
  bool suiteTagsOnly = false;
};

// A run's files, all open, before anything is read from them.
struct OpenedRun {
  AreaFiles files;
  std::unique_ptr<ByteStream> list;  // null when no list is read
  std::optional<BackupSource> backup;  // with a backup in place of the list
  std::string shownListName;         // the list's name as messages show it
};

// What the list of a run gave.
struct ListRead {
  TextList entries;                  // the list's area lines
  std::vector<AreaMatch> matches;    // each index entry's line, in order
  // The list looks like no list: one saved as UTF-16 read without
  // --from UTF-16, or a file that holds zero bytes and no area line.
  bool noList = false;
};

// What a program has once its run is loaded: the files, the index, and
// what the list (or the backup in its place) gave for each entry.
struct LoadedRun : OpenedRun, ListRead {
  explicit LoadedRun(OpenedRun opened) : OpenedRun(std::move(opened)) {}
  AreaIndexTable index;
  // With a backup in place of the list: each index entry's description
  // field in it.
  BackupFields backupFields;
  std::string indexBytes;  // when asked for: every byte of the index
};

// Opens AREAFILE.KXX, AREAFILE.KX and the list (or the backup), in that
// order, as `plan` says, and reads nothing. The first file that cannot be
// opened ends the run with kCannotOpen, and those opened before are closed.
[[nodiscard]] Made<OpenedRun> OpenRun(Platform& platform, Console& console,
                                      const LoadPlan& plan);

// Loads the index of `run`, each byte of it into `whole` when that is not
// null. One that cannot be read ends the run with kFailure; the table says
// whether the file holds more entries than are kept.
[[nodiscard]] Made<AreaIndexTable> LoadIndex(Console& console,
                                             const OpenedRun& run,
                                             const LoadPlan& plan,
                                             std::string* whole);

// Reads the list of `run` to its end and matches it to `index`. A list that
// cannot be read to its end ends the run with kFailure: no record is
// touched on the strength of part of a list.
[[nodiscard]] Made<ListRead> ReadList(Platform& platform, Console& console,
                                      const OpenedRun& run,
                                      const AreaIndexTable& index,
                                      const LoadPlan& plan);

// Reads the description field of each of `index`'s entries from the backup
// of `run`, whole, before anything is written: a backup that fails halfway
// ends the run with kFailure and changes nothing.
[[nodiscard]] Made<BackupFields> ReadBackup(Console& console,
                                            OpenedRun& run,
                                            const AreaIndexTable& index,
                                            const LoadPlan& plan);

// Reads what `run` holds in its list's place (the list, the backup, or
// nothing) into it.
[[nodiscard]] std::optional<ExitCode> ReadListOrBackup(Platform& platform,
                                                       Console& console,
                                                       LoadedRun& run,
                                                       const LoadPlan& plan);

// Whether a run could open the area files of `directory` for writing; each
// one it could not is reported with `refused` (the name as the system has
// it, and the system's reason).
[[nodiscard]] bool RunCouldOpen(Platform& platform, Console& console,
                                const std::string& directory,
                                const Message<Text, Text>& refused);

// The name of the list that is standard input.
inline constexpr char kStandardInputName[] = "-";

}  // namespace kx

#endif  // KX_APP_RUN_LOAD_H_
