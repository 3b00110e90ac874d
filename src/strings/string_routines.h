#ifndef KX_STRINGS_STRING_ROUTINES_H_
#define KX_STRINGS_STRING_ROUTINES_H_

#include <cstdint>
#include <string>
#include <string_view>

// Text routines over terminated texts whose positions count from 1. A word is
// a maximal run of characters other than the space 0x20; only the space
// separates words. Every result fits a 256-byte destination, since no routine
// makes a text longer than its source, and no routine changes its source.
namespace kx {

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

// `c` in capitals when it is one of the letters a to z; every other byte is
// returned as it is, whatever the locale.
//   EXPECT_EQ(UpperCaseChar('q'), 'Q');
//   EXPECT_EQ(UpperCaseChar('\xE9'), '\xE9');
[[nodiscard]] constexpr char UpperCaseChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with each of the letters a to z in capitals: the one upper-casing
// of the program, for tags and names alike.
//   EXPECT_EQ(UpperCased("filebone.na"), "FILEBONE.NA");
[[nodiscard]] std::string UpperCased(std::string_view text);

// Whether `a` and `b` are the same text once both are upper-cased with
// UpperCaseChar: names compared as the console platform compared them.
//   EXPECT_TRUE(EqualIgnoringCase("KeStRiX", "KESTRIX"));
//   EXPECT_FALSE(EqualIgnoringCase("a{", "A["));
[[nodiscard]] bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kx

#endif  // KX_STRINGS_STRING_ROUTINES_H_
