#include "list/backbone_list.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "list/tag_index.h"
#include "list/text_list.h"
#include "memory_platform.h"
#include "reference_list.h"

namespace kx {
namespace {

using test::CrLf;
using test::MemoryPlatform;

struct ListReading {
  std::vector<std::string> entries;
  std::string output;  // the invalid lines, as kx_desc prints them
  std::vector<std::int32_t> positions;  // of the kept tags' entries
};

ListReading Read(const std::string& listBytes,
                 const std::vector<std::size_t>& readSizes = {},
                 const TagSet* keep = nullptr, bool keepAll = false) {
  MemoryPlatform platform;
  platform.files["LIST"] = listBytes;
  platform.readSizes = readSizes;
  auto file = platform.OpenStreamed("LIST");
  struct Printed : ListReporter {
    void InvalidLine(long number, const char* text) override {
      output += "\n! Invalid line #" + std::to_string(number) + ": " + text + "\n";
    }
    std::string output;
  } printed;
  ListReading result;
  ListReadOptions options;
  options.keep = keep;
  options.keepAll = keepAll;
  const Result<BackboneList> list = ReadBackboneList(*file, printed, options);
  EXPECT_TRUE(list.ok());
  for (std::int32_t n = 1; list.ok() && n <= list->entries.size(); ++n) {
    result.entries.emplace_back(list->entries.Text(n));
  }
  if (list.ok()) result.positions = list->firstEntries;
  result.output = printed.output;
  return result;
}

using Entries = std::vector<std::string>;

TEST(ReadBackboneList, ClassifiesLines) {
  const struct {
    const char* name;
    std::string list;
    Entries entries;
    std::string output;
  } cases[] = {
      {"area line", "AREA TOOLS 1 X Disk and file tools\n",
       {"TOOLS Disk and file tools"}, ""},
      {"any keyword, kept spacing", "x TAG 3 4 Some  description text  \n",
       {"TAG Some  description text"}, ""},
      {"comment", "% AREA TOOLS 1 X Disk and file tools\n%\n", {}, ""},
      {"space before percent is no comment", " % TAG 3 4 five six\n",
       {"TAG five six"}, ""},
      {"blank lines are counted", "\n   \nA B C\n", {},
       "\n! Invalid line #3: A B C\n"},
      {"a tab is a word", "\t\n", {}, "\n! Invalid line #1: \t\n"},
      {"five words are too few", "AREA TAG 3 4 five\n", {},
       "\n! Invalid line #1: AREA TAG 3 4 five\n"},
      {"six words are enough", "AREA TAG 3 4 five six\n", {"TAG five six"},
       ""},
      {"CR LF line ends", "A T1 3 4 d1 d2\r\nA B C\r\n", {"T1 d1 d2"},
       "\n! Invalid line #2: A B C\n"},
      {"Ctrl-Z ends the list", "A T1 3 4 d1 d2\n\x1A" "A T2 3 4 d1 d2\n",
       {"T1 d1 d2"}, ""},
      {"Ctrl-Z splits a line", "A B\x1A" "A T2 3 4 d1 d2\n", {"T2 d1 d2"},
       "\n! Invalid line #1: A B\n"},
      {"a zero byte ends the line's text",
       std::string("A T1 3 4 d1 d2\0 d3 d4\nA B\0 C D E F G\n", 38),
       {"T1 d1 d2"}, "\n! Invalid line #2: A B\n"},
      {"the same tag twice is kept twice", "A T 3 4 x y\nA T 3 4 z w\n",
       {"T x y", "T z w"}, ""},
      {"last line without a line end", "A T 3 4 x y", {"T x y"}, ""},
      // The first 64 bytes of a line are looked at together: words that
      // start, end or are missing on either side of that edge.
      {"the sixth word past the 64th byte",
       "A TAG 3" + std::string(55, ' ') + "4 five six\n", {"TAG five six"}, ""},
      {"five words and spaces past the 64th byte",
       "A TAG 3 4 five" + std::string(60, ' ') + "\n", {},
       "\n! Invalid line #1: A TAG 3 4 five" + std::string(60, ' ') + "\n"},
      {"a tag across the 64th byte",
       std::string(60, ' ') + "A TAGTAGTAG 3 4 five six\n",
       {"TAGTAGTAG five six"}, ""},
      {"spaces alone past the 64th byte", std::string(70, ' ') + "\n", {}, ""},
      {"a line of 64 bytes, five words", "A TAG 3 4 " + std::string(54, 'f') + "\n",
       {}, "\n! Invalid line #1: A TAG 3 4 " + std::string(54, 'f') + "\n"},
      {"a line of 65 bytes, six words", "A TAG 3 4 " + std::string(53, 'f') + " s\n",
       {"TAG " + std::string(53, 'f') + " s"}, ""},
  };
  for (const auto& c : cases) {
    const ListReading result = Read(c.list);
    EXPECT_EQ(result.entries, c.entries) << c.name;
    EXPECT_EQ(result.output, c.output) << c.name;
  }
}

TEST(ReadBackboneList, OverlongLinesAreReadInPieces) {
  // A 255-character piece, then the rest as a line of its own.
  const std::string words = "A TAG 3 4 x " + std::string(243, 'd');  // 255
  const ListReading split = Read(words + " tail end of line\n");
  EXPECT_EQ(split.entries, (Entries{"TAG x " + std::string(53, 'd')}));
  EXPECT_EQ(split.output,
            "\n! Invalid line #2:  tail end of line\n");

  // A line of exactly 255 characters leaves an empty line behind it, so the
  // numbers of all later lines move up by one.
  const ListReading exact = Read(words + "\nA B\n");
  EXPECT_EQ(exact.entries.size(), 1u);
  EXPECT_EQ(exact.output, "\n! Invalid line #3: A B\n");
}

TEST(ReadBackboneList, EntriesAreCleaned) {
  const ListReading result = Read(
      "A SHORT 3 4 " + std::string(60, 'x') + " y\n"          // cut to 59
      "A ABCDEFGHIJKLMNOP@RS 3 4 first second\n"              // tag of 19
      "A ABCDEFGHIJKLMNO 3 4 ~~~ ~~~~\n"                      // tag of 15
      "A FIFTEEN@CHARS. 3 4 caf\xE9 cr\xE8me\n"
      // Control bytes and DEL before the 17th character: spaces in the
      // description, kept in the tag.
      "A T\x02" "G 3 4 \x01" "a\x02" "b\x7F\x1B" "c\x1F d\n"
      "A TWELVECHARS 3 4 ab\x7F\x01 cd\x05" "ef\n");
  EXPECT_EQ(result.entries,
            (Entries{"SHORT " + std::string(53, 'x'),
                     "ABCDEFGHIJKLMNOP RS first second",
                     "ABCDEFGHIJKLMNO",
                     "FIFTEEN@CHARS. caf  cr me",
                     "T\x02" "G  a b  c  d",
                     "TWELVECHARS ab   cd ef"}));
}

// Lines around the 64 characters whose words the reader finds from one
// mask: each word, in turn, padded so that it starts or ends at each
// column from 58 to 70, and blank lines of every length there; the
// reference reading of the word routines agrees.
TEST(ReadBackboneList, AgreesAroundTheSixtyFourthCharacter) {
  const std::vector<std::string> words = {"AREA", "TAG", "3", "4", "five", "six"};
  std::string list;
  for (std::size_t widened = 0; widened < words.size(); ++widened) {
    for (std::size_t column = 58; column <= 70; ++column) {
      for (const bool before : {true, false}) {
        // The widened word, or the spaces before it, take up the room.
        std::string line;
        for (std::size_t w = 0; w < words.size(); ++w) {
          if (w > 0) line += ' ';
          if (w == widened) {
            const std::size_t rest = column > line.size() ? column - line.size() : 1;
            line += before ? std::string(rest, ' ') + words[w]
                           : words[w] + std::string(rest, 'x');
          } else {
            line += words[w];
          }
        }
        list += line + "\n";
      }
    }
  }
  for (std::size_t n = 58; n <= 70; ++n) list += std::string(n, ' ') + "\n";
  const test::ListReading expected = test::ReferenceRead(list);
  const ListReading actual = Read(list);
  EXPECT_EQ(actual.entries, expected.entries);
  EXPECT_EQ(actual.output, expected.output);
  EXPECT_FALSE(actual.entries.empty());
}

TEST(ReadBackboneList, AgreesWithTheWordRoutinesOnRandomLists) {
  std::mt19937 random(7);
  // Mostly spaces and short words, with the bytes that have rules of their
  // own mixed in.
  const std::string alphabet = "    aZ%\t@~\xE9\r\n\n\x1A";
  for (int round = 0; round < 300; ++round) {
    std::string list;
    const int size = static_cast<int>(random() % 2000);
    for (int i = 0; i < size; ++i) {
      const unsigned pick = random() % 100;
      if (pick < 3) {
        list += alphabet[random() % alphabet.size()];
      } else if (pick < 30) {
        list += ' ';
      } else if (pick < 31) {
        list.append(random() % 300, 'w');  // over-long lines
      } else {
        list += static_cast<char>('a' + random() % 26);
      }
      if (random() % 40 == 0) list += '\n';
    }
    const test::ListReading expected = test::ReferenceRead(list);
    const ListReading actual = Read(list);
    ASSERT_EQ(actual.entries, expected.entries) << test::HexDump(list);
    ASSERT_EQ(actual.output, expected.output) << test::HexDump(list);
  }
}

// Random lists of every kind of line end and special byte, read in blocks
// of every size: the reader gives what the plain reading gives, message for
// message and entry for entry, and keeping only the first entry of each of
// a set of tags keeps exactly those of the plain reading's entries.
TEST(ReadBackboneList, ReadsWhatThePlainReadingGivesWhateverTheBlocks) {
  std::mt19937 random(16);
  const std::vector<std::string>& suiteTags = test::kRandomSuiteTags;
  const TagSet keep(suiteTags);
  for (int round = 0; round < 120; ++round) {
    const test::RandomList made = test::MakeRandomList(random, round);
    const std::string& list = made.bytes;
    const std::vector<std::size_t>& readSizes = made.readSizes;
    const test::ListReading expected = test::ReferenceRead(list);
    const ListReading actual = Read(list, readSizes);
    ASSERT_EQ(actual.entries, expected.entries) << "round " << round;
    ASSERT_EQ(actual.output, expected.output) << "round " << round;

    // Kept: the first entry of each of the suite's tags, in list order.
    std::vector<std::string> firsts;
    std::vector<bool> seen(keep.size(), false);
    for (const std::string& entry : expected.entries) {
      const int tag = keep.Find(FirstWord(entry));
      if (tag < 0 || seen[static_cast<std::size_t>(tag)]) continue;
      seen[static_cast<std::size_t>(tag)] = true;
      firsts.push_back(entry);
    }
    const ListReading kept = Read(list, readSizes, &keep);
    ASSERT_EQ(kept.entries, firsts) << "round " << round;
    ASSERT_EQ(kept.output, expected.output) << "round " << round;
    // Keeping every entry, the positions are those of the first entries
    // in the whole list.
    const ListReading all = Read(list, readSizes, &keep, true);
    ASSERT_EQ(all.entries, expected.entries) << "round " << round;
    ASSERT_EQ(all.positions.size(), keep.size());
    for (const std::string& tag : suiteTags) {
      const int number = keep.Find(tag);
      std::int32_t first = 0;
      for (std::size_t i = 0; i < expected.entries.size() && first == 0; ++i) {
        if (keep.Find(FirstWord(expected.entries[i])) == number) {
          first = static_cast<std::int32_t>(i + 1);
        }
      }
      ASSERT_EQ(all.positions[static_cast<std::size_t>(number)], first)
          << "round " << round << ", " << tag;
    }
    // Each kept tag's position is where its entry stands.
    ASSERT_EQ(kept.positions.size(), keep.size());
    for (const std::string& tag : suiteTags) {
      const std::int32_t n = kept.positions[static_cast<std::size_t>(keep.Find(tag))];
      if (n == 0) {
        for (const std::string& entry : firsts) {
          ASSERT_NE(keep.Find(FirstWord(entry)), keep.Find(tag)) << "round " << round;
        }
      } else {
        ASSERT_LE(static_cast<std::size_t>(n), firsts.size());
        ASSERT_EQ(keep.Find(FirstWord(firsts[static_cast<std::size_t>(n) - 1])),
                  keep.Find(tag))
            << "round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace kx
