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
  // Text that is too short is refused here, which keeps the loop's indexing in range.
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
  // Try 2 gives "-02" and try 12 gives "-12", while try 100 keeps its three digits.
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

// Writes `data` (or, with `records`, all that it holds) whole as `name`,
// with the attributes of `like`. A file that could not be given those is
// noted in `made`.
Status WriteWhole(Platform& platform, const std::string& name,
                  const RandomAccessFile& like, std::string_view data,
                  RandomAccessFile* records, MadeBackup& made) {
  auto file = platform.CreateReplacement(name);
  if (!file.ok()) return std::move(file).TakeStatus();
  if (Status given = (*file)->TakeAttributes(like.Attributes()); !given.ok()) {
    made.permissions.push_back(std::move(given).About(platform.SystemName(name)));
  }
  Status written = records != nullptr
                       ? CopyRecords(*records, **file)
                       : (*file)->Write(data.data(), data.size());
  // A file not written whole is never committed: it goes with its object.
  if (!written.ok()) return written;
  return (*file)->Commit();
}

// Removes what a half-made folder holds, then the folder.
void RemoveHalfMade(Platform& platform, const std::string& folder) {
  if (const auto names = platform.FolderNames(folder); names.ok()) {
    for (const std::string& name : *names) {
      (void)platform.Remove(InFolder(folder, name));
    }
  }
  (void)platform.Remove(folder);
}

// Whether the folder `path` holds only a run's two files, as regular
// files.
Result<bool> HoldsOnlyABackup(Platform& platform, const std::string& path) {
  auto names = platform.FolderNames(path);
  if (!names.ok()) return std::move(names).TakeStatus();
  for (const std::string& name : *names) {
    if ((name != kIndexFileName && name != kRecordFileName) ||
        platform.KindOf(InFolder(path, name), false) != FileKind::kRegular) {
      return false;
    }
  }
  return true;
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
Status RemoveBackup(Platform& platform, const std::string& path) {
  for (const char* file : {kRecordFileName, kIndexFileName}) {
    const std::string inside = InFolder(path, file);
    if (platform.KindOf(inside, false) == FileKind::kNone) continue;
    if (Status removed = platform.Remove(inside); !removed.ok()) {
      return removed;
    }
  }
  return platform.Remove(path);
}

}  // namespace

Status CopyRecords(RandomAccessFile& records, ReplacementFile& into) {
  std::vector<char> block(std::size_t{1} << 16);
  for (std::int64_t offset = 0;;) {
    Result<std::size_t> got =
        records.ReadAt(offset, block.data(), block.size());
    if (!got.ok()) {
      return Status::IoError(std::string(kRecordsUnreadable) +
                             got.status().text());
    }
    if (*got == 0) return {};
    if (Status written = into.Write(block.data(), *got); !written.ok()) {
      return written;
    }
    offset += static_cast<std::int64_t>(*got);
  }
}

Status ReadyBackupFolder(Platform& platform, const std::string& folder) {
  switch (platform.KindOf(folder, true)) {
    case FileKind::kFolder:
      return {};
    case FileKind::kNone: {
      Status made = platform.MakeFolder(folder);
      // Another run may have made it meanwhile.
      if (made.ok() || (made.IsExists() && platform.KindOf(folder, true) ==
                                               FileKind::kFolder)) {
        return {};
      }
      return made;
    }
    default:
      return Status::Unsupported(kNoFolder);
  }
}

bool IsBackupName(const std::string& name) {
  if (!(name.size() >= 16 && Digits(name, 0, 8) && name[8] == '-' &&
        Digits(name, 9, 6) && name[15] == 'Z')) {
    return false;
  }
  if (name.size() == 16) return true;
  // Sizes 19 and 20 allow two or three digits, enough for tries up to 999. SortKey comes last,
  // once the digits are confirmed. "-01" is refused because a first try has no suffix.
  return name.size() >= 19 && name.size() <= 20 && name[16] == '-' &&
         Digits(name, 17, name.size() - 17) && SortKey(name).second >= 2;
}

