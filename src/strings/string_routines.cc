#include "strings/string_routines.h"

#include <cstring>

namespace kx {
namespace {

int Length(const char* text) { return static_cast<int>(std::strlen(text)); }

}  // namespace

int WordPos(int start, int n, const char* text) {
  const int length = Length(text);
  if (length == 0 || n <= 0 || start < 1 || start > length) return 0;
  int counter = 0;
  bool betweenWords = true;
  // The scan includes the terminator at length + 1, which counts as a
  // character other than a space: ExtractWords relies on it to find the end
  // of a run that is followed only by spaces. Positions are ints, so a text
  // of 255 characters scans position 256 like any other.
  for (int pos = start; pos <= length + 1; ++pos) {
    const char c = pos <= length ? text[pos - 1] : '\0';
    if (c != ' ') {
      if (betweenWords) {
        ++counter;
        if (counter == n) return pos;
      }
      betweenWords = false;
    } else {
      betweenWords = true;
    }
  }
  return 0;
}

char* ExtractWords(char* destination, std::uint8_t first, std::uint8_t count,
                   const char* text) {
  destination[0] = '\0';
  if (text[0] == '\0') return destination;
  const int begin = WordPos(1, first, text);
  if (begin == 0) return destination;
  // The word after the run; the count is formed in 8 bits, so 255 wraps to 0
  // and asks WordPos for nothing, which means "to the end of the text".
  const std::uint8_t next = static_cast<std::uint8_t>(count + 1);
  const int after = WordPos(begin, next, text);
  int end;
  if (after != 0) {
    end = after - 1;
    while (end >= 1 && text[end - 1] == ' ') --end;
  } else {
    end = Length(text);
  }
  return SubStr(destination, text, begin, end - begin + 1);
}

char* SubStr(char* destination, const char* source, int start, int count) {
  destination[0] = '\0';
  if (start < 1 || count < 1) return destination;
  const char* from = source;
  for (int skipped = 0; skipped < start - 1; ++skipped) {
    if (*from == '\0') return destination;
    ++from;
  }
  // Copying forward keeps this correct when destination is source.
  int copied = 0;
  while (copied < count && from[copied] != '\0') {
    destination[copied] = from[copied];
    ++copied;
  }
  destination[copied] = '\0';
  return destination;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseChar(a[i]) != UpperCaseChar(b[i])) return false;
  }
  return true;
}

std::string UpperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperCaseChar(c);
  return result;
}

}  // namespace kx
