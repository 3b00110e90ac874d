#ifndef KX_STRINGS_ENTRY_CLEANING_H_
#define KX_STRINGS_ENTRY_CLEANING_H_

// The one rule by which the list reader cleans an entry: from its 17th
// character on, each byte that is a control character, "@", "^", "`", "{",
// "}", "~" or any byte from 0x7F on becomes a space. The export writes only
// what this rule keeps.
namespace kx {

inline constexpr bool CleanedAway(unsigned char c) {
  return c < 0x20 || c == '@' || c == '^' || c == '`' || (c >= 0x7B && c != '|');
}

}  // namespace kx

#endif  // KX_STRINGS_ENTRY_CLEANING_H_
