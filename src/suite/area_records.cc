#include "suite/area_records.h"

#include <algorithm>
#include <cstring>

namespace kx {

void RecordFile::AskBefore() {
  ready_ = before_->Ready();
  before_ = nullptr;
}

Status RecordFile::NotReady() { return Status::IoError(kNotReadyToWrite); }

Result<RecordState> DryRunRecords::ReadRecord(std::int32_t offset,
                                              std::uint8_t* record) {
  Result<RecordState> read = RecordStateOf(file_.ReadAt(offset, record, kRecordSize));
  if (!read.ok() || *read != RecordState::kWhole) return read;
  // Every record kept is laid over the bytes read, in the order in which it
  // was written, so that a later record wins where two overlap.
  const std::int64_t begin = offset;
  const std::int64_t end = begin + static_cast<std::int64_t>(kRecordSize);
  for (const auto& [at, bytes] : written_) {
    const std::int64_t from = std::max<std::int64_t>(begin, at);
    const std::int64_t to =
        std::min<std::int64_t>(end, at + static_cast<std::int64_t>(kRecordSize));
    if (from >= to) continue;
    std::memcpy(record + (from - begin), bytes.data() + (from - at),
                static_cast<std::size_t>(to - from));
  }
  return read;
}

Status DryRunRecords::WriteRecord(std::int32_t offset,
                                  const std::uint8_t* record) {
  Record bytes;
  std::memcpy(bytes.data(), record, kRecordSize);
  written_.emplace_back(offset, bytes);
  return {};
}

}  // namespace kx
