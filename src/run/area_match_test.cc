#include "run/area_match.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "list/backbone_list.h"
#include "list/bytes_stream.h"

namespace kx {
namespace {

std::vector<AreaIndexEntry> Entries(const std::vector<std::string>& tags) {
  std::vector<AreaIndexEntry> entries;
  for (const std::string& tag : tags) entries.push_back({tag, 0, false});
  return entries;
}

TextList ListOf(const std::string& text) {
  BytesStream stream(text);
  Result<BackboneList> list = ReadBackboneList(stream);
  EXPECT_TRUE(list.ok());
  return list.ok() ? std::move(list->entries) : TextList{};
}

// Each entry gets the first line of its tag, case of a to z ignored, its
// description cut to 50 characters; an entry the list does not name is
// not listed.
TEST(MatchAreas, EachEntryGetsTheFirstLineOfItsTag) {
  const TextList list = ListOf(
      "AREA TOOLS 1 X Disk and file tools\n"
      "AREA tools 1 X Never used\n"
      "AREA GAMES 1 X Games " + std::string(60, 'g') + "\n");
  const std::vector<AreaMatch> matches =
      MatchAreas(Entries({"Tools", "OTHER", "games", "TOOLS"}), list);
  ASSERT_EQ(matches.size(), 4u);
  EXPECT_TRUE(matches[0].listed);
  EXPECT_EQ(matches[0].description, "Disk and file tools");
  EXPECT_FALSE(matches[1].listed);
  EXPECT_TRUE(matches[2].listed);
  EXPECT_EQ(matches[2].description.size(), 50u);
  EXPECT_EQ(matches[3].description, "Disk and file tools");
  EXPECT_FALSE(NamesNoArea(matches));
  EXPECT_TRUE(NamesNoArea(MatchAreas(Entries({"OTHER"}), list)));
  // An empty suite is named by any list.
  EXPECT_FALSE(NamesNoArea(MatchAreas(Entries({}), list)));
}

// The areas a list names that the suite lacks, in list order, once each.
TEST(MatchAreas, TheAreasTheSuiteLacksAreNamedOnce) {
  const TextList list = ListOf(
      "AREA NEW 1 X A new area here\n"
      "AREA TOOLS 1 X Disk and file tools\n"
      "AREA new 1 X The same tag again\n"
      "AREA MORE 1 X One more area\n");
  std::vector<std::pair<std::string, std::string>> missing;
  const long count = ForEachAreaMissingFromSuite(
      Entries({"tools"}), list,
      [&](std::string_view tag, std::string_view description) {
        missing.emplace_back(tag, description);
      });
  EXPECT_EQ(count, 2);
  EXPECT_EQ(missing, (std::vector<std::pair<std::string, std::string>>{
                         {"NEW", "A new area here"}, {"MORE", "One more area"}}));
}

}  // namespace
}  // namespace kx
