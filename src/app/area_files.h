#ifndef KX_APP_AREA_FILES_H_
#define KX_APP_AREA_FILES_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// The suite's two area files. AREAFILE.KXX is a sequence of 26-byte
// AreaIndexEntry records; AREAFILE.KX holds a 724-byte AreaRecord per area,
// found only through the recordOffset of its index entry. Numbers are
// little-endian; texts are counted strings (a length byte, then the
// characters, no terminator).
namespace kx {

// AreaIndexEntry layout.
inline constexpr std::size_t kIndexEntrySize = 26;
inline constexpr std::size_t kTagAt = 0;  // counted string, 1 + 20 bytes
inline constexpr int kTagMax = 20;
inline constexpr std::size_t kRecordOffsetAt = 21;  // signed 32-bit

// AreaRecord layout.
inline constexpr std::size_t kRecordSize = 724;
inline constexpr std::size_t kDescriptionAt = 24;  // counted string, 1 + 50
inline constexpr int kDescriptionMax = 50;

// AreaIndexTable capacity.
inline constexpr std::size_t kIndexEntriesMax = 2000;
inline constexpr std::size_t kIndexTableSize =
    kIndexEntriesMax * kIndexEntrySize;

struct IndexLoad {
  bool readFailed = false;  // the read failed: the table holds no entries
  bool overflow = false;    // the file holds more than kIndexEntriesMax entries
};

// Fills the AreaIndexTable from the start of `index` with one block read,
// then closes `index`. A partial entry at the end of the file, and
// everything after the 2000th entry, is left out.
[[nodiscard]] IndexLoad LoadAreaIndex(BinaryFile& index);

// The number of entries in the AreaIndexTable.
[[nodiscard]] std::uint16_t IndexEntryCount();

// The bytes of entry `i` (1 to IndexEntryCount()) of the AreaIndexTable; the
// caller may change its tag in place.
[[nodiscard]] std::uint8_t* IndexEntry(std::uint16_t i);

// The signed little-endian recordOffset of an index entry.
[[nodiscard]] std::int32_t RecordOffset(const std::uint8_t* entry);

// Turns the counted string at `field` into a terminated text in place, or
// into "JunK" when its length byte exceeds `maximum`.
//   {3, 'A', 'B', 'C', ...}  becomes  {'A', 'B', 'C', 0, ...}
void CountedToText(std::uint8_t* field, int maximum);

// Turns the terminated text at `field` into a counted string in place: the
// characters move up one byte and the length byte (at most `maximum`) goes in
// front. Nothing is written after the last character.
//   {'A', 'B', 0, 'x', ...}  becomes  {2, 'A', 'B', 'x', ...}
void TextToCounted(std::uint8_t* field, int maximum);

}  // namespace kx

#endif  // KX_APP_AREA_FILES_H_
