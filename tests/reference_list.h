#ifndef KX_TESTS_REFERENCE_LIST_H_
#define KX_TESTS_REFERENCE_LIST_H_

#include <string>
#include <vector>

// The backbone list read step by step with the word routines, one call per
// step (LeftStr, StripChar, WordCount, ExtractWords, "%s %s", CleanEntryText),
// over reads made byte by byte: the reference that the list reader must
// agree with.
namespace kx::test {

// The reads of the list that its text mode gives, each made byte by byte:
// at most 255 characters, stopping after a line end; a carriage return
// dropped and the byte after it taken without that check; a Ctrl-Z ending
// the list before any character of a read, and the read after some.
[[nodiscard]] std::vector<std::string> PlainReads(const std::string& bytes);

struct ListReading {
  std::vector<std::string> entries;
  std::string output;  // the invalid-line messages, with plain line ends
};

[[nodiscard]] ListReading ReferenceRead(const std::string& listBytes);

}  // namespace kx::test

#endif  // KX_TESTS_REFERENCE_LIST_H_
