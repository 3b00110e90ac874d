#ifndef KX_RUN_BACKUP_FOLDERS_H_
#define KX_RUN_BACKUP_FOLDERS_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

// The backups that --backup and --backups make: a copy of AREAFILE.KX
// written whole under a name, and a folder of backups in which each run
// that writes makes a new folder, named by the time, that it never
// replaces, and of which --keep keeps the newest.
namespace kx {

// The reasons these give of their own, where the system gives none: the
// folder of backups names something that is no folder, and the records
// could not be read for a copy (the system's text follows).
inline constexpr char kNoFolder[] = "it is no folder";
inline constexpr char kRecordsUnreadable[] = "AREAFILE.KX could not be read: ";

// Writes everything `records` holds now to `into`.
[[nodiscard]] Status CopyRecords(RandomAccessFile& records,
                                 ReplacementFile& into);

// Makes the folder of backups `folder` when it does not exist (its parent
// must); failed when it cannot be made or is no folder.
[[nodiscard]] Status ReadyBackupFolder(Platform& platform,
                                       const std::string& folder);

// Whether `name` has the form of the folders a run makes:
// "YYYYMMDD-HHMMSSZ", with "-02", "-03", ... when that name was taken.
[[nodiscard]] bool IsBackupName(const std::string& name);

struct MadeBackup {
  std::string name;  // the folder made, as `folder` and its name
  // Why a file of it could not be given the permissions of the records,
  // naming the file (where it now stands): it kept those it was made
  // with, for its owner alone.
  std::vector<Status> permissions;
};

// Makes in `folder` a new folder named by the UTC time, holding `index`
// (every byte of the index) as AREAFILE.KXX and a copy of `records` as
// AREAFILE.KX, each with the permissions and owner of `records`. It is
// built under a name that no run's folder has, and given its own name
// only once it is whole and on the disk, never in place of another.
[[nodiscard]] Result<MadeBackup> MakeBackup(Platform& platform,
                                            const std::string& folder,
                                            const std::string& index,
                                            RandomAccessFile& records);

// What --keep must never remove, whatever its place among the folders:
// the folder this run made, and the backup this run restored from, by the
// system's identity of files (a folder, or a records file inside one), so
// that no other name for it (a link, a bind mount) can reach it.
struct KeepSpared {
  std::string made;  // the folder this run made, as MakeBackup named it
  std::vector<FileIdentity> restored;
};

struct KeptBackups {
  std::vector<std::string> removed;    // the folders removed, oldest first
  std::vector<std::string> leftAlone;  // old ones that hold something else
  // Ones dated later than this run (the clock stood ahead when they were
  // made): never counted among the newest, never removed.
  std::vector<std::string> datedLater;
  // Old ones that could not be removed or read, each failure naming it.
  std::vector<Status> failed;
  Status synced;  // of `folder` after the removals: failed, they may not
                  // be on the disk
};

// Removes the folders of `folder` that a run made, but the newest `keep`:
// only folders (never a link) of that name form, holding only
// AREAFILE.KXX and AREAFILE.KX as regular files, oldest first. The newest
// are counted in name order among the folders dated no later than `now`
// (a UTC stamp, or the folder `spared.made`'s time); what `spared` names
// stays whatever its place. Failed, with nothing removed, when `folder`
// could not be read.
[[nodiscard]] Result<KeptBackups> KeepNewest(Platform& platform,
                                     const std::string& folder, long keep,
                                     const std::string& now,
                                     const KeepSpared& spared);

}  // namespace kx

#endif  // KX_RUN_BACKUP_FOLDERS_H_
