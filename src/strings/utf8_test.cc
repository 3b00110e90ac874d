#include "strings/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

TEST(Utf8Sequence, TellsWellFormedFromInvalidAndCutShort) {
  const struct {
    std::string bytes;
    std::size_t length;
    char32_t code;  // when well-formed
  } cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9!", 2, 0xE9},
      {"\xE2\x82\xAC", 3, 0x20AC},
      {"\xF0\x9F\x98\x80", 4, 0x1F600},
      {"\xC2\x80", 2, 0x80},           // a C1 control is well-formed UTF-8
      {"\xC0\xA9", 0, 0},              // overlong
      {"\xE0\x80\x80", 0, 0},          // overlong
      {"\xED\xA0\x80", 0, 0},          // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},      // past U+10FFFF
      {"\x80", 0, 0},                  // a continuation byte first
      {"\xFF", 0, 0},
      {"\xC3" "A", 0, 0},              // no continuation byte
      {"\xE2\x82", 3, 0},              // cut short: needs 3
      {"\xF0", 4, 0},
  };
  for (const auto& c : cases) {
    char32_t code = 0;
    const std::size_t length = Utf8Sequence(c.bytes, code);
    EXPECT_EQ(length, c.length) << c.bytes;
    if (length > 0 && length <= c.bytes.size()) {
      EXPECT_EQ(code, c.code) << c.bytes;
    }
  }
}

// Pieces decoded one after the other give what the whole gives; a sequence
// cut by a piece waits for the next, and at the last piece is invalid, one
// byte at a time.
TEST(DecodeUtf8, DecodesPieceAfterPiece) {
  constexpr char32_t kBad = 0xFFFFFFFFu;
  const struct {
    std::vector<std::string> pieces;
    std::u32string out;
  } cases[] = {
      {{"A\xC3", "\xA9" "B"}, {U'A', 0xE9, U'B'}},
      {{"\xE2\x82", "\xAC"}, {0x20AC}},
      {{"x\xE2\x82"}, {U'x', kBad, kBad}},
      {{"\xC0\xAF!"}, {kBad, kBad, U'!'}},
      {{"\xED\xA0\x80"}, {kBad, kBad, kBad}},
      {{"", "\xF0\x9F", "\x98\x80"}, {0x1F600}},
  };
  for (const auto& c : cases) {
    std::string pending;
    std::u32string out;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      pending += c.pieces[i];
      DecodeUtf8(pending, i + 1 == c.pieces.size(), kBad, out);
    }
    EXPECT_EQ(out, c.out) << c.pieces[0];
    EXPECT_EQ(pending, "");
  }
}

TEST(CodeUnitSize, KnowsTheWideSetsByAnySpelling) {
  EXPECT_EQ(CodeUnitSize("UTF-16LE"), 2u);
  EXPECT_EQ(CodeUnitSize("utf16"), 2u);
  EXPECT_EQ(CodeUnitSize("UCS-2BE"), 2u);
  EXPECT_EQ(CodeUnitSize("UTF_32"), 4u);
  EXPECT_EQ(CodeUnitSize("ucs-4le"), 4u);
  EXPECT_EQ(CodeUnitSize("UTF-8"), 1u);
  EXPECT_EQ(CodeUnitSize("ISO-8859-1"), 1u);
}

}  // namespace
}  // namespace kx
