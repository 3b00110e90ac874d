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

struct KeptBackups {
  std::vector<std::string> removed;    // the folders removed, oldest first
  std::vector<std::string> leftAlone;  // old ones that hold something else
  // Old ones that could not be removed, with the system's reason.
  std::vector<std::pair<std::string, std::string>> failed;
  std::string unreadable;  // why `folder` could not be read: "" when it was
};

// Removes the folders of `folder` that a run made, but the newest `keep`:
// only folders (never a link) of that name form, holding only
// AREAFILE.KXX and AREAFILE.KX; `spare` (a folder restored from) stays.
[[nodiscard]] KeptBackups KeepNewest(Platform& platform,
                                     const std::string& folder, long keep,
                                     const std::optional<FileIdentity>& spare);

}  // namespace kx

#endif  // KX_RUN_BACKUP_FOLDERS_H_
