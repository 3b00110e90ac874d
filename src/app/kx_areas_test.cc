#include "app/kx_areas.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

TEST(TsvField, EscapesWhatWouldBreakARow) {
  const struct {
    std::string field;
    std::string escaped;
  } cases[] = {
      {"Disk and file tools", "Disk and file tools"},
      {"a\tb", "a\\tb"},
      {"a\nb", "a\\nb"},
      {"a\\b", "a\\\\b"},
      {"\x1b[2J\r", "\\x1B[2J\\x0D"},
      {std::string("\0\x7f", 2), "\\x00\\x7F"},
      {"\xFE\x82", "\xFE\x82"},  // the stored bytes, as they are
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TsvField(c.field), c.escaped);
}

}  // namespace
}  // namespace kx
