#include "app/update_pass.h"

#include "app/messages.h"
#include "suite/swept_records.h"

namespace kx {

UpdateResult RunUpdatePass(const std::vector<AreaIndexEntry>& entries,
                           const std::vector<AreaMatch>& matches,
                           BinaryFile& file, Console& console, PassMode mode) {
  SweptRecords records(file, entries);

  std::uint8_t record[kRecordSize];
  std::int32_t found = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AreaIndexEntry& entry = entries[i];
    const std::int32_t offset = entry.recordOffset;
    if (!records.Seek(offset)) return {UpdateStatus::kSeekFailed, found};
    // A record cut short by the end of the file, or by a read error, is
    // never written back: the write would come from bytes that were not read.
    const ReadResult got = records.Read(record, kRecordSize);
    if (got.failed || got.size != kRecordSize) {
      console.Err(kRecordUnreadable, entry.tag, static_cast<long>(offset));
      continue;
    }
    const AreaMatch& match = matches[i];
    if (!match.listed) continue;

    if (mode == PassMode::kPreview) {
      console.Out(kDryRunArea, entry.tag, StoredDescription(record),
                  match.description);
      ++found;
      continue;
    }
    console.Terminal(kProgressDot);
    StoreDescription(record, match.description);
    // The record is written through at once, so a failure is known here,
    // before the next area is touched, and never counted as a change.
    if (!records.Seek(offset) || !records.Write(record, kRecordSize)) {
      return {UpdateStatus::kWriteFailed, found};
    }
    ++found;
  }
  return {UpdateStatus::kDone, found};
}

}  // namespace kx
