#include "strings/entry_cleaning.h"

#include "strings/sixteen_bytes.h"

namespace kx {

std::size_t CleanEntry(char* text, std::size_t length, std::size_t limit) {
  std::size_t n = length < limit ? length : limit;
  // From the 17th character on, sixteen at a time, inside the text; fewer
  // than sixteen left, the sixteen that end the text are cleaned past
  // those cleaned already (or kept, among the first sixteen).
  std::size_t at = kFirstCleanedPosition - 1;
  for (; at + 16 <= n; at += 16) sixteen::CleanSixteen(text + at);
  if (at < n) sixteen::CleanSixteen(text + n - 16, 16 - (n - at));
  text[n] = '\0';
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  return n;
}

}  // namespace kx
