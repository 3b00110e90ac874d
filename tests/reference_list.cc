#include "reference_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "list/backbone_list.h"
#include "bytes_source.h"
#include "list/text_mode.h"
#include "reference_strings.h"
#include "strings/string_routines.h"

namespace kx::test {

ListReading ReferenceRead(const std::string& listBytes) {
  TextModeReader reader(BytesSource(listBytes));
  ListReading result;
  char line[256], first[256], stripped[256], tag[256], description[256];
  char entry[600];
  long lineNumber = 0;
  while (reader.ReadLine(line, sizeof line) != 0) {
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
    std::snprintf(entry, sizeof entry, "%s %s", tag, description);
    CleanEntryText(entry, kEntryMax);
    result.entries.emplace_back(entry);
  }
  return result;
}

}  // namespace kx::test
