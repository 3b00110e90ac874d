#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/kx_desc.h"
#include "fixture.h"
#include "list/tag_index.h"
#include "memory_platform.h"
#include "reference_list.h"
#include "strings/string_routines.h"

namespace kx::test {
namespace {

// A run of the program with each random list, read in blocks of every
// size, stores for each area of the suite the description of the first
// entry for its tag in the plain reading of the list, and leaves the other
// records as they were.
TEST(RandomListRun, StoresTheFirstEntryOfEachTag) {
  std::mt19937 random(16);
  const std::vector<std::string>& suiteTags = kRandomSuiteTags;
  const TagSet keep(suiteTags);
  std::vector<Area> areas;
  for (const std::string& tag : suiteTags) areas.emplace_back(tag, "old " + tag);
  const Suite suite = BuildSuite(areas);
  int compared = 0;
  for (int round = 0; round < 120; ++round) {
    const RandomList list = MakeRandomList(random, round);
    const ListReading plain = ReferenceRead(list.bytes);
    std::string records = suite.records;
    bool any = false;
    for (std::size_t i = 0; i < suiteTags.size(); ++i) {
      for (const std::string& entry : plain.entries) {
        if (keep.Find(FirstWord(entry)) != keep.Find(suiteTags[i])) continue;
        std::string description = entry.substr(FirstWord(entry).size());
        description.erase(0, description.find_first_not_of(' '));
        if (description.size() > 50) description.resize(50);
        records = WithDescription(records, static_cast<std::int64_t>(i) * kRecord,
                                  description);
        any = true;
        break;
      }
    }
    MemoryPlatform run;
    run.files = {{"AREAFILE.KXX", suite.index},
                 {"AREAFILE.KX", suite.records},
                 {"FILEBONE.NA", list.bytes}};
    run.readSizes = list.readSizes;
    ASSERT_EQ(RunKxDesc({}, run), ExitCode::kSuccess) << "round " << round;
    ASSERT_TRUE(SameBytes(run.files["AREAFILE.KX"], records)) << "round " << round;
    compared += any;
  }
  EXPECT_GT(compared, 60);
}

}  // namespace
}  // namespace kx::test
