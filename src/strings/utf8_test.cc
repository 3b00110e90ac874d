#include "strings/utf8.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kx
