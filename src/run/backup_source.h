#ifndef KX_RUN_BACKUP_SOURCE_H_
#define KX_RUN_BACKUP_SOURCE_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/area_match.h"
#include "suite/area_files.h"

// A backup as a restore and a diff read it: a records file, as --backup
// makes it, or a backup folder, as --backups makes it (its own AREAFILE.KXX
// and AREAFILE.KX). Each area of the suite is paired with the description
// field that the backup holds for it.
namespace kx {

struct BackupSource {
  std::unique_ptr<RandomAccessFile> index;    // a folder's; null for a file
  std::unique_ptr<RandomAccessFile> records;
  std::string indexName;    // as the system has them, for the messages
  std::string recordsName;
};

// Opens `name` as a backup folder when it is a folder, as a records file
// otherwise, both only for reading; a failure names the file that failed.
[[nodiscard]] Result<BackupSource> OpenBackup(Platform& platform,
                                              const std::string& name);

// Whether `name` is a backup folder, by what it names now.
[[nodiscard]] bool IsBackupFolder(Platform& platform, const std::string& name);

// Each entry's description field in the backup, in the entries' order:
// none where the backup does not cover the entry.
//  - A records file covers an entry when a whole record stands at the
//    entry's record offset.
//  - A folder covers an entry when its own index has an entry with the
//    same tag (ASCII case ignored; the n-th entry of a tag in `entries`
//    pairs with the n-th of that tag in the folder's) and a whole record
//    stands at that entry's offset in its own records.
// A failed read gives no fields, and names the file that failed.
using BackupFields = std::vector<std::optional<DescriptionField>>;
[[nodiscard]] Result<BackupFields> ReadBackupFields(
    BackupSource& source, const std::vector<AreaIndexEntry>& entries);

// What a restore does with the fields of its backup: each area that the
// backup covers gets its field back as it was, byte for byte. The matches
// point into `fields`, which must outlive them.
struct RestoreMatch {
  std::vector<AreaMatch> matches;  // one per entry, in order
  // The entries (from 0) the backup does not cover and a run reaches: an
  // entry whose offset a run stops at is the walk's to report.
  std::vector<std::size_t> notCovered;
  bool coversNone = false;  // the suite has areas and the backup none of them
};
[[nodiscard]] RestoreMatch MatchRestore(
    const std::vector<AreaIndexEntry>& entries, const BackupFields& fields);

}  // namespace kx

#endif  // KX_RUN_BACKUP_SOURCE_H_
