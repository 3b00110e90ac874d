#ifndef KX_RUN_RUN_LOAD_H_
#define KX_RUN_RUN_LOAD_H_

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "list/text_list.h"
#include "platform/platform.h"
#include "run/area_match.h"
#include "run/backup_source.h"
#include "suite/area_files.h"

// How both programs start their work: the area files and the list opened,
// the index loaded and the list read. Nothing here is printed: each
// failure, and what the list holds that is wrong, goes to the LoadReport
// that the program hands it, to be said in the program's own words.
namespace kx {

// How loading a run ended before its end.
enum class LoadFailure {
  kCannotOpen,  // a file could not be opened; nothing was read
  kUnreadable,  // the index, the list or the backup could not be read whole
};

// Which of a run's files did not open.
enum class RunFile {
  kIndex,         // AREAFILE.KXX
  kRecords,       // AREAFILE.KX
  kNamedRecords,  // the records from a file named in their place
  kList,          // the list, or the backup in its place
};

// A file of a run that did not open.
struct OpenFailure {
  RunFile file = RunFile::kIndex;
  // The name as the messages show it: the suite's directory for the area
  // files, the name given for the others.
  std::string shown;
  std::string name;    // the name as the system has it
  std::string reason;  // the system's text for the failure
  // Where a name taken from the current directory found nothing there: that
  // directory ("" otherwise), and whether it was looked in because KESTRIX
  // names no directory.
  std::string here;
  bool noSuite = false;
};

// What the list looks like when it looks like no list, or like a list
// saved in a set other than the one it is read in.
enum class ListLook {
  kUtf16,          // it starts as a list saved as UTF-16 does
  kNotText,        // it holds zero bytes and no area line
  kByteOrderMark,  // it starts with the byte-order mark of UTF-8
  kUtf8,           // it holds UTF-8 characters
};

// What loading a run has to say, said by each program as its own.
class LoadReport {
 public:
  virtual ~LoadReport() = default;
  virtual void CannotOpen(const OpenFailure& failure) = 0;
  // The index of `directory` (its name as the system has it) could not be
  // read, for `reason`.
  virtual void IndexUnreadable(const std::string& directory,
                               const std::string& name,
                               const std::string& reason) = 0;
  // Each line of the list that is no area line, its number counted from 1.
  virtual void InvalidLine(long number, const char* text) = 0;
  // Each line that holds a sequence not valid in `charset`.
  virtual void InvalidText(long number, const std::string& charset) = 0;
  // The list `shown` could not be read to its end, for `reason`.
  virtual void ListUnreadable(const std::string& shown,
                              const std::string& reason) = 0;
  virtual void ListLooks(ListLook look) = 0;
  // The backup `backup` could not be read whole: `name`, for `reason`.
  virtual void BackupUnreadable(const std::string& backup,
                                const std::string& name,
                                const std::string& reason) = 0;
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

// What a step of loading a run made, or how the run ended there, the step
// having said why.
template <typename T, typename Failure = LoadFailure>
class Made {
 public:
  Made(T value) : value_(std::move(value)) {}  // NOLINT: a step's value
  Made(Failure ended) : ended_(ended) {}       // NOLINT: a step's failure
  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  T* operator->() { return &*value_; }
  [[nodiscard]] Failure Ended() const { return ended_; }

 private:
  std::optional<T> value_;
  Failure ended_{};
};

// What a program loads.
struct LoadPlan {
  std::string directory;  // the suite's, as KESTRIX names it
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
[[nodiscard]] Made<OpenedRun> OpenRun(Platform& platform, LoadReport& report,
                                      const LoadPlan& plan);

// Loads the index of `run`, each byte of it into `whole` when that is not
// null. One that cannot be read ends the run with kUnreadable; the table
// says whether the file holds more entries than are kept.
[[nodiscard]] Made<AreaIndexTable> LoadIndex(LoadReport& report,
                                             const OpenedRun& run,
                                             const LoadPlan& plan,
                                             std::string* whole);

// Reads the list of `run` to its end and matches it to `index`. A list that
// cannot be read to its end ends the run with kUnreadable: no record is
// touched on the strength of part of a list.
[[nodiscard]] Made<ListRead> ReadList(Platform& platform, LoadReport& report,
                                      const OpenedRun& run,
                                      const AreaIndexTable& index,
                                      const LoadPlan& plan);

// Reads the description field of each of `index`'s entries from the backup
// of `run`, whole, before anything is written: a backup that fails halfway
// ends the run with kUnreadable and changes nothing.
[[nodiscard]] Made<BackupFields> ReadBackup(LoadReport& report,
                                            OpenedRun& run,
                                            const AreaIndexTable& index,
                                            const LoadPlan& plan);

// Reads what `run` holds in its list's place (the list, the backup, or
// nothing) into it.
[[nodiscard]] std::optional<LoadFailure> ReadListOrBackup(Platform& platform,
                                                          LoadReport& report,
                                                          LoadedRun& run,
                                                          const LoadPlan& plan);

// Each area file of `directory` that a run could not open for update: the
// name as the system has it, and the system's reason; none when a run
// could open both.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> RefusedToARun(
    Platform& platform, const std::string& directory);

// The name of the list that is standard input.
inline constexpr char kStandardInputName[] = "-";

}  // namespace kx

#endif  // KX_RUN_RUN_LOAD_H_
