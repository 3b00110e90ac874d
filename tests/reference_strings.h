#ifndef KX_TESTS_REFERENCE_STRINGS_H_
#define KX_TESTS_REFERENCE_STRINGS_H_

// The text routines that only the reference list reader and the tests use,
// beside the word routines of strings/string_routines.h, with positions
// counted from 1 in the same way.
namespace kx::test {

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

}  // namespace kx::test

#endif  // KX_TESTS_REFERENCE_STRINGS_H_
