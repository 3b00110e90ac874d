#include "list/text_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bytes_source.h"

namespace kx {
namespace {

// Every line the reader gives for `bytes`, delivered by a source that hands
// out at most `chunk` bytes per call, so that block edges fall everywhere.
std::vector<std::string> Lines(const std::string& bytes,
                               std::size_t chunk = 1 << 20) {
  TextModeReader reader(test::BytesSource(bytes, chunk));
  std::vector<std::string> lines;
  char line[256];
  while (std::size_t length = reader.ReadLine(line, sizeof line)) {
    EXPECT_EQ(length, std::strlen(line));
    lines.emplace_back(line);
    if (lines.size() > 100) break;
  }
  return lines;
}

using Expected = std::vector<std::string>;

TEST(TextModeReader, AppliesCarriageReturnAndCtrlZRules) {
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
  std::size_t reads = 0;
  TextModeReader reader([&](char* buffer, std::size_t size) {
    if (reads++ > 0) return ReadResult{};
    std::memcpy(buffer, bytes.data(), std::min(size, bytes.size()));
    return ReadResult{std::min(size, bytes.size()), false};
  });
  char line[256];
  ASSERT_EQ(reader.ReadLine(line, sizeof line), 3u);
  EXPECT_EQ(reader.ReadLine(line, sizeof line), 0u);
  EXPECT_EQ(reader.ReadLine(line, sizeof line), 0u);
  EXPECT_EQ(reader.ReadLine(line, sizeof line), 0u);
}

TEST(TextModeReader, DeliversZeroBytesInsideALine) {
  const std::string bytes("AB\0CD\nEF\n", 9);
  TextModeReader reader(test::BytesSource(bytes));
  char line[256];
  ASSERT_EQ(reader.ReadLine(line, sizeof line), 6u);
  EXPECT_EQ(std::string(line, 7), std::string("AB\0CD\n\0", 7));
  ASSERT_EQ(reader.ReadLine(line, sizeof line), 3u);
  EXPECT_STREQ(line, "EF\n");
  EXPECT_EQ(reader.ReadLine(line, sizeof line), 0u);
  EXPECT_EQ(reader.ReadLine(line, sizeof line), 0u);
}

TEST(TextModeReader, TellsAReadErrorFromTheEnd) {
  const std::string bytes = "AB\nCD\n";
  for (const bool fail : {false, true}) {
    TextModeReader reader(test::BytesSource(bytes, 2, fail));
    char line[256];
    ASSERT_EQ(reader.ReadLine(line, sizeof line), 3u);
    ASSERT_EQ(reader.ReadLine(line, sizeof line), 3u);
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.ReadLine(line, sizeof line), 0u);
    EXPECT_EQ(reader.Failed(), fail);
  }
}

}  // namespace
}  // namespace kx
