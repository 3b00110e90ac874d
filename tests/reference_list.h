#ifndef KX_TESTS_REFERENCE_LIST_H_
#define KX_TESTS_REFERENCE_LIST_H_

#include <string>
#include <vector>

// The backbone list read step by step with the word routines, one call per
// step (LeftStr, StripChar, WordCount, ExtractWords, "%s %s", CleanEntryText):
// the reference that the list reader must agree with.
namespace kx::test {

struct ListReading {
  std::vector<std::string> entries;
  std::string output;  // the invalid-line messages, with plain line ends
};

[[nodiscard]] ListReading ReferenceRead(const std::string& listBytes);

}  // namespace kx::test

#endif  // KX_TESTS_REFERENCE_LIST_H_