namespace {

// Makes in `folder` the folder that the backup is built in, under a name
// that starts with a dot, which no run's folder has: its name.
Result<std::string> MakeBuildingFolder(Platform& platform,
                                       const std::string& folder,
                                       const std::string& stamp) {
  for (int attempt = 1;; ++attempt) {
    std::string building =
        InFolder(folder, "." + NameOf(stamp, attempt) + ".new");
    Status made = platform.MakeFolder(building);
    if (made.ok()) return building;
    if (!made.IsExists() || attempt == kMostNames) return made;
  }
}

// Gives the whole folder `building` the first name of `stamp` not in use,
// and puts that on the disk: the name it now has.
Result<std::string> NameBackup(Platform& platform, const std::string& folder,
                               const std::string& building,
                               const std::string& stamp) {
  for (int attempt = 1;; ++attempt) {
    std::string name = InFolder(folder, NameOf(stamp, attempt));
    Status renamed = platform.RenameFolder(building, name);
    if (renamed.ok()) {
      // Renamed, but only on the disk once `folder` is; a crash could
      // otherwise leave the half-made name where the run said `name`.
      if (Status synced = platform.SyncFolder(folder); !synced.ok()) {
        RemoveHalfMade(platform, name);
        return synced;
      }
      return name;
    }
    if (!renamed.IsExists() || attempt == kMostNames) {
      RemoveHalfMade(platform, building);
      return renamed;
    }
  }
}

}  // namespace

Result<MadeBackup> MakeBackup(Platform& platform, const std::string& folder,
                              const std::string& index,
                              RandomAccessFile& records) {
  const std::string stamp = platform.UtcStamp();
  Result<std::string> building = MakeBuildingFolder(platform, folder, stamp);
  if (!building.ok()) return std::move(building).TakeStatus();
  MadeBackup made;
  Status written = WriteWhole(platform, InFolder(*building, kIndexFileName),
                              records, index, nullptr, made);
  if (written.ok()) {
    written = WriteWhole(platform, InFolder(*building, kRecordFileName),
                         records, {}, &records, made);
  }
  // A folder whose names may not be on the disk is no backup to rely on.
  if (written.ok()) written = platform.SyncFolder(*building);
  if (!written.ok()) {
    RemoveHalfMade(platform, *building);
    return written;
  }
  Result<std::string> name = NameBackup(platform, folder, *building, stamp);
  if (!name.ok()) return std::move(name).TakeStatus();
  made.name = std::move(*name);
  // Each file is named where it now stands.
  const std::string builtIn = platform.SystemName(*building);
  const std::string standsIn = platform.SystemName(made.name);
  for (Status& file : made.permissions) {
    if (file.name().compare(0, builtIn.size(), builtIn) == 0) {
      file = Status(file).About(standsIn + file.name().substr(builtIn.size()));
    }
  }
  return made;
}

Result<KeptBackups> KeepNewest(Platform& platform, const std::string& folder,
                               long keep, const std::string& now,
                               const KeepSpared& spared) {
  KeptBackups kept;
  auto listing = platform.FolderNames(folder);
  if (!listing.ok()) return std::move(listing).TakeStatus();
  const std::string made = LastName(spared.made);
  const std::string latest = (made.empty() ? now : made).substr(0, kStampSize);
  std::vector<std::string> backups;
  for (const std::string& name : *listing) {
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
    Result<bool> onlyABackup = HoldsOnlyABackup(platform, path);
    if (!onlyABackup.ok()) {
      kept.failed.push_back(std::move(onlyABackup).TakeStatus().About(path));
      continue;
    }
    if (!*onlyABackup) {
      kept.leftAlone.push_back(path);
      continue;
    }
    if (Status removed = RemoveBackup(platform, path); removed.ok()) {
      kept.removed.push_back(path);
    } else {
      kept.failed.push_back(std::move(removed).About(path));
    }
  }
  if (!kept.removed.empty()) kept.synced = platform.SyncFolder(folder);
  return kept;
}

}  // namespace kx
