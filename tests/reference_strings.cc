#include "reference_strings.h"

#include <cstdio>
#include <cstring>

#include "strings/entry_cleaning.h"
#include "strings/string_routines.h"

namespace kx::test {
namespace {

constexpr std::size_t kTextCapacity = 256;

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

void CleanEntryText(char* text, int limit) {
  int length = Length(text);
  if (limit < 0) limit = 0;
  if (length > limit) length = limit;
  text[length] = '\0';
  for (int pos = 17; pos <= length; ++pos) {
    if (CleanedAway(static_cast<unsigned char>(text[pos - 1]))) text[pos - 1] = ' ';
  }
  while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

}  // namespace kx::test
