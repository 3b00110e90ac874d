#include "run/backup_folders.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <vector>

#include "suite/suite.h"

namespace kx {
namespace {

// The most names a run tries for its folder within one second.
constexpr int kMostNames = 999;

bool Digits(const std::string& text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) return false;
  for (std::size_t i = from; i < from + count; ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  }
  return true;
}

// The name a run gives its folder on its `attempt`-th try (from 1).
std::string NameOf(const std::string& stamp, int attempt) {
  if (attempt == 1) return stamp;
  std::string suffix = std::to_string(attempt);
  if (suffix.size() < 2) suffix.insert(0, 1, '0');
  return stamp + "-" + suffix;
}

// The length of a backup name's time, YYYYMMDD-HHMMSSZ.
constexpr std::size_t kStampSize = 16;

// A backup name in time order: the time, then the try.
std::pair<std::string, long> SortKey(const std::string& name) {
  const long attempt =
      name.size() > kStampSize ? std::stol(name.substr(kStampSize + 1)) : 1;
  return {name.substr(0, kStampSize), attempt};
}

// Writes `bytes` whole as `name`, with the attributes of `like`.
// A file that could not be given those is noted in `made`.
std::string WriteWhole(Platform& platform, const std::string& name,
                       const RandomAccessFile& like, const char* data,
                       std::size_t size, RandomAccessFile* records,
                       MadeBackup& made) {
  ReplacementResult file = platform.CreateReplacement(name, like.Attributes());
  if (!file.file) return file.reason;
  if (!file.unlike.empty()) made.unlike.emplace_back(file.name, file.unlike);
  if (records != nullptr) {
    const std::string reason = CopyRecords(*records, *file.file);
    if (!reason.empty()) return reason;
  } else if (Done written = file.file->Write(data, size); !written) {
    return written.reason;
  }
  return file.file->Commit().reason;
}

// Removes what a half-made folder holds, then the folder.
void RemoveHalfMade(Platform& platform, const std::string& folder) {
  if (const FolderListing listing = platform.FolderNames(folder);
      listing.names) {
    for (const std::string& name : *listing.names) {
      (void)platform.Remove(InFolder(folder, name));
    }
  }
  (void)platform.Remove(folder);
}

// Whether the folder `path` holds only a run's two files, as regular
// files; the system's reason when it could not be read.
struct BackupContents {
  bool onlyABackup = false;
  std::string unreadable;
};
BackupContents ContentsOf(Platform& platform, const std::string& path) {
  const FolderListing listing = platform.FolderNames(path);
  if (!listing.names) return {false, listing.reason};
  for (const std::string& name : *listing.names) {
    if ((name != kIndexFileName && name != kRecordFileName) ||
        platform.KindOf(InFolder(path, name), false) != FileKind::kRegular) {
      return {};
    }
  }
  return {true, ""};
}

// Whether the backup folder `path`, or one of its two files, is by the
// system's identity one of `restored`.
bool HoldsRestored(Platform& platform, const std::string& path,
                   const std::vector<FileIdentity>& restored) {
  for (const std::string& name : {path, InFolder(path, kRecordFileName),
                                  InFolder(path, kIndexFileName)}) {
    const std::optional<FileIdentity> identity = platform.IdentityOf(name);
    if (identity && std::find(restored.begin(), restored.end(), *identity) !=
                        restored.end()) {
      return true;
    }
  }
  return false;
}

// Removes the backup folder `path`: its two files, then itself.
FolderResult RemoveBackup(Platform& platform, const std::string& path) {
  for (const char* file : {kRecordFileName, kIndexFileName}) {
    const std::string inside = InFolder(path, file);
    if (platform.KindOf(inside, false) == FileKind::kNone) continue;
    const FolderResult removed = platform.Remove(inside);
    if (!removed.done) return removed;
  }
  return platform.Remove(path);
}

}  // namespace

std::string CopyRecords(RandomAccessFile& records, ReplacementFile& into) {
  std::vector<char> block(std::size_t{1} << 16);
  for (std::int64_t offset = 0;;) {
    const ReadResult got = records.ReadAt(offset, block.data(), block.size());
    if (got.failed) return "AREAFILE.KX could not be read: " + got.reason;
    if (got.size == 0) return "";
    if (Done written = into.Write(block.data(), got.size); !written) {
      return written.reason;
    }
    offset += static_cast<std::int64_t>(got.size);
  }
}

Done ReadyBackupFolder(Platform& platform, const std::string& folder) {
  switch (platform.KindOf(folder, true)) {
    case FileKind::kFolder:
      return {};
    case FileKind::kNone: {
      const FolderResult made = platform.MakeFolder(folder);
      // Another run may have made it meanwhile.
      if (made.done || (made.taken && platform.KindOf(folder, true) ==
                                          FileKind::kFolder)) {
        return {};
      }
      return Done::Failed(made.reason);
    }
    default:
      return Done::Failed("it is no folder");
  }
}

