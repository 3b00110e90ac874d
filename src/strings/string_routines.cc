/*
 * Upper-cases a to z in two ways that must agree: eight bytes at once to compare, byte by byte to
 * build a string.
 */
#include "strings/string_routines.h"

#include "strings/eight_bytes.h"

namespace kx {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // The bounds below come from `a` alone, so a shorter `b` would be read past its end.
  if (a.size() != b.size()) return false;
  // Eight bytes at a time, each pair upper-cased alike.
  std::size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    if (eight::UpperCased(eight::Load(a.data() + i)) !=
        eight::UpperCased(eight::Load(b.data() + i))) {
      return false;
    }
  }
  // 0 to 7 bytes are left: of 19, the loop compares 16 and leaves 3.
  const std::size_t rest = a.size() - i;
  return eight::UpperCased(eight::LoadPart(a.data() + i, rest)) ==
         eight::UpperCased(eight::LoadPart(b.data() + i, rest));
}

std::string UpperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperCaseChar(c);
  return result;
}

}  // namespace kx
