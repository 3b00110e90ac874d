#include "list/utf8_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/bytes_stream.h"

namespace kx {
namespace {

struct Watched {
  bool byteOrderMark;
  bool utf8;
};

// `list` read through the watch to its end, in pieces of `piece` bytes.
Watched Watch(const std::string& list, std::size_t piece) {
  BytesStream stream(list, {piece});
  Utf8Watch watch(stream);
  char buffer[4096];
  std::string passed;
  for (;;) {
    const Result<std::size_t> got = watch.Read(buffer, sizeof buffer);
    if (!got.ok() || *got == 0) break;
    passed.append(buffer, *got);
  }
  EXPECT_EQ(passed, list);  // the bytes pass unchanged
  return {watch.StartsWithByteOrderMark(), watch.ReadsAsUtf8()};
}

// What the watch says of a list, whatever pieces its reads deliver; a
// Ctrl-Z that opens a line ends the list, and what a read delivers after
// it is not judged.
TEST(Utf8Watch, JudgesTheListUpToItsEnd) {
  const struct {
    const char* what;
    std::string list;
    bool byteOrderMark;
    bool utf8;
  } cases[] = {
      {"ASCII", "AREA A 1 X Plain text\n", false, false},
      {"UTF-8", "AREA A 1 X R\xC3\xA9seau\n", false, true},
      {"a byte-order mark", "\xEF\xBB\xBF" "AREA A 1 X R\xC3\xA9seau\n", true,
       true},
      {"code page 437", "AREA A 1 X R\x82seau\n", false, false},
      {"a sequence cut by the end", "AREA A 1 X R\xC3", false, false},
      {"bytes after a Ctrl-Z that opens a line",
       "AREA A 1 X R\xC3\xA9seau\n\x1A\x82\x82", false, true},
      {"a Ctrl-Z first", "\x1A\x82 R\xC3\xA9seau", false, false},
      {"a Ctrl-Z inside a line ends no list",
       "AREA A 1 X R\xC3\xA9seau\x1A\x82\n", false, false},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      const Watched watched = Watch(c.list, piece);
      EXPECT_EQ(watched.byteOrderMark, c.byteOrderMark) << c.what << ", " << piece;
      EXPECT_EQ(watched.utf8, c.utf8) << c.what << ", " << piece;
    }
  }
}

}  // namespace
}  // namespace kx
