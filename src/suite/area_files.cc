#include "suite/area_files.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "strings/eight_bytes.h"
#include "strings/little_endian.h"
#include "strings/short_bytes.h"

namespace kx {

namespace {

// Reads what follows the first `size` bytes of `index` to its end, only to
// count them (and copy them to `whole`): how many bytes the file holds.
Result<std::size_t> ReadRest(RandomAccessFile& index, std::size_t size,
                             std::string* whole) {
  std::vector<std::uint8_t> rest(std::size_t{1} << 16);
  for (;;) {
    Result<std::size_t> more = index.ReadAt(static_cast<std::int64_t>(size),
                                            rest.data(), rest.size());
    if (!more.ok()) return more;
    if (*more == 0) return size;
    size += *more;
    if (whole != nullptr) {
      whole->append(reinterpret_cast<const char*>(rest.data()), *more);
    }
  }
}

}  // namespace

Result<AreaIndexTable> LoadAreaIndex(RandomAccessFile& index,
                                     std::string* whole) {
  // One entry more than the table holds is asked for, so that the same read
  // tells whether the file holds more.
  // Only what the read fills is looked at: the block is not cleared first.
  constexpr std::size_t kAsked = kIndexTableSize + kIndexEntrySize;
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kAsked]);
  std::uint8_t* const bytes = block.get();
  Result<std::size_t> got = index.ReadAt(0, bytes, kAsked);
  Result<std::size_t> size = got;
  if (got.ok()) {
    if (whole != nullptr) {
      whole->assign(reinterpret_cast<const char*>(bytes), *got);
    }
    if (*got == kAsked) size = ReadRest(index, *got, whole);
  }
  // The index is only read; a failed close cannot harm it.
  (void)index.Close();
  // Only the count depends on the rest, but a count or a copy of the whole
  // index must not come from a part of it.
  if (!size.ok()) return std::move(size).TakeStatus();
  AreaIndexTable table;
  table.fileEntries = *size / kIndexEntrySize;
  const std::size_t read = *got / kIndexEntrySize;
  table.overflow = read > kIndexEntriesMax;
  const std::size_t count = std::min(read, kIndexEntriesMax);
  table.entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    table.entries.push_back(DecodeIndexEntry(bytes + i * kIndexEntrySize));
  }
  return table;
}

AreaIndexEntry DecodeIndexEntry(const std::uint8_t* bytes) {
  // The counted tag as text: its characters up to the first zero byte
  // among them, or "JunK" for a length over 20.
  const std::uint8_t length = bytes[kTagAt];
  if (length > kTagMax) return {IndexTag("JunK"), true, RecordOffset(bytes)};
  const char* text = reinterpret_cast<const char*>(bytes + kTagAt + 1);
  // The first zero byte is looked for eight bytes at a time: the entry's
  // 26 bytes hold the eight from each of the tag's 0th, 8th and 16th.
  static_assert(kTagAt + 1 + 16 + 8 <= kIndexEntrySize, "the loads stay in the entry");
  std::size_t size = length;
  for (std::size_t at = 0; at < length; at += 8) {
    const std::uint64_t zeros = eight::ZeroMarks(eight::Load(text + at));
    if (zeros != 0) {
      size = std::min<std::size_t>(length, at + eight::LowestMarked(zeros));
      break;
    }
  }
  return {IndexTag(text, size), false, RecordOffset(bytes)};
}

std::int32_t RecordOffset(const std::uint8_t* entry) {
  const auto value = static_cast<std::uint32_t>(
      LoadLittleEndian<4>(entry + kRecordOffsetAt));
  return static_cast<std::int32_t>(value);
}

std::string_view StoredDescription(const std::uint8_t* record) {
  const std::uint8_t* field = record + kDescriptionAt;
  const std::size_t length =
      std::min<std::size_t>(field[0], static_cast<std::size_t>(kDescriptionMax));
  return {reinterpret_cast<const char*>(field + 1), length};
}

bool HoldsDescription(const std::uint8_t* record,
                      std::string_view description) {
  const std::uint8_t* field = record + kDescriptionAt;
  return field[0] == description.size() &&
         short_bytes::Same(field + 1, description.data(), description.size());
}

void StoreDescription(std::uint8_t* record, std::string_view description) {
  // Its length byte, then its characters; the bytes after them keep what
  // they held. A description holds no zero byte (it comes from a list
  // entry).
  std::uint8_t* field = record + kDescriptionAt;
  const std::size_t length =
      std::min(description.size(), static_cast<std::size_t>(kDescriptionMax));
  field[0] = static_cast<std::uint8_t>(length);
  short_bytes::Copy(field + 1, description.data(), length);
}

DescriptionField FieldOf(const std::uint8_t* record) {
  DescriptionField field;
  std::memcpy(field.data(), record + kDescriptionAt, field.size());
  return field;
}

void StoreField(std::uint8_t* record, const DescriptionField& field) {
  std::memcpy(record + kDescriptionAt, field.data(), field.size());
}

std::string_view FieldText(const DescriptionField& field) {
  const std::size_t length =
      std::min<std::size_t>(field[0], static_cast<std::size_t>(kDescriptionMax));
  return {reinterpret_cast<const char*>(field.data() + 1), length};
}

}  // namespace kx
