#ifndef KX_APP_BACKBONE_LIST_H_
#define KX_APP_BACKBONE_LIST_H_

#include "app/console.h"
#include "platform/platform.h"

// The backbone list (FILEBONE.NA): one area per line, as
//   keyword tag word word description...
// Lines that begin with "%" and blank lines are skipped, lines of five words
// or fewer are reported, and every other line becomes a BackboneEntry, the
// tag and the description joined by one space.
namespace kx {

// The longest BackboneEntry.
inline constexpr int kEntryMax = 59;

// Reads `list` to its end in text mode, appending one BackboneEntry per area
// line to the text list, which must have been created. Reports each invalid
// line on standard output. False when reading failed: the list may then be
// incomplete, and it must not be acted on.
[[nodiscard]] bool ReadBackboneList(BinaryFile& list, Console& console);

// Cuts `text` to `limit` characters, turns every character from position 17
// on that is not a space, an ASCII letter or digit, or one of
// !"#$%&'()*+,-./:;<=>?[\]_| into a space, and removes trailing spaces.
//   "FILES Disk~tools " with limit 59  becomes  "FILES Disk~tools"
//   "0123456789ABCDEF@tilde~" becomes  "0123456789ABCDEF tilde"
void CleanEntryText(char* text, int limit);

}  // namespace kx

#endif  // KX_APP_BACKBONE_LIST_H_
