#ifndef KX_TESTS_REFERENCE_LIST_H_
#define KX_TESTS_REFERENCE_LIST_H_

#include <cstddef>
#include <random>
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

// A random list of every kind of line end and special byte, for the
// differential tests: comments, blank and invalid lines, over-long lines,
// zero bytes, Ctrl-Z, and area lines for the tags of kRandomListTags; every
// tenth round a long one. With it, the sizes in which a platform delivers
// its reads, in turn (none: as asked for), so that blocks end inside lines,
// between a carriage return and the byte after it, and on a Ctrl-Z.
struct RandomList {
  std::string bytes;
  std::vector<std::size_t> readSizes;
};
[[nodiscard]] RandomList MakeRandomList(std::mt19937& random, int round);

// Tags of a suite for the random lists, which name some of them in other
// cases, some cleaned from the 17th character on, and some not at all.
inline const std::vector<std::string> kRandomSuiteTags = {
    "tools", "GAMES", "NEWS", "B", "ABCDEFGHIJKLMNOP", "B~"};

}  // namespace kx::test

#endif  // KX_TESTS_REFERENCE_LIST_H_
