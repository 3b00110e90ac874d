#ifndef KX_SUITE_AREA_FILES_H_
#define KX_SUITE_AREA_FILES_H_

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// A tag as an index entry holds it, at most kTagMax characters, kept in
// the entry itself: a table of 2000 entries is one block, and reading it
// makes no string of its own for each.
//   IndexTag tag("TOOLS");  std::string_view(tag) == "TOOLS"
class IndexTag {
 public:
  IndexTag() : text_() {}
  // The first `size` (at most kTagMax) of the kTagMax characters at
  // `field`, copied whole.
  IndexTag(const char* field, std::size_t size)
      : size_(static_cast<std::uint8_t>(
            std::min(size, static_cast<std::size_t>(kTagMax)))) {
    assert(size <= static_cast<std::size_t>(kTagMax));
    std::memcpy(text_, field, kTagMax);
  }
  // `text`, which holds at most kTagMax characters (a longer one keeps its
  // first kTagMax).
  IndexTag(std::string_view text)  // NOLINT(google-explicit-constructor)
      : size_(static_cast<std::uint8_t>(
            std::min(text.size(), static_cast<std::size_t>(kTagMax)))) {
    assert(text.size() <= static_cast<std::size_t>(kTagMax));
    std::memcpy(text_, text.data(), size_);
  }
  IndexTag(const std::string& text)  // NOLINT(google-explicit-constructor)
      : IndexTag(std::string_view(text)) {}
  IndexTag(const char* text)  // NOLINT(google-explicit-constructor)
      : IndexTag(std::string_view(text)) {}

  // NOLINTNEXTLINE(google-explicit-constructor): a tag is a text
  operator std::string_view() const { return {text_, size_}; }
  [[nodiscard]] std::string_view view() const { return *this; }
  [[nodiscard]] std::string str() const { return std::string(view()); }
  [[nodiscard]] const char* data() const { return text_; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }

  friend bool operator==(const IndexTag& a, std::string_view b) {
    return a.view() == b;
  }
  friend bool operator!=(const IndexTag& a, std::string_view b) {
    return a.view() != b;
  }

 private:
  char text_[kTagMax];
  std::uint8_t size_ = 0;
};

// One entry of the index, decoded: its tag as text ("JunK" when the length
// byte is over 20) and the position of its record.
struct AreaIndexEntry {
  IndexTag tag;
  bool tagTooLong = false;  // the length byte is over 20: the tag is "JunK"
  std::int32_t recordOffset = 0;
};
static_assert(sizeof(AreaIndexEntry) == 28, "an entry's tag is held in it");

struct AreaIndexTable {
  std::vector<AreaIndexEntry> entries;  // in file order, at most 2000
  bool overflow = false;    // the file holds more than kIndexEntriesMax
  std::size_t fileEntries = 0;  // the whole entries the file holds
};

// Reads the index from the start of `index` with one block read, then closes
// `index`. A partial entry at the end of the file, and everything after the
// 2000th entry, is left out; when there is more, the rest of the file is
// read only to count its entries. With `whole`, every byte of the file as
// read is put there too. A failed read gives its failure, and no part of
// the index.
[[nodiscard]] Result<AreaIndexTable> LoadAreaIndex(
    RandomAccessFile& index, std::string* whole = nullptr);

// The entry in the 26 bytes at `bytes`.
[[nodiscard]] AreaIndexEntry DecodeIndexEntry(const std::uint8_t* bytes);

// The signed little-endian recordOffset of an index entry.
[[nodiscard]] std::int32_t RecordOffset(const std::uint8_t* entry);

// The description of a record as stored: its length byte's worth of
// characters, at most kDescriptionMax, where they stand in `record`.
[[nodiscard]] std::string_view StoredDescription(const std::uint8_t* record);

// Whether the record's description is `description` exactly, length byte
// included: storing it would change nothing.
[[nodiscard]] bool HoldsDescription(const std::uint8_t* record,
                                    std::string_view description);

// Puts `description` (at most kDescriptionMax characters) into the record's
// description field as a counted string; the characters after it in the
// field keep what they held.
void StoreDescription(std::uint8_t* record, std::string_view description);

// A record's whole description field: the length byte and all 50
// characters behind it, the bytes after the text included.
inline constexpr std::size_t kDescriptionFieldSize = 1 + kDescriptionMax;
using DescriptionField = std::array<std::uint8_t, kDescriptionFieldSize>;

// The description field of `record`.
[[nodiscard]] DescriptionField FieldOf(const std::uint8_t* record);

// Puts `field` into `record` as it is, byte for byte.
void StoreField(std::uint8_t* record, const DescriptionField& field);

// The text of `field`: its length byte's worth of characters, at most
// kDescriptionMax.
[[nodiscard]] std::string_view FieldText(const DescriptionField& field);

}  // namespace kx

#endif  // KX_SUITE_AREA_FILES_H_
