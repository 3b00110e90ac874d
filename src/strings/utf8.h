#ifndef KX_STRINGS_UTF8_H_
#define KX_STRINGS_UTF8_H_

#include <cstddef>
#include <string_view>

namespace kx {

// The UTF-8 sequence at the start of `bytes` (not empty): its length, with
// its code point in `code`, when it is the well-formed form of a character
// (not overlong, not a surrogate, at most U+10FFFF); 0 when it is not one.
// When `bytes` ends inside a sequence whose bytes so far are well-formed,
// the length it needs, which is more than `bytes` holds.
//   EXPECT_EQ(Utf8Sequence("\xC3\xA9!", code), 2u);  // code == 0xE9
//   EXPECT_EQ(Utf8Sequence("\xC0\xA9", code), 0u);   // overlong
//   EXPECT_EQ(Utf8Sequence("\xE2\x82", code), 3u);   // cut short
[[nodiscard]] std::size_t Utf8Sequence(std::string_view bytes, char32_t& code);

}  // namespace kx

#endif  // KX_STRINGS_UTF8_H_
