#include "run/area_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "list/backbone_list.h"
#include "list/bytes_stream.h"
#include "reference_strings.h"

namespace kx {
namespace {

std::vector<AreaIndexEntry> Entries(const std::vector<std::string>& tags) {
  std::vector<AreaIndexEntry> entries;
  for (const std::string& tag : tags) entries.push_back({tag, false, 0});
  return entries;
}

TextList FillList(const std::vector<std::string>& entries) {
  TextList list;
  for (const auto& entry : entries) list.Append(entry.c_str());
  return list;
}

// What a run finds in `list` for an area of `tag`: the description of the
// first entry of its tag, none when the list names it nowhere.
std::optional<std::string> FindAreaDescription(const TextList& list,
                                               const std::string& tag) {
  const std::vector<AreaMatch> matches = MatchAreas(Entries({tag}), list);
  if (!matches[0].listed()) return std::nullopt;
  return std::string(matches[0].description());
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
  EXPECT_TRUE(matches[0].listed());
  EXPECT_EQ(matches[0].description(), "Disk and file tools");
  EXPECT_FALSE(matches[1].listed());
  EXPECT_TRUE(matches[2].listed());
  EXPECT_EQ(matches[2].description().size(), 50u);
  EXPECT_EQ(matches[3].description(), "Disk and file tools");
  EXPECT_FALSE(NamesNoArea(matches));
  EXPECT_TRUE(NamesNoArea(MatchAreas(Entries({"OTHER"}), list)));
  // An empty suite is named by any list.
  EXPECT_FALSE(NamesNoArea(MatchAreas(Entries({}), list)));
}

// The areas a list names that the suite lacks, in list order, once each.
// The reader's note of where each first entry's description stands gives
// what a scan of that entry gives: tags the cleaning cuts after their
// 16th character, a tag that fills the entry, a description of many
// spaces and one cut to 50 characters.
TEST(MatchAreas, TheReadersPlacesAreTheScannedDescriptions) {
  const std::string sixteen = "ABCDEFGHIJKLMNOP";
  const std::vector<AreaIndexEntry> entries =
      Entries({"TOOLS", sixteen + "QRST", sixteen + "Q", "GAMES", "LONG", "NONE"});
  const std::string list =
      "AREA tools 1 X Disk   and  file tools   \n"
      "AREA " + sixteen + "QRST 1 X cut by no cleaning\n"
      "AREA " + sixteen + "Q@RS 1 X the tag cut where the cleaning puts a space\n"
      "AREA " + std::string(70, 'G') + " 1 X a tag that fills the entry\n"
      "AREA GAMES 1 X " + std::string(55, 'g') + "\n"
      "AREA LONG 1 X " + std::string(20, 'a') + " " + std::string(40, 'b') + "\n";
  TagSet tags = TagsOf(entries);
  ListReadOptions options;
  options.keep = &tags;
  BytesStream stream(list);
  ListReporter silent;
  Result<BackboneList> read = ReadBackboneList(stream, silent, options);
  ASSERT_TRUE(read.ok());
  const std::vector<AreaMatch> placed = MatchAreas(
      entries, read->entries,
      TagIndex(std::move(tags), read->firstEntries, read->firstDescriptions));
  const std::vector<AreaMatch> scanned = MatchAreas(entries, read->entries);
  ASSERT_EQ(placed.size(), scanned.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(placed[i].listed(), scanned[i].listed()) << i;
    EXPECT_EQ(placed[i].description(), scanned[i].description()) << i;
  }
  EXPECT_EQ(placed[0].description(), "Disk   and  file tools");
  EXPECT_EQ(placed[2].description(), "RS the tag cut where the cleaning puts a");
  EXPECT_FALSE(placed[5].listed());
}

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

TEST(FindAreaDescription, FirstEntryWhoseFirstWordMatchesWins) {
  const TextList list =
      FillList({"TOOLS Disk  tools", "tools Other tools", "files lower Case",
                "TAG", "TAG2  ", "JUNK Junk area", "X\xE9 accented"});
  const struct {
    const char* tag;
    bool found;
    const char* description;
  } cases[] = {
      {"Tools", true, "Disk  tools"},
      {"TOOLS", true, "Disk  tools"},
      {"FILES", true, "lower Case"},
      {"TAG", true, ""},
      {"TAG2", true, ""},
      {"JunK", true, "Junk area"},
      {"X\xE9", true, "accented"},
      {"x\xC9", false, ""},  // only a to z are case-blind
      {"TOO", false, ""},
      {"TOOLSX", false, ""},
      {"TOOLS Disk", false, ""},  // a tag with a space never matches
      {"", false, ""},
  };
  for (const auto& c : cases) {
    const std::string tag = c.tag;
    const std::optional<std::string> found = FindAreaDescription(list, tag);
    EXPECT_EQ(found.has_value(), c.found) << c.tag;
    if (found) {
      EXPECT_EQ(*found, c.description) << c.tag;
    }
    EXPECT_EQ(tag, c.tag);  // the caller's tag is left as it was
  }
}

// The lookup as a plain scan of the list with the word routines: the
// reference that the indexed lookup must agree with.
bool FindByScan(const TextList& list, const std::string& tag,
                std::string& description) {
  char entry[256], upper[256], first[256], found[256];
  for (std::int32_t n = 1; n <= list.size(); ++n) {
    std::strcpy(entry, list.Text(n));
    std::strcpy(upper, entry);
    for (char* p = upper; *p; ++p) {
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
    if (tag != test::ExtractWords(first, 1, 1, upper)) continue;
    description = test::ExtractWords(
        found, 2, static_cast<std::uint8_t>(test::WordCount(entry) - 1), entry);
    return true;
  }
  return false;
}

TEST(FindAreaDescription, AgreesWithAPlainScanOfTheList) {
  std::mt19937 random(11);
  const std::string letters = "aAbB \xE1";
  auto word = [&] {
    std::string w;
    const int length = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < length; ++i) w += letters[random() % letters.size()];
    return w;
  };
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> entries;
    const int count = static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) entries.push_back(word() + " " + word());
    std::vector<std::string> tags;
    for (int probe = 0; probe < 100; ++probe) tags.push_back(word());
    const TextList list = FillList(entries);
    for (const std::string& tag : tags) {
      std::string upper = tag;
      for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      }
      std::string expected;
      const bool expectedFound = FindByScan(list, upper, expected);
      const std::optional<std::string> found = FindAreaDescription(list, tag);
      ASSERT_EQ(found.has_value(), expectedFound) << tag;
      if (expectedFound) {
        ASSERT_EQ(*found, expected) << tag;
      }
    }
  }
}

TEST(FindAreaDescription, EmptyListFindsNothing) {
  const TextList list;
  EXPECT_FALSE(FindAreaDescription(list, "tools"));
}

}  // namespace
}  // namespace kx
