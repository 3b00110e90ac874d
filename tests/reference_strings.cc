#include "reference_strings.h"

#include <cstdio>
#include <cstring>

#include "strings/string_routines.h"

namespace kx::test {
namespace {

constexpr std::size_t kTextCapacity = 256;

int Length(const char* text) { return static_cast<int>(std::strlen(text)); }

}  // namespace

int WordCount(const char* text) {
  int count = 0;
  bool betweenWords = true;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != ' ') {
      if (betweenWords) ++count;
      betweenWords = false;
    } else {
      betweenWords = true;
    }
  }
  return count;
}

void DeleteStr(char* text, int pos, int count) {
  const int length = Length(text);
  if (pos < 1 || pos > length || count < 1) return;
  if (count >= length - pos + 1) {
    text[pos - 1] = '\0';
    return;
  }
  std::memmove(text + pos - 1, text + pos - 1 + count,
               static_cast<std::size_t>(length - pos + 1 - count + 1));
}

char* LeftStr(char* destination, int n, const char* source) {
  if (n < Length(source)) {
    (void)std::snprintf(destination, kTextCapacity, "%.*s", n, source);
  } else {
    std::memmove(destination, source, std::strlen(source) + 1);
  }
  return destination;
}

char* StripChar(char* destination, char mode, char ch, const char* source) {
  char work[kTextCapacity];
  // A source longer than a working text is taken only as far as it fits.
  std::size_t length = std::strlen(source);
  if (length > kTextCapacity - 1) length = kTextCapacity - 1;
  std::memcpy(work, source, length);
  work[length] = '\0';

  mode = UpperCaseChar(mode);
  const bool leading = mode == 'L' || mode == 'B';
  const bool trailing = mode == 'R' || mode == 'B';
  // A zero ch would match the terminator; it removes nothing.
  if (ch != '\0') {
    if (leading) {
      while (work[0] != '\0' && work[0] == ch) DeleteStr(work, 1, 1);
    }
    if (trailing) {
      int end = Length(work);
      while (end > 0 && work[end - 1] == ch) {
        DeleteStr(work, end, 1);
        --end;
      }
    }
    if (mode == 'A') {
      int pos = 1;
      while (work[0] != '\0' && pos <= Length(work)) {
        if (work[pos - 1] == ch) {
          DeleteStr(work, pos, 1);
        } else {
          ++pos;
        }
      }
    }
  }
  std::memcpy(destination, work, std::strlen(work) + 1);
  return destination;
}

}  // namespace kx::test
