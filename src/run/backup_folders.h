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

// Writes everything `records` holds now to `into`; "" when it did, or the
// reason it did not.
[[nodiscard]] std::string CopyRecords(RandomAccessFile& records,
                                      ReplacementFile& into);

// Makes the folder of backups `folder` when it does not exist (its parent
// must); failed when it cannot be made or is no folder.
[[nodiscard]] Done ReadyBackupFolder(Platform& platform,
                                     const std::string& folder);

// Whether `name` has the form of the folders a run makes:
// "YYYYMMDD-HHMMSSZ", with "-02", "-03", ... when that name was taken.
[[nodiscard]] bool IsBackupName(const std::string& name);

struct MadeBackup {
  std::string name;    // the folder made, as `folder` and its name
  std::string reason;  // why none was made: "" when it was
  // Each file of it that kept the permissions it was made with, for its
  // owner alone, and why it could not be given those of the records.
  std::vector<std::pair<std::string, std::string>> unlike;
};

// Makes in `folder` a new folder named by the UTC time, holding `index`
// (every byte of the index) as AREAFILE.KXX and a copy of `records` as
// AREAFILE.KX, each with the permissions and owner of `records`. It is
// built under a name that no run's folder has, and given its own name
// only once it is whole and on the disk, never in place of another.
[[nodiscard]] MadeBackup MakeBackup(Platform& platform,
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
  // Old ones that could not be removed or read, with the system's reason.
  std::vector<std::pair<std::string, std::string>> failed;
  std::string unreadable;  // why `folder` could not be read: "" when it was
  std::string unsynced;    // why the removals may not be on the disk
};

// Removes the folders of `folder` that a run made, but the newest `keep`:
// only folders (never a link) of that name form, holding only
// AREAFILE.KXX and AREAFILE.KX as regular files, oldest first. The newest
// are counted in name order among the folders dated no later than `now`
// (a UTC stamp, or the folder `spared.made`'s time); what `spared` names
// stays whatever its place.
[[nodiscard]] KeptBackups KeepNewest(Platform& platform,
                                     const std::string& folder, long keep,
                                     const std::string& now,
                                     const KeepSpared& spared);

}  // namespace kx

#endif  // KX_RUN_BACKUP_FOLDERS_H_
