#ifndef KX_SUITE_SWEPT_RECORDS_H_
#define KX_SUITE_SWEPT_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "suite/area_files.h"

namespace kx {

// The largest span of AREAFILE.KX read in one sweep, and how many times the
// bytes of the records it serves the span may be: a span mostly made of
// bytes that no entry names is not worth reading.
inline constexpr std::size_t kSweepMax = 64u << 20;
inline constexpr std::size_t kSweepMostPerRecordByte = 16;

// AREAFILE.KX as the update pass reads it. Where the records that
// `entries` name lie in one span within the bounds above, the span is read with one read
// when this is made, and the record reads are served from it; elsewhere, and
// when that read fails, every read goes to the file. Positioning and writes
// always go to the file, and every byte written is copied into the span, so
// a read gives what the file holds, as if every read had gone to it.
class SweptRecords : public BinaryFile {
 public:
  SweptRecords(BinaryFile& file, const std::vector<AreaIndexEntry>& entries);

  [[nodiscard]] bool Seek(std::int32_t offset) override;
  [[nodiscard]] ReadResult Read(void* buffer, std::size_t size) override;
  [[nodiscard]] bool Write(const void* data, std::size_t size) override;
  [[nodiscard]] LockResult Lock(bool wait) override { return file_.Lock(wait); }
  [[nodiscard]] bool Close() override { return file_.Close(); }

 private:
  // Brings the file's position to ours after reads served from the span.
  [[nodiscard]] bool SyncFile();

  BinaryFile& file_;
  std::unique_ptr<std::uint8_t[]> span_;
  std::int64_t start_ = 0;      // file offset of the span's first byte
  std::size_t valid_ = 0;       // bytes of the span that the file holds
  bool reachesEnd_ = false;     // the file ends at start_ + valid_
  std::int64_t position_ = 0;
  bool fileInStep_ = true;      // the file's position is position_
};

}  // namespace kx

#endif  // KX_SUITE_SWEPT_RECORDS_H_
