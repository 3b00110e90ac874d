/*
 * Checks the word and text routines of the reference reader with tables of arguments and expected
 * results. Texts with spaces are mostly written with dots, which Dots turns into spaces before the
 * call, so that positions can be counted by eye. The tests share no state. Where a routine writes
 * to a separate destination, the tables mostly start it as "stale", so a routine that returns
 * without writing fails even when the expected result is empty.
 */
#include "reference_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace kx::test {
namespace {

// A start inside a word counts the rest of that word as word 1, so "HELLO WORLD" from position 3
// has word 1 at 3 and word 2 at 7. Three spaces give position 4, their terminator, but an empty
// text gives 0 because its length is checked before the scan.
TEST(WordPos, FindsWordStartsFromAnyPosition) {
  const struct {
    const char* text;
    int start;
    int n;
    int pos;
  } cases[] = {
      {"ABC..DEF...GHI.JKL", 1, 1, 1},
      {"ABC..DEF...GHI.JKL", 1, 2, 6},
      {"ABC..DEF...GHI.JKL", 1, 3, 12},
      {"ABC..DEF...GHI.JKL", 1, 4, 16},
      {"ABC..DEF...GHI.JKL", 1, 5, 0},
      {"ABC..DEF...GHI.JKL", 2, 1, 2},
      {"ABC..DEF...GHI.JKL", 2, 2, 6},
      {"ABC..DEF...GHI.JKL", 18, 1, 18},
      {"ABC..DEF...GHI.JKL", 19, 1, 0},
      {"ABC..DEF...GHI.JKL", 0, 1, 0},
      {"ABC..DEF...GHI.JKL", 1, 0, 0},
      {"HELLO.WORLD", 3, 1, 3},
      {"HELLO.WORLD", 3, 2, 7},
      // The terminator after trailing spaces begins one more word.
      {"AB.CD.", 1, 2, 4},
      {"AB.CD.", 1, 3, 7},
      {"...", 1, 1, 4},
      {"", 1, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordPos(c.start, c.n, Dots(c.text).c_str()), c.pos)
        << c.text << " start " << c.start << " n " << c.n;
  }
}

// With "AB CD" and two trailing spaces, words 1 to 2 end before word 3, which is the terminator at
// position 8; stepping back over the spaces leaves "AB CD". Asking for three words looks for a
// word 4, finds none, and so keeps the text to its end, spaces included. A count of 0 puts the end
// before the beginning and copies nothing.
TEST(ExtractWords, CopiesRunsOfWordsWithInnerSpacing) {
  const struct {
    const char* text;
    int first;
    int count;
    const char* result;
  } cases[] = {
      {"ABC..DEF...GHI.JKL", 1, 1, "ABC"},
      {"ABC..DEF...GHI.JKL", 2, 1, "DEF"},
      {"ABC..DEF...GHI.JKL", 2, 2, "DEF...GHI"},
      {"ABC..DEF...GHI.JKL", 2, 3, "DEF...GHI.JKL"},
      {"ABC..DEF...GHI.JKL", 3, 2, "GHI.JKL"},
      {"ABC..DEF...GHI.JKL", 4, 1, "JKL"},
      {"ABC..DEF...GHI.JKL", 4, 9, "JKL"},
      {"ABC..DEF...GHI.JKL", 5, 1, ""},
      {"ABC..DEF...GHI.JKL", 0, 1, ""},
      {"ABC..DEF...GHI.JKL", 2, 0, ""},
      {"ABC..DEF...GHI.JKL", 1, 255, "ABC..DEF...GHI.JKL"},
      {"ABC..DEF...GHI.JKL", 3, 255, "GHI.JKL"},
      {"AB.CD..", 1, 2, "AB.CD"},
      {"AB.CD..", 2, 1, "CD"},
      {"AB.CD..", 1, 3, "AB.CD.."},
      {"AB.CD..", 3, 1, ""},
      {"..AB", 1, 1, "AB"},
      {"...", 1, 1, ""},
      {"", 1, 1, ""},
      // The calls the list reader makes on an area line: tag and description.
      {"W1.TAG.W3.W4.Some..description.text..", 2, 1, "TAG"},
      {"W1.TAG.W3.W4.Some..description.text..", 5, 3,
       "Some..description.text"},
      {"W1.TAG.W3.W4.Some..description.text", 2, 1, "TAG"},
      {"W1.TAG.W3.W4.Some..description.text", 5, 3, "Some..description.text"},
      // The calls the lookup makes on a stored entry.
      {"TAG.Some..description.text", 1, 1, "TAG"},
      {"TAG.Some..description.text", 2, 3, "Some..description.text"},
      {"TAG", 2, 0, ""},
      {"TAG..", 2, 0, ""},
  };
  for (const auto& c : cases) {
    char destination[256] = "stale";
    const std::string text = Dots(c.text);
    // Both sides are char pointers here, so this compares addresses: the routine must return the
    // buffer it was given. The check after it compares the characters.
    EXPECT_EQ(ExtractWords(destination, static_cast<std::uint8_t>(c.first),
                           static_cast<std::uint8_t>(c.count), text.c_str()),
              destination);
    EXPECT_EQ(destination, Dots(c.result))
        << c.text << " (" << c.first << ", " << c.count << ")";
  }
}

// 255 characters do not leave room for an 8-bit position after the text;
// the routines must still find the words and stay inside the text.
TEST(ExtractWords, HandlesTextOfFullBufferLength) {
  // 2 + 252 + 1 = 255 characters, the longest text that fits a 256-byte buffer with its
  // terminator.
  std::string text = "A " + std::string(252, 'x') + " ";  // 255 characters
  ASSERT_EQ(text.size(), 255u);
  EXPECT_EQ(test::WordCount(text.c_str()), 2);
  EXPECT_EQ(WordPos(1, 3, text.c_str()), 256);
  char destination[256];
  // Word 2 starts at 3 and the next word is the terminator at 256, so the end steps back from 255
  // to 254 and 254 - 3 + 1 = 252 characters are copied.
  EXPECT_EQ(std::string(ExtractWords(destination, 2, 1, text.c_str())),
            std::string(252, 'x'));
  EXPECT_EQ(std::string(ExtractWords(destination, 1, 255, text.c_str())),
            text);

  // With no space at all, word 1 fills the destination to its last byte, and there is no word 2
  // because the terminator directly follows a word.
  text = std::string(255, 'y');
  EXPECT_EQ(std::string(ExtractWords(destination, 1, 1, text.c_str())), text);
  EXPECT_EQ(std::string(ExtractWords(destination, 2, 1, text.c_str())), "");
}

// Position 6 is the terminator of "HELLO", so nothing is copied from there, and a count past the
// end stops at the terminator. A start or count below 1 must still leave an empty text.
TEST(SubStr, CopiesFromOneBasedPosition) {
  const struct {
    int start;
    int count;
    const char* result;
  } cases[] = {
      {2, 3, "ELL"}, {4, 10, "LO"}, {5, 1, "O"}, {6, 1, ""},
      {0, 2, ""},    {1, 0, ""},    {-1, 3, ""}, {1, -1, ""},
  };
  for (const auto& c : cases) {
    char destination[256] = "stale";
    EXPECT_EQ(SubStr(destination, "HELLO", c.start, c.count), destination);
    EXPECT_STREQ(destination, c.result) << c.start << ", " << c.count;
  }
}

// A tab is an ordinary word character: it joins AB and CD into one word and counts as a word when
// alone.
TEST(WordCount, CountsRunsSeparatedOnlyBySpaces) {
  const struct {
    const char* text;
    int words;
  } cases[] = {
      {"", 0},
      {"....", 0},
      {"..AB..CD..", 2},
      {"ABC..DEF...GHI.JKL", 4},
      {"AB\tCD", 1},
      {"\t", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordCount(Dots(c.text).c_str()), c.words) << c.text;
  }
}

// Deleting 2 at position 2 moves "LO" and the terminator down, giving "HLO". Deleting 10 at
// position 4 reaches past the 2 characters left there, so the text is cut at that point.
TEST(DeleteStr, RemovesOrCutsInPlace) {
  const struct {
    int pos;
    int count;
    const char* result;
  } cases[] = {
      {2, 2, "HLO"},   {4, 10, "HEL"},  {5, 1, "HELL"},   {1, 5, ""},
      {6, 1, "HELLO"}, {0, 1, "HELLO"}, {3, 0, "HELLO"},  {3, -2, "HELLO"},
  };
  for (const auto& c : cases) {
    // DeleteStr edits its argument, so each case needs a fresh, writable copy.
    char text[256] = "HELLO";
    DeleteStr(text, c.pos, c.count);
    EXPECT_STREQ(text, c.result) << c.pos << ", " << c.count;
  }
}

// The "%x" row makes sure that a percent sign in the source is copied as text and not read as a
// format.
TEST(LeftStr, TakesAtMostNCharacters) {
  const struct {
    const char* source;
    int n;
    const char* result;
  } cases[] = {
      {"HELLO", 3, "HEL"}, {"HELLO", 5, "HELLO"}, {"HELLO", 9, "HELLO"},
      {"HELLO", 0, ""},    {"", 0, ""},           {"", 4, ""},
      {"%x", 1, "%"},
  };
  for (const auto& c : cases) {
    char destination[256] = "stale";
    EXPECT_EQ(LeftStr(destination, c.n, c.source), destination);
    EXPECT_STREQ(destination, c.result) << c.source << ", " << c.n;
  }
}

// Mode A must stay at the same position after a removal, or the second of two adjacent dashes in
// "--A-B--" would be skipped. In mode B a leading tab stops the stripping of spaces at the start,
// while the trailing space still goes.
TEST(StripChar, StripsByMode) {
  const struct {
    const char* source;
    char mode;
    char ch;
    const char* result;
  } cases[] = {
      {"..AB..CD..", 'B', ' ', "AB..CD"},
      {"..AB..CD..", 'b', ' ', "AB..CD"},
      {"..AB..CD..", 'L', ' ', "AB..CD.."},
      {"..AB..CD..", 'R', ' ', "..AB..CD"},
      {"..AB..CD..", 'A', ' ', "ABCD"},
      {"..AB..CD..", 'Q', ' ', "..AB..CD.."},
      {"....", 'B', ' ', ""},
      {"....", 'L', ' ', ""},
      {"....", 'R', ' ', ""},
      {"----", 'A', '-', ""},
      {"--A-B--", 'a', '-', "AB"},
      {"\t.AB.", 'B', ' ', "\t.AB"},
      {"..AB..", 'A', '\0', "..AB.."},
      {"", 'B', ' ', ""},
  };
  for (const auto& c : cases) {
    char destination[256] = "stale";
    const std::string source = Dots(c.source);
    EXPECT_EQ(StripChar(destination, c.mode, c.ch, source.c_str()),
              destination);
    EXPECT_EQ(destination, Dots(c.result)) << c.source << " " << c.mode;
    EXPECT_EQ(source, Dots(c.source)) << "source changed";
  }
}

}  // namespace
}  // namespace kx::test
