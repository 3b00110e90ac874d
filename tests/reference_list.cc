/*
 * Gives a slow, step-by-step reading of a backbone list to compare against, and makes random lists
 * to read. ReferenceRead has PlainReads split all the bytes first, then takes each read through
 * fixed text buffers: comments and blank reads drop out, reads with too few words become messages,
 * and the rest become cleaned entries in list order. MakeRandomList works apart from both and
 * draws all its choices from the caller's generator, so it advances that generator.
 */
#include "reference_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "list/backbone_list.h"
#include "reference_strings.h"
#include "strings/string_routines.h"

namespace kx::test {

// The position only moves forward: a Ctrl-Z after some characters is used up, and the next read
// starts behind it. An over-long line goes on in the next read.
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
    // Without a Ctrl-Z, an empty read means the bytes ran out, since a blank line still holds its
    // line feed.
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
    // Counts reads, so each piece of an over-long line takes a number, as do comments and blank
    // lines.
    ++lineNumber;
    if (char* end = std::strchr(line, '\n')) *end = '\0';
    if (std::strcmp(LeftStr(first, 1, line), "%") == 0) continue;
    if (StripChar(stripped, 'B', ' ', line)[0] == '\0') continue;
    const int words = WordCount(line);
    // The description runs from word 5 to the end: 6 words give a count of 6 - 4 = 2, words 5 and
    // 6.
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
      // The cleaning starts at position 17 of the entry, but after the tag "A" the description
      // already starts at position 3.
      if (static_cast<unsigned char>(*c) < 0x20 || *c == '\x7F') *c = ' ';
    }
    std::snprintf(entry, sizeof entry, "%s %s", tag, description);
    CleanEntryText(entry, kEntryMax);
    result.entries.emplace_back(entry);
  }
  return result;
}

RandomList MakeRandomList(std::mt19937& random, int round) {
  auto below = [&](unsigned n) { return static_cast<std::size_t>(random() % n); };
  const std::vector<std::string> tags = {"TOOLS", "tools", "Games", "GAMES",
                                         "news", "A", "LONGTAGOFSIXTEENX",
                                         "ABCDEFGHIJKLMNOPQRST",
                                         // cleaned from the 17th character on
                                         "abcdefghijklmnop@RS",
                                         "ABCDEFGHIJKLMNOP\tX", "B~"};
  const std::vector<std::string> ends = {"\n", "\r\n", "\r", "\r\r\n", ""};
  RandomList made;
  std::string& list = made.bytes;
  const std::size_t lines = round % 10 == 0 ? 3000 + below(2000) : below(300);
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line;
    switch (below(12)) {
      case 0: line = "% a comment"; break;
      case 1: line = "   "; break;
      case 2: line = "AREA " + tags[below(tags.size())] + " 1"; break;  // invalid
      case 3: line = std::string(250 + below(300), 'w'); break;  // over-long
      case 4: line = "AREA X 1 Y zero\0byte here"; line.push_back('\0'); break;
      default:
        // The line index makes each description differ, so taking a later entry of a tag instead
        // of the first shows up.
        line = "AREA " + tags[below(tags.size())] + " 1 X Desc " +
               std::to_string(i) + std::string(below(40), ' ') + " tail";
    }
    list += line;
    // A lone carriage return does not end the line: it is dropped and the next line joins this
    // one.
    list += ends[below(4)];
    if (below(400) == 0) list += '\x1A';          // ends a line or the list
    if (below(200) == 0) list += "\r\r\x1A\r";
    if (below(300) == 0) list += ends[4];
  }
  if (round % 3 != 0) {
    made.readSizes = {1 + below(7), 1 + below(300), 1 + below(70000), 1, 2};
  }
  return made;
}

}  // namespace kx::test
