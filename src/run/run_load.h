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
// the index loaded and the list read. Nothing here is printed: a step that
// fails gives back how, and what the list holds that is wrong goes to the
// LoadReport that the program hands it, each to be said in the program's
// own words.
namespace kx {

// Which of a run's files a failure is of.
enum class RunFile {
  kIndex,         // AREAFILE.KXX
  kRecords,       // AREAFILE.KX
  kNamedRecords,  // the records from a file named in their place
  kList,          // the list, or the backup in its place
};

// The step of loading a run that failed.
enum class LoadStep {
  kOpen,        // a file could not be opened; nothing was read
  kIndexRead,   // the index could not be read whole
  kListRead,    // the list could not be read to its end
  kBackupRead,  // the backup in the list's place could not be read whole
};

// How loading a run ended before its end.
struct LoadFailure {
  LoadStep step = LoadStep::kOpen;
  RunFile file = RunFile::kIndex;
  // The name as the messages show it: the suite's directory for the area
  // files, the name given for the others.
  std::string shown;
  Status status;  // naming the file that failed as the system has it
  // Where a name taken from the current directory found nothing there: that
  // directory ("" otherwise), and whether it was looked in because KESTRIX
  // names no directory.
  std::string searchedFolder;
  bool suiteUnnamed = false;
};

// What the list looks like when it looks like no list, or like a list
// saved in a set other than the one it is read in.
enum class ListLooksLike {
  kUtf16,          // it starts as a list saved as UTF-16 does
  kNotText,        // it holds zero bytes and no area line
  kByteOrderMark,  // it starts with the byte-order mark of UTF-8
  kUtf8,           // it holds UTF-8 characters
};

// What the reading of a list notes on the way, said by each program as its
// own; the reading goes on after each.
class LoadReport {
 public:
  virtual ~LoadReport() = default;
  // Each line of the list that is no area line, its number counted from 1.
  virtual void InvalidLine(long number, const char* text) = 0;
  // Each line that holds a sequence not valid in `charset`.
  virtual void InvalidText(long number, const std::string& charset) = 0;
  virtual void ListLooks(ListLooksLike look) = 0;
};

// The suite's area files as a run opened them.
struct AreaFiles {
  std::unique_ptr<RandomAccessFile> index;  // AREAFILE.KXX
  // AREAFILE.KX: opened for update (the file that a run locks, writes and
  // flushes), or to be read; one of them.
  std::unique_ptr<UpdatableFile> updatable;
  std::unique_ptr<RandomAccessFile> readable;
  std::string indexName;    // as the system has them, for their messages
  std::string recordsName;

  [[nodiscard]] RandomAccessFile& records() const {
    return updatable ? *updatable : *readable;
  }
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

// What a program has once its run is loaded: its files, the index, and
// what the list (or the backup in its place) gave for each entry.
struct LoadedRun {
  explicit LoadedRun(OpenedRun opened)
      : files(std::move(opened.files)),
        list(std::move(opened.list)),
        backup(std::move(opened.backup)),
        shownListName(std::move(opened.shownListName)) {}

  AreaFiles files;
  std::unique_ptr<ByteStream> list;
  std::optional<BackupSource> backup;
  std::string shownListName;
  AreaIndexTable index;
  std::string indexBytes;  // when asked for: every byte of the index
  // What the list gave, or with a restore, the backup's fields as matches.
  ListRead fromList;
  // With a backup in place of the list: each index entry's description
  // field in it.
  BackupFields backupFields;
};

template <typename T>
using Loaded = Result<T, LoadFailure>;

// Opens AREAFILE.KXX, AREAFILE.KX and the list (or the backup), in that
// order, as `plan` says, and reads nothing. The first file that cannot be
// opened ends the run (kOpen), and those opened before are closed.
[[nodiscard]] Loaded<OpenedRun> OpenRun(Platform& platform,
                                        const LoadPlan& plan);

// Loads the index of `files`, each byte of it into `whole` when that is
// not null. One that cannot be read ends the run (kIndexRead); the table
// says whether the file holds more entries than are kept.
[[nodiscard]] Loaded<AreaIndexTable> LoadIndex(const AreaFiles& files,
                                               const LoadPlan& plan,
                                               std::string* whole);

// Reads `list` (shown as `shown`) to its end and matches it to `index`. A
// list that cannot be read to its end ends the run (kListRead): no record
// is touched on the strength of part of a list.
[[nodiscard]] Loaded<ListRead> ReadList(Platform& platform, LoadReport& report,
                                        ByteStream& list,
                                        const std::string& shown,
                                        const AreaIndexTable& index,
                                        const LoadPlan& plan);

// Reads the description field of each of `index`'s entries from `backup`,
// whole, before anything is written: a backup that fails halfway ends the
// run (kBackupRead) and changes nothing.
[[nodiscard]] Loaded<BackupFields> ReadBackup(BackupSource& backup,
                                              const AreaIndexTable& index,
                                              const LoadPlan& plan);

// Reads what `run` holds in its list's place (the list, the backup, or
// nothing) into it; how it failed, when it did.
[[nodiscard]] std::optional<LoadFailure> ReadListOrBackup(Platform& platform,
                                                          LoadReport& report,
                                                          LoadedRun& run,
                                                          const LoadPlan& plan);

// Each area file of `directory` that a run could not open for update,
// each failure naming it as the system has it; none when a run could open
// both.
[[nodiscard]] std::vector<Status> RefusedToARun(Platform& platform,
                                                const std::string& directory);

// The name of the list that is standard input.
inline constexpr char kStandardInputName[] = "-";

}  // namespace kx

#endif  // KX_RUN_RUN_LOAD_H_
