#ifndef KX_LIST_BACKBONE_LIST_H_
#define KX_LIST_BACKBONE_LIST_H_

#include <cstdint>
#include <cstddef>
#include <string_view>
#include <optional>
#include <string>
#include <vector>

#include "list/text_list.h"

#include "platform/platform.h"

// The backbone list (FILEBONE.NA): one area per line, as
//   keyword tag word word description...
// Lines that begin with "%" and blank lines are skipped, lines of five words
// or fewer are reported, and every other line becomes a BackboneEntry, the
// tag and the description joined by one space, each control character of
// the description (0x01 to 0x1F, 0x7F) a space, cleaned by CleanEntry
// (strings/entry_cleaning.h).
namespace kx {

// The longest BackboneEntry.
inline constexpr int kEntryMax = 59;

// What the reader says of the lines as it reads them. Each line is
// numbered from 1 over every line read.
class ListReporter {
 public:
  virtual ~ListReporter() = default;
  // Whether LineRead is to hear of each line; asked once, before the first.
  // A reporter that does nothing with it says no, and saves the reader a
  // call a line.
  [[nodiscard]] virtual bool HearsEachLine() const { return false; }
  // Each line read, before it is looked at, with the position in the
  // list's bytes just after it, when HearsEachLine.
  virtual void LineRead(long number, std::int64_t end) {
    (void)number;
    (void)end;
  }
  // Each invalid line, with its text without the line end.
  virtual void InvalidLine(long number, const char* text) {
    (void)number;
    (void)text;
  }
};

// The tags by which a reading keeps its entries, each with its number from
// 0 (the first word of an entry is its tag): list/tag_index.h.
class TagSet;

struct ListReadOptions {
  // Only the first entry for each of these tags is kept, as no other can
  // be of use to a run; every line is read, numbered and reported all the
  // same. None: every entry is kept.
  const TagSet* keep = nullptr;
  // With `keep`, every entry is kept all the same, and only the first
  // entries of its tags are noted.
  bool keepAll = false;
};

// Where the description of an entry (its words from the second on, with
// the spaces between them) stands in the entry: `size` characters from
// its `at`-th (from 0).
struct DescriptionPlace {
  std::uint8_t at = 0;
  std::uint8_t size = 0;
};

// What a list gave.
struct BackboneList {
  TextList entries;  // the BackboneEntry texts, one per area line kept
  // With `keep`: for each of its tags by number, the position of its first
  // entry in `entries` (from 1), or 0 for none.
  std::vector<std::int32_t> firstEntries;
  // With `keep`: for each of its tags by number, where the description of
  // its first entry stands in that entry.
  std::vector<DescriptionPlace> firstDescriptions;
  long areaLines = 0;  // the area lines of the list, kept or not
  // Whether a line of the list (as text mode reads it, up to its end)
  // held a zero byte.
  bool heldZero = false;
};

// Reads `list` to its end in text mode and gives its BackboneEntry texts
// in file order, telling `reporter` of the lines on the way; the read's
// failure when reading failed: part of a list must never be acted on.
[[nodiscard]] Result<BackboneList> ReadBackboneList(
    ByteStream& list, ListReporter& reporter,
    const ListReadOptions& options = {});

// The same, for a list whose lines are all to be kept and none reported.
[[nodiscard]] Result<BackboneList> ReadBackboneList(ByteStream& list);


}  // namespace kx

#endif  // KX_LIST_BACKBONE_LIST_H_
