#ifndef KX_RUN_BACKUP_POLICY_H_
#define KX_RUN_BACKUP_POLICY_H_

#include <optional>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "run/backup_folders.h"
#include "run/run_load.h"
#include "suite/area_records.h"

// What a run that writes may do with its backup and its log, decided before
// anything is written, and the backup itself: made once, just before the
// first record is written, so that it holds the file as this run found it
// (under the run's lock), and a run that writes nothing leaves the backup
// of an earlier run as it was. Nothing here is printed: each answer is a
// value for the program to say in its own words.
namespace kx {

// The backup and the log a run was asked for.
struct BackupPlan {
  std::string file;     // a records file written whole (--backup FILE)
  std::string folder;   // a folder of backups (--backups DIR)
  std::string restore;  // the backup restored from
  std::string log;      // the run's log
  std::optional<long> keep;  // the newest folders --keep keeps

  [[nodiscard]] bool Asked() const { return !file.empty() || !folder.empty(); }
  // The file or the folder the backup goes to; "" for none.
  [[nodiscard]] const std::string& Target() const {
    return file.empty() ? folder : file;
  }
};

// What a name would destroy or take over if a backup or a log went there.
enum class OwnFile {
  kNone,
  kSuiteRecords,   // the suite's AREAFILE.KX
  kSuiteIndex,     // the suite's AREAFILE.KXX
  kList,           // the list the run reads
  kRestoreSource,  // the backup restored from
  kBackup,         // the backup file this run writes
  kBackupFolder,   // a file of the backups' folders (--keep's, or one's)
  kLink,           // what stands at the backup file's name: a link,
  kFolder,         // a folder,
  kNotRegular,     // a device, a FIFO or a socket
};

// The backup file of `plan`, or the folder of backups, refused before
// anything is written when it would destroy one of `run`'s own files
// (kSuiteRecords, kSuiteIndex, kList), when what stands at the file's name
// is no regular file (kLink, kFolder, kNotRegular), or when it is or holds
// the backup restored from (kRestoreSource); kNone when it may be used.
[[nodiscard]] OwnFile RefusedTarget(Platform& platform, const BackupPlan& plan,
                                    const LoadedRun& run);

// What stands where the folder of backups is to be.
enum class TargetPlace {
  kUsable,         // a folder, a link to one, or nothing (it is made)
  kLinkToNothing,
  kFile,
  kNotAFolder,     // a device, a FIFO or a socket
};

// Whether the backup can be made where it is to go, before anything is
// read, so that no night finds out only once it has changes: what stands
// at the folder of backups, then the folder the backup is made in, which
// fails when no file can be made there.
[[nodiscard]] Result<TargetPlace> PlaceOfTarget(Platform& platform,
                                                const BackupPlan& plan);

// A log of `plan` refused before it is opened, which would make it: one
// inside a folder of the folder of backups, or a records file or index of
// a backup folder (kBackupFolder), which --keep would remove or which must
// never change; kNone otherwise.
[[nodiscard]] OwnFile RefusedLogName(Platform& platform,
                                     const BackupPlan& plan);

// A log, open as `log`, refused because it is one of `run`'s own files, the
// backup restored from, or the backup file: its lines would be appended to
// it. kNone when it may take them.
[[nodiscard]] OwnFile RefusedLog(Platform& platform, const BackupPlan& plan,
                                 const LoadedRun& run, const OpenedFile& log);

// What --keep must spare after a run that made the folder `made` ("" for
// none) and restored from `plan.restore`: the folder, and by identity the
// backup restored from and the folder that holds it.
[[nodiscard]] KeepSpared SparedBy(Platform& platform, const BackupPlan& plan,
                                  const std::string& made);

// The backup of one run, and where it stands: the one place that knows.
class RunBackup {
 public:
  enum class State {
    kNotAsked,  // none was asked for, or the run does not write (-n)
    kNotMade,   // it is made at the first record written
    kMade,
    kFailed,    // it could not be made, and no record may be written
  };

  RunBackup(Platform& platform, BackupPlan plan)
      : platform_(platform), plan_(std::move(plan)) {}

  // A run that writes records: the backup asked for is to be made before
  // the first; notes whether the file of --backup holds a backup already.
  void Arm();

  // Makes the backup of `records` as they are now, with `index` (every
  // byte of the index) for a folder: the file of --backup, or a new folder
  // in --backups. Once made (or failed), the state says so; what it made
  // names the file or folder and each file that kept its own permissions.
  // A failure of a backup file names the file; one of a folder, the
  // system's text alone.
  [[nodiscard]] Result<MadeBackup> Make(RandomAccessFile& records,
                                        const std::string& index);

  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] const BackupPlan& plan() const { return plan_; }
  // The folder made in --backups; "" for none.
  [[nodiscard]] const std::string& madeFolder() const { return madeFolder_; }
  // Whether the file of --backup held a backup when the run started.
  [[nodiscard]] bool existed() const { return existed_; }

 private:
  Result<MadeBackup> MakeFile(RandomAccessFile& records);
  Result<MadeBackup> MakeFolder(RandomAccessFile& records,
                                const std::string& index);

  Platform& platform_;
  const BackupPlan plan_;
  State state_ = State::kNotAsked;
  std::string madeFolder_;
  bool existed_ = false;
};

}  // namespace kx

#endif  // KX_RUN_BACKUP_POLICY_H_
