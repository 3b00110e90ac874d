#ifndef KX_STRINGS_UTF8_H_
#define KX_STRINGS_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as the programs read it: one sequence at a time, a whole text into
// code points, and the width of a character set's code unit.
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

// The bytes of one code unit of the character set `charset`, by its name
// (case, "-" and "_" ignored): 2 for UTF-16 and UCS-2, 4 for UTF-32 and
// UCS-4, 1 for any other.
//   EXPECT_EQ(CodeUnitSize("utf-16le"), 2u);
[[nodiscard]] std::size_t CodeUnitSize(std::string_view charset);

// Decodes the UTF-8 at the start of `pending` into code points appended to
// `out`, and removes what it decoded. A sequence that is not the
// well-formed form of a character gives `invalid`, one byte at a time; one
// that more bytes could complete stays in `pending`, unless `last` says that
// no more come.
//   pending "A\xC3\xA9\xE2\x82", not last: out U"A\u00E9", pending "\xE2\x82"
void DecodeUtf8(std::string& pending, bool last, char32_t invalid,
                std::u32string& out);

}  // namespace kx

#endif  // KX_STRINGS_UTF8_H_
