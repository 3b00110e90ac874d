#include "run/backup_source.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "strings/string_routines.h"
#include "suite/suite.h"

namespace kx {
namespace {

// What reading the field at one record offset gave.
enum class FieldRead { kRead, kNotCovered, kFailed };

// A failed read gives the system's text for it in `reason`.
FieldRead ReadField(RandomAccessFile& records, std::int32_t offset,
                    DescriptionField& field, std::string& reason) {
  if (offset < 0) return FieldRead::kNotCovered;
  std::uint8_t record[kRecordSize];
  ReadResult got = records.ReadAt(offset, record, kRecordSize);
  if (got.failed) {
    reason = std::move(got.reason);
    return FieldRead::kFailed;
  }
  if (got.size != kRecordSize) return FieldRead::kNotCovered;
  field = FieldOf(record);
  return FieldRead::kRead;
}

BackupFields Failed(const std::string& name, const std::string& reason) {
  BackupFields result;
  result.readFailed = true;
  result.failedName = name;
  result.reason = reason;
  return result;
}

}  // namespace

bool IsBackupFolder(Platform& platform, const std::string& name) {
  return platform.KindOf(name, true) == FileKind::kFolder;
}

BackupOpened OpenBackup(Platform& platform, const std::string& name) {
  BackupOpened opened;
  BackupSource source;
  // Opens `file` for reading into `into`; false, with the failure kept.
  auto open = [&](const std::string& file, std::unique_ptr<RandomAccessFile>& into,
                  std::string& openedName) {
    OpenResult result = platform.Open(file);
    if (!result.file) {
      opened.failure = std::move(result);
      return false;
    }
    openedName = result.name;
    into = std::move(result.file);
    return true;
  };
  const bool folder = IsBackupFolder(platform, name);
  if (folder && !open(InFolder(name, kIndexFileName), source.index, source.indexName)) {
    return opened;
  }
  if (!open(folder ? InFolder(name, kRecordFileName) : name, source.records,
            source.recordsName)) {
    return opened;
  }
  opened.source = std::move(source);
  return opened;
}

BackupFields ReadBackupFields(BackupSource& source,
                              const std::vector<AreaIndexEntry>& entries) {
  BackupFields result;
  result.fields.resize(entries.size());
  // Where each entry's field is read: the suite's own offsets for a records
  // file, the offset of the folder's first entry of the same tag for a
  // folder.
  std::vector<std::int32_t> offsets(entries.size(), -1);
  if (!source.index) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      offsets[i] = entries[i].recordOffset;
    }
  } else {
    const AreaIndexTable own = LoadAreaIndex(*source.index);
    if (own.readFailed) return Failed(source.indexName, own.failure);
    // The folder's offsets of each tag, in its index's order; the n-th
    // entry of a tag in the suite pairs with the n-th of it in the folder,
    // so that each entry of a repeated tag gets its own field back.
    std::unordered_map<std::string, std::vector<std::int32_t>> byTag;
    for (const AreaIndexEntry& entry : own.entries) {
      byTag[UpperCased(entry.tag)].push_back(entry.recordOffset);
    }
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string tag = UpperCased(entries[i].tag);
      const auto found = byTag.find(tag);
      if (found == byTag.end()) continue;
      const std::size_t nth = seen[tag]++;
      if (nth < found->second.size()) offsets[i] = found->second[nth];
    }
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    DescriptionField field;
    std::string reason;
    switch (ReadField(*source.records, offsets[i], field, reason)) {
      case FieldRead::kRead:
        result.fields[i] = field;
        break;
      case FieldRead::kNotCovered:
        break;
      case FieldRead::kFailed:
        return Failed(source.recordsName, reason);
    }
  }
  return result;
}

}  // namespace kx
