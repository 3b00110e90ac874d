#include "list/text_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bytes_source.h"

namespace kx {
namespace {

// The length of a line that ReadLine gave, which must not be a failure.
std::size_t Length(const Result<std::size_t>& read) {
  EXPECT_TRUE(read.ok()) << read.status().text();
  return read.ok() ? *read : 0;
}

// Every line the reader gives for `bytes`, delivered by a source that hands
// out at most `chunk` bytes per call, so that block edges fall everywhere.
std::vector<std::string> Lines(const std::string& bytes,
                               std::size_t chunk = 1 << 20) {
  test::BytesSource source(bytes, chunk);
  TextModeReader reader(source);
  std::vector<std::string> lines;
  char line[256];
  while (std::size_t length = Length(reader.ReadLine(line, sizeof line))) {
    EXPECT_EQ(length, std::strlen(line));
    lines.emplace_back(line);
    if (lines.size() > 100) break;
  }
  return lines;
}

using Expected = std::vector<std::string>;

TEST(TextModeReader, AppliesCarriageReturnAndCtrlZRules) {
  // In "only carriage returns" the first, third and fifth are dropped and the second and fourth
  // are delivered unchecked, which gives "\r\r". The literals are split after \x1A because the C
  // and D that follow would otherwise be read as further hex digits of the escape.
  const struct {
    const char* name;
    std::string bytes;
    Expected lines;
  } cases[] = {
      {"plain lines", "AB\nCD\n", {"AB\n", "CD\n"}},
      {"last line without line end", "AB\nCD", {"AB\n", "CD"}},
      {"CR LF", "AB\r\nCD\r\n", {"AB\n", "CD\n"}},
      {"lone CR vanishes", "A\rB\n", {"AB\n"}},
      {"CR CR keeps the second", "A\r\r\nB", {"A\r\n", "B"}},
      {"CR at the end of the file", "AB\r", {"AB"}},
      {"Ctrl-Z at a line start ends the file", "AB\n\x1A" "CD\nEF\n",
       {"AB\n"}},
      {"Ctrl-Z inside a line splits it", "AB\x1A" "CD\nEF\n",
       {"AB", "CD\n", "EF\n"}},
      {"Ctrl-Z after a CR still acts", "AB\r\x1A" "CD\n", {"AB", "CD\n"}},
      {"Ctrl-Z after a split ends the file", "AB\x1A\x1A" "CD\n", {"AB"}},
      {"only Ctrl-Z", "\x1A\x1A", {}},
      {"only carriage returns", "\r\r\r\r\r", {"\r\r"}},
      {"empty file", "", {}},
      {"empty lines", "\n\n", {"\n", "\n"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lines(c.bytes), c.lines) << c.name;
    // With one byte to a block, the shortcut for a CR LF inside a block can't apply, so each
    // carriage return takes the bytewise path across a refill.
    EXPECT_EQ(Lines(c.bytes, 1), c.lines) << c.name << " (bytewise source)";
  }
}

TEST(TextModeReader, SplitsLongLinesInto255CharacterReads) {
  const std::string a255(255, 'a');
  EXPECT_EQ(Lines(std::string(300, 'x') + "\n"),
            (Expected{std::string(255, 'x'), std::string(45, 'x') + "\n"}));
  // A line of exactly 255 characters leaves its line end to a read of its
  // own.
  EXPECT_EQ(Lines(a255 + "\nB\n"), (Expected{a255, "\n", "B\n"}));
  // The limit counts characters after the carriage returns are dropped.
  std::string withCr;
  for (int i = 0; i < 255; ++i) withCr += "\ra";
  EXPECT_EQ(Lines(withCr + "\n"), (Expected{a255, "\n"}));
}

TEST(TextModeReader, NothingAfterALeadingCtrlZIsEverRead) {
  const std::string bytes = "AB\n\x1A" "CD\n";
  test::BytesSource source(bytes);
  TextModeReader reader(source);
  char line[256];
  ASSERT_EQ(Length(reader.ReadLine(line, sizeof line)), 3u);
  EXPECT_EQ(Length(reader.ReadLine(line, sizeof line)), 0u);
  EXPECT_EQ(Length(reader.ReadLine(line, sizeof line)), 0u);
  EXPECT_EQ(Length(reader.ReadLine(line, sizeof line)), 0u);
  // The block that held the Ctrl-Z was the only one asked for.
  EXPECT_EQ(source.Reads(), 1u);
}

TEST(TextModeReader, DeliversZeroBytesInsideALine) {
  const std::string bytes("AB\0CD\nEF\n", 9);
  test::BytesSource source(bytes);
  TextModeReader reader(source);
  char line[256];
  ASSERT_EQ(Length(reader.ReadLine(line, sizeof line)), 6u);
  EXPECT_EQ(std::string(line, 7), std::string("AB\0CD\n\0", 7));
  ASSERT_EQ(Length(reader.ReadLine(line, sizeof line)), 3u);
  EXPECT_STREQ(line, "EF\n");
  EXPECT_EQ(Length(reader.ReadLine(line, sizeof line)), 0u);
  EXPECT_EQ(Length(reader.ReadLine(line, sizeof line)), 0u);
}

TEST(TextModeReader, TellsAReadErrorFromTheEnd) {
  const std::string bytes = "AB\nCD\n";
  for (const bool fail : {false, true}) {
    test::BytesSource source(bytes, 2, fail);
  TextModeReader reader(source);
    char line[256];
    ASSERT_EQ(Length(reader.ReadLine(line, sizeof line)), 3u);
    ASSERT_EQ(Length(reader.ReadLine(line, sizeof line)), 3u);
    const Result<std::size_t> last = reader.ReadLine(line, sizeof line);
    EXPECT_EQ(last.ok(), !fail);
    if (fail) {
      EXPECT_EQ(last.status().text(), "Input/output error");
      // The reading stays failed.
      EXPECT_FALSE(reader.ReadLine(line, sizeof line).ok());
    } else {
      EXPECT_EQ(*last, 0u);
    }
  }
}

// Lines read in place where they can be, and copied otherwise, as
// ReadBackboneList reads them: the characters each line holds, zero bytes
// and line end included, and whether it held a zero byte.
std::vector<std::string> LinesInPlace(const std::string& bytes, std::size_t chunk,
                                      std::size_t* inPlace) {
  test::BytesSource source(bytes, chunk);
  TextModeReader reader(source);
  std::vector<std::string> lines;
  char line[256];
  for (;;) {
    const char* text = nullptr;
    std::size_t length = 0;
    if (reader.PlainLine(sizeof line, text, length)) {
      EXPECT_EQ(text[length], '\0');
      lines.emplace_back(std::string(text, length) + "\n");
      ++*inPlace;
      continue;
    }
    length = Length(reader.ReadLine(line, sizeof line));
    if (length == 0) break;
    lines.emplace_back(line, length);
    lines.back() += reader.LineHeldZero() ? "+zero" : "";
  }
  return lines;
}

std::vector<std::string> LinesCopied(const std::string& bytes, std::size_t chunk) {
  test::BytesSource source(bytes, chunk);
  TextModeReader reader(source);
  std::vector<std::string> lines;
  char line[256];
  while (std::size_t length = Length(reader.ReadLine(line, sizeof line))) {
    lines.emplace_back(line, length);
    lines.back() += reader.LineHeldZero() ? "+zero" : "";
  }
  return lines;
}

TEST(TextModeReader, LinesReadInPlaceAreTheLinesReadByCopying) {
  // The fixed seed gives the same numbers in every run, so a failing round can be repeated.
  std::mt19937 random(7);
  // Bytes with rules of their own, and ordinary ones, among them a tab and
  // bytes from 0x80 on; lines of lengths around the 255-character limit.
  const std::string pieces[] = {"\n", "\r\n", "\r", "\x1A", std::string(1, '\0'),
                                "\t", "A", "word ", "\xE9", "\x7F", " "};
  std::size_t inPlace = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const std::size_t lines = 1 + random() % 60;
    for (std::size_t i = 0; i < lines; ++i) {
      // Lengths run from 250 to 259, on both sides of the 254 characters that still leave room for
      // the "\n".
      if (random() % 4 == 0) {
        bytes += std::string(250 + random() % 10, 'w');
      } else {
        for (std::size_t n = random() % 40; n > 0; --n) {
          // The first five pieces are those with rules of their own. One is taken about once in 48
          // picks (5 in 30, then 1 in 8), so many lines stay free of them and can be read in
          // place.
          const std::size_t pick = random() % 30;
          bytes += pick < 5 && random() % 8 == 0 ? pieces[pick] : pieces[6 + pick % 5];
        }
      }
      bytes += random() % 2 == 0 ? "\r\n" : "\n";
    }
    // A round makes at most 60 lines of at most 261 bytes, so the largest chunk holds all of it in
    // one block. The smaller ones cut lines at block edges, down to blocks of 7 bytes.
    for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{1} + random() % 300,
                                    std::size_t{7}}) {
      ASSERT_EQ(LinesInPlace(bytes, chunk, &inPlace), LinesCopied(bytes, chunk))
          << "round " << round << ", blocks of " << chunk;
    }
  }
  // Most lines were read in place, so that path was the one compared.
  EXPECT_GT(inPlace, 5000u);
}

