#ifndef KX_LIST_BACKBONE_LIST_H_
#define KX_LIST_BACKBONE_LIST_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "list/tag_index.h"
#include "list/text_list.h"

#include "platform/platform.h"

// The backbone list (FILEBONE.NA): one area per line, as
//   keyword tag word word description...
// Lines that begin with "%" and blank lines are skipped, lines of five words
// or fewer are reported, and every other line becomes a BackboneEntry, the
// tag and the description joined by one space, each control character of
// the description (0x01 to 0x1F, 0x7F) a space, cleaned by CleanEntryText.
namespace kx {

// The longest BackboneEntry.
inline constexpr int kEntryMax = 59;

// Called for each invalid line with its number (counted from 1 over every
// line read) and its text without the line end.
using InvalidLine = std::function<void(long number, const char* text)>;

// Called for each line read, before it is looked at, with its number and
// the position in the list's bytes just after it.
using LineRead = std::function<void(long number, std::int64_t end)>;

// Reads `list` to its end in text mode and gives the text list of its
// BackboneEntry texts, one per area line in file order, handing each invalid
// line to `invalid` on the way. With `keep`, only the first entry for each
// of its tags is kept (the first word of an entry is its tag), as no other
// can be of use to a run; every line is read, numbered and reported all the
// same. With `positions` as well, it is given for each of `keep`'s tags by
// number the position of its entry in the list read, or 0 for none; with
// `keepAll`, every entry is kept all the same, and only the positions of
// `keep`'s tags are noted. With `lineRead`, it hears of every line read;
// with `areaLines`, it is given how many area lines the list holds, kept
// or not. None when reading failed: part of a list must never be acted on.
[[nodiscard]] std::optional<TextList> ReadBackboneList(
    ByteStream& list, const InvalidLine& invalid,
    const TagSet* keep = nullptr,
    std::vector<std::int32_t>* positions = nullptr,
    const LineRead* lineRead = nullptr, bool keepAll = false,
    long* areaLines = nullptr);

// Cuts `text` to `limit` characters, turns every character from position 17
// on that is not a space, an ASCII letter or digit, or one of
// !"#$%&'()*+,-./:;<=>?[\]_| into a space, and removes trailing spaces.
//   "FILES Disk~tools " with limit 59  becomes  "FILES Disk~tools"
//   "0123456789ABCDEF@tilde~" becomes  "0123456789ABCDEF tilde"
void CleanEntryText(char* text, int limit);

}  // namespace kx

#endif  // KX_LIST_BACKBONE_LIST_H_
