#ifndef KX_TESTS_REFERENCE_STRINGS_H_
#define KX_TESTS_REFERENCE_STRINGS_H_

#include <cstdint>

// The text routines that the reference list reader is made of, over
// terminated texts whose positions count from 1. A word is a maximal run of
// characters other than the space 0x20; only the space separates words.
// Every result fits a 256-byte destination, since no routine makes a text
// longer than its source, and no routine changes its source.
namespace kx::test {

// The position of the first character of the `n`-th word counted from
// position `start`, or 0. The terminator after the last character counts as
// the start of one more word when the text ends in spaces.
//   EXPECT_EQ(WordPos(1, 2, "ABC  DEF"), 6);
//   EXPECT_EQ(WordPos(1, 3, "AB CD "), 7);
[[nodiscard]] int WordPos(int start, int n, const char* text);

// Copies into `destination` the words `first` to `first` + `count` - 1 of
// `text`, with the spacing between them, and returns `destination`. Word
// numbers are 8-bit, so a `count` of 255 asks for the rest of the text.
//   ExtractWords(d, 2, 2, "ABC  DEF   GHI JKL");  // d == "DEF   GHI"
[[nodiscard]] char* ExtractWords(char* destination, std::uint8_t first,
                                 std::uint8_t count, const char* text);

// Copies into `destination` at most `count` characters of `source` from
// position `start` on, and returns `destination`.
//   SubStr(d, "HELLO", 4, 10);  // d == "LO"
[[nodiscard]] char* SubStr(char* destination, const char* source, int start,
                           int count);


// The number of words in `text`.
//   EXPECT_EQ(WordCount("  AB  CD  "), 2);
//   EXPECT_EQ(WordCount("    "), 0);
[[nodiscard]] int WordCount(const char* text);

// Removes `count` characters from `text` at position `pos`; a position
// outside the text, or a `count` below 1, changes nothing.
//   DeleteStr(t, 2, 2);  // "HELLO" becomes "HLO"
void DeleteStr(char* text, int pos, int count);

// Copies the first `n` characters of `source` into `destination`, or the
// whole source when it is not longer than `n`, and returns `destination`.
//   LeftStr(d, 3, "HELLO");  // d == "HEL"
[[nodiscard]] char* LeftStr(char* destination, int n, const char* source);

// Copies `source` into `destination` without the character `ch` at its start
// (mode L), its end (R), both ends (B) or anywhere (A); the mode letter may be
// in either case, and any other letter copies the text unchanged. Returns
// `destination`.
//   StripChar(d, 'B', ' ', "  AB  CD  ");  // d == "AB  CD"
[[nodiscard]] char* StripChar(char* destination, char mode, char ch,
                              const char* source);

// Cuts `text` to `limit` characters, turns every character from position
// 17 on that the list reader cleans away (CleanedAway) into a space, and
// removes trailing spaces: the cleaning one character at a time.
//   "0123456789ABCDEF@tilde~" with limit 59 becomes "0123456789ABCDEF tilde"
void CleanEntryText(char* text, int limit);

}  // namespace kx::test

#endif  // KX_TESTS_REFERENCE_STRINGS_H_
