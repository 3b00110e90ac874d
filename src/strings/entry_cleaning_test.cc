#include "strings/entry_cleaning.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fixture.h"
#include "reference_strings.h"

namespace kx {
namespace {

// Every byte the cleaning replaces, alone at each column from 17 to 32
// (where the cleaning passes over sixteen characters at a time), becomes
// a space; every byte it keeps stays.
TEST(CleanEntry, EachReplacedByteAloneAtEachColumn) {
  const std::string kept =
      " !\"#$%&'()*+,-./0123456789:;<=>?"
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]_abcdefghijklmnopqrstuvwxyz|";
  for (int byte = 1; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool keeps = kept.find(c) != std::string::npos;
    for (std::size_t column = 17; column <= 32; ++column) {
      std::string text(40, 'x');
      text[column - 1] = c;
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
      EXPECT_EQ(CleanEntry(buffer, text.size(), 59), 40u);
      EXPECT_EQ(buffer[column - 1], keeps ? c : ' ')
          << "byte " << byte << " at column " << column;
      EXPECT_EQ(std::string(buffer).size(), 40u) << byte << ", " << column;
    }
  }
}

// A text of every length from 17 to 59 with one byte to replace at each
// column of it: the columns the sixteen-at-a-time pass leaves, at the end
// of each length, are looked at too, and none of the first sixteen is.
TEST(CleanEntry, AReplacedByteAtEachColumnOfEachLength) {
  for (std::size_t length = 17; length <= 59; ++length) {
    for (std::size_t column = 1; column <= length; ++column) {
      std::string text(length, 'x');
      text[column - 1] = '~';
      text.back() = 'y';  // so that no space at the end is dropped
      if (column == length) text[column - 1] = '~';
      char buffer[80] = {};
      std::memcpy(buffer, text.data(), length);
      const std::size_t kept = CleanEntry(buffer, length, 59);
      std::string expected = text;
      if (column >= 17) expected[column - 1] = ' ';
      while (!expected.empty() && expected.back() == ' ') expected.pop_back();
      ASSERT_EQ(std::string(buffer), expected) << length << ", " << column;
      ASSERT_EQ(kept, expected.size()) << length << ", " << column;
    }
  }
}

TEST(CleanEntry, ReplacesFromPosition17AndCutsToTheLimit) {
  const std::string sixteen = "0123456789ABCDEF";
  const struct {
    std::string text;
    int limit;
    std::string result;
  } cases[] = {
      {"short~\t@", 59, "short~\t@"},  // 16 characters or fewer stay
      {sixteen + "@x", 59, sixteen + " x"},
      // Position 16 is the last that is kept, 17 the first that is cleaned.
      {"0123456789ABCDE@@x", 59, "0123456789ABCDE@ x"},
      {sixteen + "x@", 59, sixteen + "x"},
      {sixteen + " !\"#$%&'()*+,-./", 59, sixteen + " !\"#$%&'()*+,-./"},
      {sixteen + ":;<=>?[\\]_|Az09", 59, sixteen + ":;<=>?[\\]_|Az09"},
      {sixteen + "x@^`{}~\x7F\x80\xFF\x01\x1Fy", 59,
       sixteen + "x" + std::string(11, ' ') + "y"},
      {sixteen + "~~ ~~", 59, sixteen},
      {std::string(58, 'a') + " b", 59, std::string(58, 'a')},
      {std::string(70, 'a'), 59, std::string(59, 'a')},
      {"TAG desc   ", 59, "TAG desc"},
      // Positions 17 to 32 are looked at together, then 33 to 48: a
      // character to replace in each place of the later ones.
      {std::string(32, 'a') + "~z", 59, std::string(32, 'a') + " z"},
      {std::string(47, 'a') + "\x01z", 59, std::string(47, 'a') + " z"},
      {std::string(40, 'a') + "|@{", 59, std::string(40, 'a') + "|"},
      {"", 59, ""},
  };
  for (const auto& c : cases) {
    char text[256];
    std::strcpy(text, c.text.c_str());
    EXPECT_EQ(CleanEntry(text, c.text.size(), static_cast<std::size_t>(c.limit)),
              c.result.size());
    EXPECT_EQ(text, c.result) << test::HexDump(c.text);
    // The reference cleaning of the reference list reader agrees.
    std::strcpy(text, c.text.c_str());
    test::CleanEntryText(text, c.limit);
    EXPECT_EQ(text, c.result) << test::HexDump(c.text);
  }
}

}  // namespace
}  // namespace kx
