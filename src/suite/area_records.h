#ifndef KX_SUITE_AREA_RECORDS_H_
#define KX_SUITE_AREA_RECORDS_H_

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "suite/area_files.h"

// The records of AREAFILE.KX as a walk of the index reaches them: each read
// when its entry is reached, from the file as it is at that moment, and
// nothing kept from the file between two reads.
namespace kx {

// What reading a record gave: the whole record, or none, because the file
// ends before its end (a failed read is the read's Status).
enum class RecordState { kWhole, kShort };

// What a read of kRecordSize bytes that gave `got` gave of the record.
inline Result<RecordState> RecordStateOf(Result<std::size_t> got) {
  if (!got.ok()) return std::move(got).TakeStatus();
  return *got == kRecordSize ? RecordState::kWhole : RecordState::kShort;
}

class AreaRecords {
 public:
  virtual ~AreaRecords() = default;

  // Reads the kRecordSize bytes at `offset` (not negative) into `record`;
  // unless the whole record was read, `record` must not be used.
  virtual Result<RecordState> ReadRecord(std::int32_t offset,
                                         std::uint8_t* record) = 0;

  // Writes the record at `offset`; failed unless all of it was written.
  virtual Status WriteRecord(std::int32_t offset,
                             const std::uint8_t* record) = 0;

  // Readies the records for a write, just before each one (a backup, say);
  // false when no record may be written.
  [[nodiscard]] virtual bool MayWrite() { return true; }
};

// The failure of a write that the run was not ready for.
inline constexpr char kNotReadyToWrite[] = "the backup could not be made";

// What a run does once, just before its first record is written (its
// backup): true when records may be written.
class BeforeFirstWrite {
 public:
  virtual ~BeforeFirstWrite() = default;
  [[nodiscard]] virtual bool Ready() = 0;
};

// The records of a run: read from the file and written to it, one call of
// the file for each; with `before`, it is asked once, at the first write,
// and when it is not ready no record is written.
class RecordFile final : public AreaRecords {
 public:
  explicit RecordFile(UpdatableFile& file, BeforeFirstWrite* before = nullptr)
      : file_(file), before_(before) {}

  // Inline, so that a walk over a RecordFile itself makes one call of the
  // file for each record and no other.
  Result<RecordState> ReadRecord(std::int32_t offset,
                                 std::uint8_t* record) override {
    return RecordStateOf(file_.ReadAt(offset, record, kRecordSize));
  }
  Status WriteRecord(std::int32_t offset, const std::uint8_t* record) override {
    if (!MayWrite()) return NotReady();
    return file_.WriteAt(offset, record, kRecordSize);
  }
  bool MayWrite() override {
    if (before_ != nullptr) AskBefore();
    return ready_;
  }

 private:
  // Out of line, as each is taken once at most: a write takes the short
  // way, with no frame of its own.
  [[gnu::noinline]] void AskBefore();
  [[gnu::noinline]] static Status NotReady();

  UpdatableFile& file_;
  BeforeFirstWrite* before_;  // null once asked, or when there is none
  bool ready_ = true;
};

// The records of a dry run or a report: read from the file, which is never
// written; each record written is kept in memory instead, and every later
// read that covers its bytes gives them, so that the walk sees the file as
// the run would have left it.
//   records.WriteRecord(0, a);  records.ReadRecord(100, b);
//   // b starts with the bytes a holds from its 101st on
class DryRunRecords : public AreaRecords {
 public:
  explicit DryRunRecords(RandomAccessFile& file) : file_(file) {}

  Result<RecordState> ReadRecord(std::int32_t offset,
                                 std::uint8_t* record) override;
  Status WriteRecord(std::int32_t offset, const std::uint8_t* record) override;

 private:
  using Record = std::array<std::uint8_t, kRecordSize>;

  RandomAccessFile& file_;
  std::vector<std::pair<std::int32_t, Record>> written_;  // in order
};

}  // namespace kx

#endif  // KX_SUITE_AREA_RECORDS_H_
