/*
 * Decodes UTF-8 strictly: DecodeUtf8 walks its buffer by the length Utf8Sequence returns, where 0
 * means malformed and a length past the buffer's end means cut short. CodeUnitSize stands apart
 * and looks only at a charset's name.
 */
#include "strings/utf8.h"

#include <string>

namespace kx {

std::size_t Utf8Sequence(std::string_view bytes, char32_t& code) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const std::size_t length = lead < 0x80 ? 1
                             : (lead >> 5) == 0x6 ? 2
                             : (lead >> 4) == 0xE ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0) return 0;
  // The mask keeps the lead's payload bits: for length 2 it is 0x1F, so C3 A9 gives 3 << 6 | 0x29
  // = 0xE9.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    // Cut short with no bad byte so far; `code` is left untouched.
    if (k >= bytes.size()) return length;
    const auto next = static_cast<unsigned char>(bytes[k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3F);
  }
  // The least value each length may carry: C0 A9 gives 0x29, below 0x80, so it is overlong.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kLeast[length] || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  code = value;
  return length;
}

void DecodeUtf8(std::string& pending, bool last, char32_t invalid,
                std::u32string& out) {
  std::size_t at = 0;
  while (at < pending.size()) {
    char32_t code = 0;
    const std::size_t length =
        Utf8Sequence(std::string_view(pending).substr(at), code);
    if (at + length > pending.size() && !last) break;  // the rest comes
    if (length == 0 || at + length > pending.size()) {
      out.push_back(invalid);
      // Skipping a single byte lets a valid character right after a bad lead still be decoded.
      ++at;
      continue;
    }
    out.push_back(code);
    at += length;
  }
  pending.erase(0, at);
}

std::size_t CodeUnitSize(std::string_view charset) {
  std::string name;
  for (const char c : charset) {
    if (c == '-' || c == '_') continue;
    name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const auto starts = [&name](const char* prefix) {
    return name.rfind(prefix, 0) == 0;
  };
  // Matching prefixes lets byte-order suffixes through: "utf-16le" becomes UTF16LE.
  if (starts("UTF16") || starts("UCS2") || starts("UNICODE")) return 2;
  if (starts("UTF32") || starts("UCS4")) return 4;
  return 1;
}

}  // namespace kx
