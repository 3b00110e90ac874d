#include "example_suite.h"

namespace kx::test {

Suite ExampleSuite() {
  // Records in an order of their own, as a suite that has grown over time
  // has them; the index is in tag order.
  return BuildSuite({
      {"DOCS", "Documents", 724 * 4},
      {"GAMES", "Games", 724 * 1},
      {"GRAPHICS", "Pictures", 724 * 7},
      {"LOCAL", "Files of this system only", 724 * 0},
      {"MUSIC", "Music", 724 * 9},
      {"NETWORK", "Network programs", 724 * 2},
      {"NEWS", "News", 724 * 11},
      {"OS2APPS", "Applications", 724 * 3},
      {"SOURCE", "Sources", 724 * 8},
      {"TOOLS", "Tools", 724 * 5},
      {"UPLOADS", "New uploads, not yet checked", 724 * 10},
      {"UTILS", "Utilities", 724 * 6},
  });
}

}  // namespace kx::test
