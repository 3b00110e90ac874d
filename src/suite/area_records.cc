/*
 * Moves fixed-size records between callers and byte offsets in a file. One class passes reads and
 * writes straight through; the other holds writes in memory and lays them over what later reads
 * fetch. Both turn the file's read result into a record state through the same helper.
 */
#include "suite/area_records.h"

#include <algorithm>
#include <cstring>

namespace kx {

namespace {

RecordRead ReadOf(const ReadResult& got) {
  if (got.failed) return {RecordState::kFailed, got.reason};
  return {got.size == kRecordSize ? RecordState::kWhole : RecordState::kShort,
          ""};
}

}  // namespace

RecordRead RecordFile::ReadRecord(std::int32_t offset, std::uint8_t* record) {
  return ReadOf(file_.ReadAt(offset, record, kRecordSize));
}

Done RecordFile::WriteRecord(std::int32_t offset, const std::uint8_t* record) {
  return file_.WriteAt(offset, record, kRecordSize);
}

RecordRead DryRunRecords::ReadRecord(std::int32_t offset, std::uint8_t* record) {
  RecordRead read = ReadOf(file_.ReadAt(offset, record, kRecordSize));
  // A short or failed read leaves here, before the overlay, so a kept record never makes up for
  // bytes the file lacks.
  if (read.state != RecordState::kWhole) return read;
  // Every record kept is laid over the bytes read, in the order in which it
  // was written, so that a later record wins where two overlap.
  const std::int64_t begin = offset;
  const std::int64_t end = begin + static_cast<std::int64_t>(kRecordSize);
  for (const auto& [at, bytes] : written_) {
    const std::int64_t from = std::max<std::int64_t>(begin, at);
    const std::int64_t to =
        std::min<std::int64_t>(end, at + static_cast<std::int64_t>(kRecordSize));
    if (from >= to) continue;
    // For a read at 0 and a record kept at 100, the copy starts at record + 100 and takes bytes
    // from index 0.
    std::memcpy(record + (from - begin), bytes.data() + (from - at),
                static_cast<std::size_t>(to - from));
  }
  return read;
}

Done DryRunRecords::WriteRecord(std::int32_t offset, const std::uint8_t* record) {
  Record bytes;
  std::memcpy(bytes.data(), record, kRecordSize);
  written_.emplace_back(offset, bytes);
  return {};
}

}  // namespace kx
