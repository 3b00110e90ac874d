#include "example_suite.h"

namespace kx::test {

Suite ExampleSuite() {
  // Records in an order of their own, as a suite that has grown over time
  // has them; the index is in tag order.
  return BuildSuite({
      {"DOCS", "Documents", kRecord * 4},
      {"GAMES", "Games", kRecord * 1},
      {"GRAPHICS", "Pictures", kRecord * 7},
      {"LOCAL", "Files of this system only", kRecord * 0},
      {"MUSIC", "Music", kRecord * 9},
      {"NETWORK", "Network programs", kRecord * 2},
      {"NEWS", "News", kRecord * 11},
      {"OS2APPS", "Applications", kRecord * 3},
      {"SOURCE", "Sources", kRecord * 8},
      {"TOOLS", "Tools", kRecord * 5},
      {"UPLOADS", "New uploads, not yet checked", kRecord * 10},
      {"UTILS", "Utilities", kRecord * 6},
  });
}

}  // namespace kx::test
