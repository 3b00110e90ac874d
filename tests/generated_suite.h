#ifndef KX_TESTS_GENERATED_SUITE_H_
#define KX_TESTS_GENERATED_SUITE_H_

#include <cstdint>
#include <string>

// A large synthetic suite and list, for measuring kx_desc and for tests
// that need a run long enough to interrupt.
namespace kx::test {

struct GeneratedSuite {
  std::string index;    // AREAFILE.KXX
  std::string records;  // AREAFILE.KX
  std::string list;     // FILEBONE.NA
  int namedAreas = 0;   // areas the list names at least once
};

// `areas` areas with their records in shuffled order, and a list of `lines`
// lines: comments, blank and invalid lines, and area lines, most of them
// for tags the suite does not have. About 80% of the areas are named, a
// tenth of those twice and in another case; these lines stand in the last
// third of the list (or fill its end, when the list is too short for that).
[[nodiscard]] GeneratedSuite MakeGeneratedSuite(int areas, int lines,
                                        std::uint32_t seed);

}  // namespace kx::test

#endif  // KX_TESTS_GENERATED_SUITE_H_
