/*
 * Serves record reads from one large read made at construction, and falls back to the file when
 * there is no usable span. Reads from the span advance only position_, so the file's own position
 * lags until SyncFile seeks it, which must happen before the file itself is read or written.
 * Writes go to the file first and are then copied into the span.
 */
#include "suite/swept_records.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace kx {

SweptRecords::SweptRecords(BinaryFile& file,
                           const std::vector<AreaIndexEntry>& entries)
    : file_(file) {
  std::int64_t first = std::numeric_limits<std::int64_t>::max();
  std::int64_t last = -1;
  std::size_t records = 0;
  for (const AreaIndexEntry& entry : entries) {
    const std::int32_t offset = entry.recordOffset;
    if (offset < 0) continue;  // never read: positioning there fails
    first = std::min<std::int64_t>(first, offset);
    last = std::max<std::int64_t>(last, offset);
    ++records;
  }
  if (records == 0) return;
  const auto length =
      static_cast<std::size_t>(last - first) + kRecordSize;
  // The span runs from the lowest offset through the end of the highest record. Two records at 0
  // and 100 * kRecordSize need 101 records' bytes against a limit of 32, so nothing is swept. An
  // offset named twice counts twice.
  if (length > kSweepMax ||
      length > kSweepMostPerRecordByte * records * kRecordSize) {
    return;
  }
  span_.reset(new (std::nothrow) std::uint8_t[length]);
  if (!span_) return;
  // The span starts at a record offset, which fits the file's positions.
  if (!file_.Seek(static_cast<std::int32_t>(first))) {
    span_.reset();
    return;
  }
  const ReadResult got = file_.Read(span_.get(), length);
  // The sweep moved the file's position while position_ is still 0, so the next direct read or
  // write has to seek first, even if the sweep failed.
  fileInStep_ = false;
  if (got.failed) {
    span_.reset();
    return;
  }
  start_ = first;
  valid_ = got.size;
  // Fewer bytes than asked for are taken to mean that the file ends there.
  reachesEnd_ = got.size < length;
}

bool SweptRecords::Seek(std::int32_t offset) {
  // The file is positioned too, so that it refuses what it would refuse.
  if (!file_.Seek(offset)) return false;
  position_ = offset;
  fileInStep_ = true;
  return true;
}

ReadResult SweptRecords::Read(void* buffer, std::size_t size) {
  const std::int64_t end = start_ + static_cast<std::int64_t>(valid_);
  const bool inside = span_ && position_ >= start_ && position_ <= end;
  const auto available = static_cast<std::size_t>(inside ? end - position_ : 0);
  // A read running past the span is cut short only where the file ends too; at that end it gives 0
  // bytes without failure. Otherwise the whole read goes to the file.
  if (inside && (available >= size || reachesEnd_)) {
    const std::size_t n = std::min(size, available);
    std::memcpy(buffer, span_.get() + (position_ - start_), n);
    position_ += static_cast<std::int64_t>(n);
    fileInStep_ = false;
    return {n, false};
  }
  if (!SyncFile()) return {0, true};
  const ReadResult got = file_.Read(buffer, size);
  position_ += static_cast<std::int64_t>(got.size);
  return got;
}

bool SweptRecords::Write(const void* data, std::size_t size) {
  if (!SyncFile()) return false;
  if (!file_.Write(data, size)) {
    // What reached the file is not known: the span no longer vouches for it.
    span_.reset();
    return false;
  }
  if (span_) {
    // Only the part of the write that overlaps the valid bytes is copied; the span never grows.
    const std::int64_t from = std::max(position_, start_);
    const std::int64_t to =
        std::min(position_ + static_cast<std::int64_t>(size),
                 start_ + static_cast<std::int64_t>(valid_));
    if (from < to) {
      std::memcpy(span_.get() + (from - start_),
                  static_cast<const std::uint8_t*>(data) + (from - position_),
                  static_cast<std::size_t>(to - from));
    }
    // A write past the end the sweep found moves the end of the file.
    if (reachesEnd_ &&
        position_ + static_cast<std::int64_t>(size) >
            start_ + static_cast<std::int64_t>(valid_)) {
      // The span still serves the bytes it holds, but a read that runs past them now goes to the
      // file.
      reachesEnd_ = false;
    }
  }
  position_ += static_cast<std::int64_t>(size);
  return true;
}

bool SweptRecords::SyncFile() {
  if (fileInStep_) return true;
  // Seek takes a 32-bit offset, so a larger position must fail here before the cast changes it.
  if (position_ > std::numeric_limits<std::int32_t>::max()) return false;
  if (!file_.Seek(static_cast<std::int32_t>(position_))) return false;
  fileInStep_ = true;
  return true;
}

}  // namespace kx
