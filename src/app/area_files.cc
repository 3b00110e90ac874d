#include "app/area_files.h"

#include <cstring>
#include <vector>

namespace kx {
namespace {

// The in-memory copy of AREAFILE.KXX, kept as the file's bytes.
struct AreaIndexTable {
  std::vector<std::uint8_t> entries;
  std::uint16_t count = 0;
};

AreaIndexTable table;

}  // namespace

IndexLoad LoadAreaIndex(BinaryFile& index) {
  // One entry more than the table holds is asked for, so that the same read
  // tells whether the file holds more.
  table.entries.assign(kIndexTableSize + kIndexEntrySize, 0);
  table.count = 0;
  const ReadResult got = index.Read(table.entries.data(), table.entries.size());
  // The index is only read; a failed close cannot harm it.
  (void)index.Close();
  IndexLoad load;
  if (got.failed) {
    load.readFailed = true;
    return load;
  }
  const std::size_t entries = got.size / kIndexEntrySize;
  load.overflow = entries > kIndexEntriesMax;
  table.count = static_cast<std::uint16_t>(
      load.overflow ? kIndexEntriesMax : entries);
  return load;
}

std::uint16_t IndexEntryCount() { return table.count; }

std::uint8_t* IndexEntry(std::uint16_t i) {
  return table.entries.data() + (i - 1u) * kIndexEntrySize;
}

std::int32_t RecordOffset(const std::uint8_t* entry) {
  const std::uint8_t* p = entry + kRecordOffsetAt;
  const std::uint32_t value = static_cast<std::uint32_t>(p[0]) |
                              static_cast<std::uint32_t>(p[1]) << 8 |
                              static_cast<std::uint32_t>(p[2]) << 16 |
                              static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(value);
}

void CountedToText(std::uint8_t* field, int maximum) {
  const int length = field[0];
  if (length > maximum) {
    std::memcpy(field, "JunK", 5);
    return;
  }
  std::memmove(field, field + 1, static_cast<std::size_t>(length));
  field[length] = 0;
}

void TextToCounted(std::uint8_t* field, int maximum) {
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(field));
  std::memmove(field + 1, field, length);
  field[0] = static_cast<std::uint8_t>(
      length < static_cast<std::size_t>(maximum) ? length : maximum);
}

}  // namespace kx
