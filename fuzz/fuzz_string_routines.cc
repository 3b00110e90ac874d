// The string routines on arbitrary texts and 8-bit arguments. Checked: no
// result is longer than its source, the word routines agree with each other,
// and the position routines agree with the same operations on std::string.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "reference_strings.h"
#include "strings/string_routines.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::uint8_t a = data[0], b = data[1], first = data[2], count = data[3];
  const char mode = static_cast<char>(data[4]);
  const char ch = static_cast<char>(data[5]);
  // The routines take texts of at most 254 characters (255 where widened).
  std::string text(reinterpret_cast<const char*>(data + 6),
                   std::min<std::size_t>(size - 6, 255));
  text = text.c_str();  // a zero byte ends a text
  const char* t = text.c_str();
  const std::size_t length = text.size();
  char out[256];

  // Words: WordPos finds each word WordCount counts, in order.
  const int words = kx::test::WordCount(t);
  int previous = 0;
  for (int k = 1; k <= words && k <= 255; ++k) {
    const int pos = kx::test::WordPos(1, k, t);
    Check(pos > previous && pos <= static_cast<int>(length));
    Check(t[pos - 1] != ' ' && (pos == 1 || t[pos - 2] == ' '));
    previous = pos;
    // The one-word run is exactly that word.
    const std::size_t end = text.find(' ', static_cast<std::size_t>(pos - 1));
    const std::string word = text.substr(static_cast<std::size_t>(pos - 1),
                                         end == std::string::npos ? std::string::npos
                                                                  : end - (pos - 1));
    Check(std::string(kx::test::ExtractWords(out, static_cast<std::uint8_t>(k), 1, t)) == word);
  }
  const int after = kx::test::WordPos(1, words + 1, t);
  Check(after == 0 || (after == static_cast<int>(length) + 1 && text.back() == ' '));

  // Any run is a piece of the text; the rest of the text from word 1 on is
  // the text without its leading spaces.
  Check(std::strlen(kx::test::ExtractWords(out, first, count, t)) <= length);
  Check(text.find(out) != std::string::npos);
  const std::size_t lead = text.find_first_not_of(' ');
  Check(std::string(kx::test::ExtractWords(out, 1, 255, t)) ==
        (lead == std::string::npos ? "" : text.substr(lead)));

  // Position routines against std::string.
  const int start = a, n = b;
  const std::string sub = (start < 1 || n < 1 || static_cast<std::size_t>(start) > length)
                              ? ""
                              : text.substr(static_cast<std::size_t>(start - 1),
                                            static_cast<std::size_t>(n));
  Check(std::string(kx::test::SubStr(out, t, start, n)) == sub);
  Check(std::string(kx::test::LeftStr(out, n, t)) == text.substr(0, static_cast<std::size_t>(n)));
  char work[256];
  std::memcpy(work, t, length + 1);
  kx::test::DeleteStr(work, start, n);
  std::string deleted = text;
  if (start >= 1 && static_cast<std::size_t>(start) <= length && n >= 1) {
    deleted.erase(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n));
  }
  Check(std::string(work) == deleted);

  // StripChar never lengthens, and removes ch where its mode says.
  const std::string stripped = kx::test::StripChar(out, mode, ch, t);
  Check(stripped.size() <= length);
  const char upper = (mode >= 'a' && mode <= 'z') ? static_cast<char>(mode - 32) : mode;
  if (ch != '\0') {
    if (upper == 'A') Check(stripped.find(ch) == std::string::npos);
    if (upper == 'L' || upper == 'B') Check(stripped.empty() || stripped.front() != ch);
    if (upper == 'R' || upper == 'B') Check(stripped.empty() || stripped.back() != ch);
  }
  if (upper != 'A' && upper != 'L' && upper != 'R' && upper != 'B') Check(stripped == text);
  Check(text == t);  // the source is never changed
  return 0;
}
