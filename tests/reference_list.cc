#include "reference_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "list/backbone_list.h"
#include "reference_strings.h"
#include "strings/string_routines.h"

namespace kx::test {

std::vector<std::string> PlainReads(const std::string& bytes) {
  std::vector<std::string> reads;
  std::size_t at = 0;
  for (;;) {
    std::string read;
    bool listEnded = false;
    while (read.size() < 255 && at < bytes.size()) {
      char c = bytes[at++];
      if (c == '\r') {
        if (at == bytes.size()) break;
        c = bytes[at++];  // not looked at for another carriage return
      }
      if (c == '\x1A') {
        listEnded = read.empty();
        break;
      }
      read += c;
      if (c == '\n') break;
    }
    if (listEnded || read.empty()) return reads;
    reads.push_back(read);
  }
}

ListReading ReferenceRead(const std::string& listBytes) {
  ListReading result;
  char line[256], first[256], stripped[256], tag[256], description[256];
  char entry[600];
  long lineNumber = 0;
  for (const std::string& read : PlainReads(listBytes)) {
    std::memcpy(line, read.c_str(), read.size() + 1);
    ++lineNumber;
    if (char* end = std::strchr(line, '\n')) *end = '\0';
    if (std::strcmp(LeftStr(first, 1, line), "%") == 0) continue;
    if (StripChar(stripped, 'B', ' ', line)[0] == '\0') continue;
    const int words = WordCount(line);
    if (words <= 5) {
      result.output += "\n! Invalid line #" + std::to_string(lineNumber) +
                       ": " + line + "\n";
      continue;
    }
    (void)ExtractWords(description, 5, static_cast<std::uint8_t>(words - 4),
                       line);
    (void)ExtractWords(tag, 2, 1, line);
    // No control character of the description reaches a record, wherever
    // it stands; the cleaning does the rest.
    for (char* c = description; *c != '\0'; ++c) {
      if (static_cast<unsigned char>(*c) < 0x20 || *c == '\x7F') *c = ' ';
    }
    std::snprintf(entry, sizeof entry, "%s %s", tag, description);
    CleanEntryText(entry, kEntryMax);
    result.entries.emplace_back(entry);
  }
  return result;
}

}  // namespace kx::test
