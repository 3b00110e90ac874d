#include "list/converted_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"
#include "list/bytes_stream.h"

namespace kx {
namespace {

struct Converted {
  std::string bytes;
  std::vector<std::size_t> invalid;  // positions of the "?" for invalid text
};

// The whole of `list`, read in pieces of the sizes given in turn (none:
// 777 bytes each).
Converted ReadAll(ConvertedList& list, const std::vector<std::size_t>& sizes = {}) {
  Converted out;
  std::vector<char> buffer(std::max<std::size_t>(
      777, sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end())));
  for (std::size_t reads = 0;; ++reads) {
    const std::size_t size = sizes.empty() ? 777 : sizes[reads % sizes.size()];
    const Result<std::size_t> got = list.Read(buffer.data(), size);
    EXPECT_TRUE(got.ok());
    if (!got.ok() || *got == 0) break;
    out.bytes.append(buffer.data(), *got);
  }
  for (std::size_t at = 0; at < out.bytes.size(); ++at) {
    if (list.InvalidBefore(static_cast<std::int64_t>(at) + 1)) {
      out.invalid.push_back(at);
    }
  }
  return out;
}

// UTF-8 decoded here gives what the system's decoder gives, byte for byte
// and "?" for "?", whatever the text and however its reads come: ASCII,
// every length of sequence, overlong forms, surrogates, values past
// U+10FFFF, stray continuation bytes, sequences cut by a read and by the
// end, and a byte-order mark; runs of ASCII long enough for the sixteen
// bytes at a time, read by the reader's sizes and by 1, 7, 17, 64 and 4,096.
TEST(ConvertedList, Utf8DecodedHereIsUtf8DecodedByTheSystem) {
  std::mt19937 random(437);
  const std::vector<std::string> pieces = {
      "A", " ", "\n", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3",
      "\xE2\x82", "\x80", "\xBF", "\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF", "\xEF\xBB\xBF",
      "\xE2\x96\xA0", "\xCE\xB1", "~", "sixteen ASCII ch",
      "seventeen ASCII c", "a run of ASCII forty bytes long, no more",
  };
  const std::vector<std::size_t> readSizes = {1, 7, 17, 64, 4096};
  int checked = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int count = static_cast<int>(random() % (round % 4 == 3 ? 400 : 60));
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 3; ++i) {
      sizes.push_back(round % 3 == 0 ? readSizes[random() % readSizes.size()]
                                     : 1 + random() % 7);
    }
    std::unique_ptr<TextDecoder> decoder = SystemPlatform().OpenDecoder("UTF-8");
    ASSERT_NE(decoder, nullptr);
    BytesStream bySystem(text, sizes);
    BytesStream byHere(text, sizes);
    ConvertedList system(bySystem, std::move(decoder));
    ConvertedList here(byHere, ConvertedList::FromUtf8{});
    const Converted expected = ReadAll(system);
    // Read by the list reader's buffer and by pieces of a few bytes, which
    // a sequence may not fit.
    const Converted actual =
        ReadAll(here, round % 3 == 0   ? std::vector<std::size_t>{}
                      : round % 3 == 1 ? readSizes
                                       : std::vector<std::size_t>{1, 2, 3, 4, 5, 9});
    EXPECT_TRUE(test::SameBytes(actual.bytes, expected.bytes))
        << test::HexDump(text);
    EXPECT_EQ(actual.invalid, expected.invalid) << test::HexDump(text);
    checked += !expected.invalid.empty();
  }
  EXPECT_GT(checked, 100);  // the rounds reach invalid text
}

}  // namespace
}  // namespace kx
