#include "run/backup_policy.h"

#include <optional>
#include <string>
#include <utility>

#include "run/backup_source.h"
#include "strings/string_routines.h"
#include "suite/suite.h"

namespace kx {
namespace {

// Which of `run`'s own files has `identity`: the area files, the list, and
// with `restoreSource` the backup restored from.
OwnFile RunFileOf(const std::optional<FileIdentity>& identity,
                  const LoadedRun& run, bool restoreSource) {
  if (!identity) return OwnFile::kNone;
  const OpenedFile* backupRecords =
      run.backup ? run.backup->records.get() : nullptr;
  const OpenedFile* backupIndex = run.backup ? run.backup->index.get() : nullptr;
  const struct {
    const OpenedFile* file;
    OwnFile what;
  } ours[] = {{&run.files.records(), OwnFile::kSuiteRecords},
              {run.files.index.get(), OwnFile::kSuiteIndex},
              {run.list.get(), OwnFile::kList},
              {restoreSource ? backupRecords : nullptr, OwnFile::kRestoreSource},
              {restoreSource ? backupIndex : nullptr, OwnFile::kRestoreSource}};
  for (const auto& file : ours) {
    if (file.file != nullptr && file.file->Identity() == identity) {
      return file.what;
    }
  }
  return OwnFile::kNone;
}

// Whether the backup target of `plan` is, or holds, the backup that it
// restores from, by the system's identity of files.
bool TargetHoldsRestoreSource(Platform& platform, const BackupPlan& plan) {
  const std::string& source = plan.restore;
  const bool folder = IsBackupFolder(platform, source);
  if (!plan.file.empty()) {
    const std::optional<FileIdentity> target = platform.IdentityOf(plan.file);
    if (!target) return false;
    if (folder) {
      return target == platform.IdentityOf(InFolder(source, kRecordFileName)) ||
             target == platform.IdentityOf(InFolder(source, kIndexFileName));
    }
    return target == platform.IdentityOf(source);
  }
  const std::optional<FileIdentity> target = platform.IdentityOf(plan.folder);
  if (!target) return false;
  // The folder that holds the backup restored from: the folder itself, or
  // the one a records file stands in; the folder of backups is refused as
  // its parent.
  const std::string holder = folder ? source : FolderOf(source);
  return target == platform.IdentityOf(InFolder(holder, "..")) ||
         target == platform.IdentityOf(holder) ||
         target == platform.IdentityOf(source);
}

}  // namespace

OwnFile RefusedTarget(Platform& platform, const BackupPlan& plan,
                      const LoadedRun& run) {
  if (!plan.file.empty()) {
    // A backup renamed over one of the run's own files would destroy it.
    const OwnFile own = RunFileOf(platform.IdentityOf(plan.file), run, false);
    if (own != OwnFile::kNone) return own;
    // A backup is renamed over its name: what stands there must be a
    // regular file, or nothing (a link would be replaced, not followed).
    switch (platform.KindOf(plan.file, false)) {
      case FileKind::kNone:
      case FileKind::kRegular: break;
      case FileKind::kLink: return OwnFile::kLink;
      case FileKind::kFolder: return OwnFile::kFolder;
      case FileKind::kOther: return OwnFile::kNotRegular;
    }
  }
  if (!plan.Target().empty() && !plan.restore.empty() &&
      TargetHoldsRestoreSource(platform, plan)) {
    return OwnFile::kRestoreSource;
  }
  return OwnFile::kNone;
}

Result<TargetPlace> PlaceOfTarget(Platform& platform, const BackupPlan& plan) {
  const std::string& target = plan.Target();
  if (target.empty()) return TargetPlace::kUsable;
  bool folder = false;
  if (!plan.folder.empty()) {
    // The folder of backups is a folder, or a link to one, or is missing
    // and made in its parent.
    switch (platform.KindOf(target, true)) {
      case FileKind::kFolder: folder = true; break;
      case FileKind::kNone:
        if (platform.KindOf(target, false) == FileKind::kLink) {
          return TargetPlace::kLinkToNothing;
        }
        break;
      case FileKind::kRegular: return TargetPlace::kFile;
      default: return TargetPlace::kNotAFolder;
    }
  }
  Status writable =
      platform.CanMakeFilesIn(folder ? target : FolderOf(target));
  if (!writable.ok()) return writable;
  return TargetPlace::kUsable;
}

OwnFile RefusedLogName(Platform& platform, const BackupPlan& plan) {
  const std::string folder = FolderOf(plan.log);
  if (!plan.folder.empty()) {
    const std::optional<FileIdentity> backups =
        platform.IdentityOf(plan.folder);
    if (backups && platform.IdentityOf(InFolder(folder, "..")) == backups) {
      return OwnFile::kBackupFolder;
    }
  }
  const std::string name = LastName(plan.log);
  if (IsBackupName(LastName(folder)) &&
      (EqualIgnoringCase(name, kRecordFileName) ||
       EqualIgnoringCase(name, kIndexFileName))) {
    return OwnFile::kBackupFolder;
  }
  return OwnFile::kNone;
}

OwnFile RefusedLog(Platform& platform, const BackupPlan& plan,
                   const LoadedRun& run, const OpenedFile& log) {
  const std::optional<FileIdentity> identity = log.Identity();
  if (!identity) return OwnFile::kNone;
  const OwnFile own = RunFileOf(identity, run, true);
  if (own != OwnFile::kNone) return own;
  if (!plan.file.empty() && platform.IdentityOf(plan.file) == identity) {
    return OwnFile::kBackup;
  }
  return OwnFile::kNone;
}

KeepSpared SparedBy(Platform& platform, const BackupPlan& plan,
                    const std::string& made) {
  KeepSpared spared;
  spared.made = made;
  if (!plan.restore.empty()) {
    // The backup restored from, and the folder that holds it.
    const std::string holder = IsBackupFolder(platform, plan.restore)
                                   ? plan.restore
                                   : FolderOf(plan.restore);
    for (const std::string& name : {plan.restore, holder}) {
      if (const auto identity = platform.IdentityOf(name)) {
        spared.restored.push_back(*identity);
      }
    }
  }
  return spared;
}

void RunBackup::Arm() {
  existed_ = !plan_.file.empty() &&
             platform_.KindOf(plan_.file, true) == FileKind::kRegular;
  if (plan_.Asked()) state_ = State::kNotMade;
}

Result<MadeBackup> RunBackup::Make(RandomAccessFile& records,
                                   const std::string& index) {
  Result<MadeBackup> made =
      plan_.file.empty() ? MakeFolder(records, index) : MakeFile(records);
  state_ = made.ok() ? State::kMade : State::kFailed;
  return made;
}

Result<MadeBackup> RunBackup::MakeFolder(RandomAccessFile& records,
                                         const std::string& index) {
  Status ready = ReadyBackupFolder(platform_, plan_.folder);
  if (!ready.ok()) return ready;
  Result<MadeBackup> made = MakeBackup(platform_, plan_.folder, index, records);
  if (made.ok()) madeFolder_ = made->name;
  return made;
}

Result<MadeBackup> RunBackup::MakeFile(RandomAccessFile& records) {
  const std::string shown = platform_.SystemName(plan_.file);
  auto file = platform_.CreateReplacement(plan_.file);
  if (!file.ok()) return std::move(file).TakeStatus();
  MadeBackup made;
  made.name = plan_.file;
  ReplacementFile& backup = **file;
  if (Status given = backup.TakeAttributes(records.Attributes()); !given.ok()) {
    made.permissions.push_back(std::move(given).About(shown));
  }
  Status written = CopyRecords(records, backup);
  if (written.ok()) written = backup.Commit();
  if (!written.ok()) return std::move(written).About(shown);
  return made;
}

}  // namespace kx
