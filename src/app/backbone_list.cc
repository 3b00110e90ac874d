#include "app/backbone_list.h"

#include <cstring>

#include "app/line_buffer.h"
#include "app/messages.h"
#include "list/text_list.h"
#include "platform/text_mode.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

// The first 16 characters of an entry, which hold the start of the tag, are
// never replaced.
constexpr int kFirstCleanedPosition = 17;
constexpr int kMostInvalidWords = 5;
constexpr int kTagWord = 2;
constexpr int kDescriptionWord = 5;

bool KeptInEntry(unsigned char c) {
  return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || (c >= 0x21 && c <= 0x2F) ||
         (c >= 0x3A && c <= 0x3F) || c == '[' || c == '\\' || c == ']' ||
         c == '_' || c == '|';
}

// entry = tag, one space, description. Both come from one line of at most
// 255 characters with other words between them, so they always fit; the
// copy is bounded all the same.
void JoinEntry(char* entry, const char* tag, const char* description) {
  std::size_t length = 0;
  for (const char* part : {tag, " ", description}) {
    for (const char* p = part; *p != '\0' && length < kLineBufferSize - 1;) {
      entry[length++] = *p++;
    }
  }
  entry[length] = '\0';
}

}  // namespace

void CleanEntryText(char* text, int limit) {
  int n = static_cast<int>(std::strlen(text));
  if (limit < n) n = limit;
  for (int pos = n; pos >= kFirstCleanedPosition; --pos) {
    if (!KeptInEntry(static_cast<unsigned char>(text[pos - 1]))) {
      text[pos - 1] = ' ';
    }
  }
  if (n < 0) n = 0;
  text[n] = '\0';
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

void ReadBackboneList(BinaryFile& list, Console& console) {
  TextModeReader reader([&list](char* buffer, std::size_t size) {
    return list.Read(buffer, size);
  });
  char* line = LineBuffer();
  char first[kLineBufferSize];
  char stripped[kLineBufferSize];
  char tag[kLineBufferSize];
  char description[kLineBufferSize];
  char entry[kLineBufferSize];
  long lineNumber = 0;
  while (reader.ReadLine(line, kLineBufferSize)) {
    ++lineNumber;
    if (char* end = std::strchr(line, '\n')) *end = '\0';

    if (std::strcmp(LeftStr(first, 1, line), "%") == 0) continue;
    if (StripChar(stripped, 'B', ' ', line)[0] == '\0') continue;
    const int words = WordCount(line);
    if (words <= kMostInvalidWords) {
      console.Out(kInvalidLine, lineNumber, line);
      continue;
    }
    (void)ExtractWords(description, kDescriptionWord,
                       static_cast<std::uint8_t>(words - 4), line);
    (void)ExtractWords(tag, kTagWord, 1, line);
    JoinEntry(entry, tag, description);
    CleanEntryText(entry, kEntryMax);
    ListAppend(entry);
  }
}

}  // namespace kx
