#ifndef KX_STRINGS_STRING_ROUTINES_H_
#define KX_STRINGS_STRING_ROUTINES_H_

#include <string>
#include <string_view>

// The letters of a text compared and upper-cased as the suite does: a to z
// alone, whatever the locale.
namespace kx {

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