bool IsBackupName(const std::string& name) {
  if (!(name.size() >= 16 && Digits(name, 0, 8) && name[8] == '-' &&
        Digits(name, 9, 6) && name[15] == 'Z')) {
    return false;
  }
  if (name.size() == 16) return true;
  return name.size() >= 19 && name.size() <= 20 && name[16] == '-' &&
         Digits(name, 17, name.size() - 17) && SortKey(name).second >= 2;
}

MadeBackup MakeBackup(Platform& platform, const std::string& folder,
                      const std::string& index, RandomAccessFile& records) {
  MadeBackup made;
  const std::string stamp = platform.UtcStamp();
  // Built under a name that starts with a dot, which no run's folder has.
  std::string building;
  for (int attempt = 1;; ++attempt) {
    building = InFolder(folder, "." + NameOf(stamp, attempt) + ".new");
    const FolderResult result = platform.MakeFolder(building);
    if (result.done) break;
    if (!result.taken || attempt == kMostNames) {
      made.reason = result.reason;
      return made;
    }
  }
  made.reason = WriteWhole(platform, InFolder(building, kIndexFileName),
                           records, index.data(), index.size(), nullptr, made);
  if (made.reason.empty()) {
    made.reason = WriteWhole(platform, InFolder(building, kRecordFileName),
                             records, nullptr, 0, &records, made);
  }
  if (made.reason.empty()) {
    // A folder whose names may not be on the disk is no backup to rely on.
    made.reason = platform.SyncFolder(building).reason;
  }
  if (made.reason.empty()) {
    for (int attempt = 1;; ++attempt) {
      const std::string name = InFolder(folder, NameOf(stamp, attempt));
      const FolderResult result = platform.RenameFolder(building, name);
      if (result.done) {
        // Renamed, but only on the disk once `folder` is; a crash could
        // otherwise leave the half-made name where the run said `name`.
        if (const Done synced = platform.SyncFolder(folder); !synced) {
          made.reason = synced.reason;
          RemoveHalfMade(platform, name);
          return made;
        }
        made.name = name;
        // Each file is named where it now stands.
        for (auto& file : made.unlike) {
          if (file.first.compare(0, building.size(), building) == 0) {
            file.first = name + file.first.substr(building.size());
          }
        }
        return made;
      }
      if (!result.taken || attempt == kMostNames) {
        made.reason = result.reason;
        break;
      }
    }
  }
  RemoveHalfMade(platform, building);
  return made;
}

KeptBackups KeepNewest(Platform& platform, const std::string& folder,
                       long keep, const std::string& now,
                       const KeepSpared& spared) {
  KeptBackups kept;
  const FolderListing listing = platform.FolderNames(folder);
  kept.unreadable = listing.reason;
  if (!listing.names) return kept;
  const std::string made = LastName(spared.made);
  const std::string latest = (made.empty() ? now : made).substr(0, kStampSize);
  std::vector<std::string> backups;
  for (const std::string& name : *listing.names) {
    if (!IsBackupName(name) ||
        platform.KindOf(InFolder(folder, name), false) != FileKind::kFolder) {
      continue;
    }
    if (name.compare(0, kStampSize, latest) > 0) {
      kept.datedLater.push_back(InFolder(folder, name));
    } else {
      backups.push_back(name);
    }
  }
  std::sort(kept.datedLater.begin(), kept.datedLater.end());
  std::sort(backups.begin(), backups.end(),
            [](const std::string& a, const std::string& b) {
              return SortKey(a) < SortKey(b);
            });
  const std::size_t newest = static_cast<std::size_t>(keep);
  if (backups.size() <= newest) return kept;
  backups.resize(backups.size() - newest);
  for (const std::string& name : backups) {
    const std::string path = InFolder(folder, name);
    if (name == made || HoldsRestored(platform, path, spared.restored)) continue;
    const BackupContents contents = ContentsOf(platform, path);
    if (!contents.unreadable.empty()) {
      kept.failed.emplace_back(path, contents.unreadable);
      continue;
    }
    if (!contents.onlyABackup) {
      kept.leftAlone.push_back(path);
      continue;
    }
    const FolderResult removed = RemoveBackup(platform, path);
    if (removed.done) {
      kept.removed.push_back(path);
    } else {
      kept.failed.emplace_back(path, removed.reason);
    }
  }
  if (!kept.removed.empty()) kept.unsynced = platform.SyncFolder(folder).reason;
  return kept;
}

}  // namespace kx
