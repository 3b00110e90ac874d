#include "strings/entry_cleaning.h"

#include "strings/sixteen_bytes.h"

namespace kx {

std::size_t CleanEntry(char* text, std::size_t length, std::size_t limit) {
  std::size_t n = length < limit ? length : limit;
  // Sixteen characters at a time, inside the text, are passed over where
  // none is replaced.
  std::size_t from = kFirstCleanedPosition;
  while (from + 15 <= n && !sixteen::AnyCleanedAway(text + from - 1)) from += 16;
  // Fewer than sixteen left: the sixteen that end the text are looked at,
  // past those looked at already (or kept, among the first sixteen).
  if (from <= n && from + 15 > n &&
      !sixteen::AnyCleanedAway(text + n - 16, 16 - (n - from + 1))) {
    from = n + 1;
  }
  for (std::size_t pos = from; pos <= n; ++pos) {
    if (kCleanedAway[text[pos - 1]]) text[pos - 1] = ' ';
  }
  text[n] = '\0';
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  return n;
}

}  // namespace kx
