#include "reference_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace kx::test {
namespace {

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
    char text[256] = "HELLO";
    DeleteStr(text, c.pos, c.count);
    EXPECT_STREQ(text, c.result) << c.pos << ", " << c.count;
  }
}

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