TEST(TextModeReader, ALineIsReadInPlaceOnlyWhenItWouldBeReadWhole) {
  const struct {
    const char* name;
    std::string bytes;
    bool inPlace;
  } cases[] = {
      {"LF", "AB\n", true},
      {"CR LF", "AB\r\n", true},
      {"254 characters and CR LF", std::string(254, 'w') + "\r\n", true},
      {"255 characters and LF", std::string(255, 'w') + "\n", false},
      {"no line end in the block", "AB", false},
      {"CR at the end of the block", "AB\r", false},
      {"lone CR", "A\rB\n", false},
      {"CR CR LF", "AB\r\r\n", false},
      {"Ctrl-Z", "A\x1A\n", false},
      {"zero byte", std::string("A\0B\n", 4), false},
      {"tab", "A\tB\n", true},
  };
  for (const auto& c : cases) {
    // A first read of one character fills the block.
    const std::string bytes = "x" + c.bytes;
    test::BytesSource source(bytes, 1 << 20);
  TextModeReader reader(source);
    char first[2];
    ASSERT_EQ(Length(reader.ReadLine(first, sizeof first)), 1u) << c.name;
    const char* text = nullptr;
    std::size_t length = 0;
    EXPECT_EQ(reader.PlainLine(256, text, length), c.inPlace) << c.name;
    if (c.inPlace) {
      EXPECT_EQ(std::string(text, length) + "\n",
                c.bytes.substr(0, c.bytes.find_first_of("\r\n")) + "\n")
          << c.name;
    }
  }
}

}  // namespace
}  // namespace kx
