#ifndef KX_STRINGS_ENTRY_CLEANING_H_
#define KX_STRINGS_ENTRY_CLEANING_H_

#include <cstddef>

// The one rule by which the list reader cleans an entry ("TAG DESCRIPTION"):
// from its 17th character on, each byte that is a control character, "@",
// "^", "`", "{", "}", "~" or any byte from 0x7F on becomes a space; the
// first 16, which hold the start of the tag, stay. The export writes only
// what this rule keeps.
namespace kx {

inline constexpr bool CleanedAway(unsigned char c) {
  return c < 0x20 || c == '@' || c == '^' || c == '`' || (c >= 0x7B && c != '|');
}

// The first position (counted from 1) that the cleaning looks at.
inline constexpr std::size_t kFirstCleanedPosition = 17;

// CleanedAway as a table, looked up once a character.
struct CleanedAwayTable {
  bool cleaned[256];
  constexpr CleanedAwayTable() : cleaned() {
    for (int c = 0; c < 256; ++c) cleaned[c] = CleanedAway(static_cast<unsigned char>(c));
  }
  [[nodiscard]] constexpr bool operator[](char c) const {
    return cleaned[static_cast<unsigned char>(c)];
  }
};
inline constexpr CleanedAwayTable kCleanedAway;

// Cleans the `length` characters at `text` (a zero byte may stand among
// them) cut to `limit`, then drops the spaces at their end and puts a zero
// byte after what is left; gives how many are left.
//   "FILES Disk~tools " with limit 59      becomes  "FILES Disk~tools"
//   "0123456789ABCDEF@tilde~" with limit 59  becomes  "0123456789ABCDEF tilde"
std::size_t CleanEntry(char* text, std::size_t length, std::size_t limit);

}  // namespace kx

#endif  // KX_STRINGS_ENTRY_CLEANING_H_
