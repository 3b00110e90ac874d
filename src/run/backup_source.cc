#include "run/backup_source.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "strings/string_routines.h"
#include "suite/suite.h"

namespace kx {
namespace {

// The field at one record offset; none where no whole record stands.
Result<std::optional<DescriptionField>> ReadField(RandomAccessFile& records,
                                                  std::int32_t offset) {
  if (offset < 0) return std::optional<DescriptionField>();
  std::uint8_t record[kRecordSize];
  Result<std::size_t> got = records.ReadAt(offset, record, kRecordSize);
  if (!got.ok()) return std::move(got).TakeStatus();
  if (*got != kRecordSize) return std::optional<DescriptionField>();
  return std::optional<DescriptionField>(FieldOf(record));
}

}  // namespace

bool IsBackupFolder(Platform& platform, const std::string& name) {
  return platform.KindOf(name, true) == FileKind::kFolder;
}

Result<BackupSource> OpenBackup(Platform& platform, const std::string& name) {
  BackupSource source;
  const bool folder = IsBackupFolder(platform, name);
  if (folder) {
    const std::string indexName = InFolder(name, kIndexFileName);
    auto index = platform.Open(indexName);
    if (!index.ok()) return std::move(index).TakeStatus();
    source.index = std::move(*index);
    source.indexName = platform.SystemName(indexName);
  }
  const std::string recordsName =
      folder ? InFolder(name, kRecordFileName) : name;
  auto records = platform.Open(recordsName);
  if (!records.ok()) return std::move(records).TakeStatus();
  source.records = std::move(*records);
  source.recordsName = platform.SystemName(recordsName);
  return source;
}

Result<BackupFields> ReadBackupFields(
    BackupSource& source, const std::vector<AreaIndexEntry>& entries) {
  BackupFields fields(entries.size());
  // Where each entry's field is read: the suite's own offsets for a records
  // file, the offset of the folder's first entry of the same tag for a
  // folder.
  std::vector<std::int32_t> offsets(entries.size(), -1);
  if (!source.index) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      offsets[i] = entries[i].recordOffset;
    }
  } else {
    Result<AreaIndexTable> own = LoadAreaIndex(*source.index);
    if (!own.ok()) return std::move(own).TakeStatus().About(source.indexName);
    // The folder's offsets of each tag, in its index's order; the n-th
    // entry of a tag in the suite pairs with the n-th of it in the folder,
    // so that each entry of a repeated tag gets its own field back.
    std::unordered_map<std::string, std::vector<std::int32_t>> byTag;
    for (const AreaIndexEntry& entry : own->entries) {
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
    auto field = ReadField(*source.records, offsets[i]);
    if (!field.ok()) {
      return std::move(field).TakeStatus().About(source.recordsName);
    }
    fields[i] = *field;
  }
  return fields;
}

RestoreMatch MatchRestore(const std::vector<AreaIndexEntry>& entries,
                          const BackupFields& fields) {
  RestoreMatch restore;
  restore.matches.assign(entries.size(), AreaMatch{});
  bool covered = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (fields[i]) {
      restore.matches[i] = AreaMatch::Whole(*fields[i]);
      covered = true;
    } else if (entries[i].recordOffset >= 0) {
      restore.notCovered.push_back(i);
    }
  }
  restore.coversNone = !covered && !entries.empty();
  return restore;
}

}  // namespace kx
