#include "run/area_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "run/area_match.h"
#include "fixture.h"
#include "list/tag_index.h"
#include "list/text_list.h"
#include "memory_platform.h"
#include "reference_strings.h"
#include "strings/string_routines.h"
#include "suite/area_files.h"
#include "suite/area_records.h"

namespace kx {
namespace {

using test::kRecord;
using test::Area;
using test::BuildSuite;
using test::MemoryPlatform;
using test::SameBytes;
using test::WithDescription;

TextList FillList(const std::vector<std::string>& entries) {
  TextList list;
  for (const auto& entry : entries) list.Append(entry.c_str());
  return list;
}

const char* OutcomeName(AreaOutcome outcome) {
  switch (outcome) {
    case AreaOutcome::kRecord: return "record";
    case AreaOutcome::kFound: return "found";
    case AreaOutcome::kUnlisted: return "unlisted";
    case AreaOutcome::kNoRecord: return "no record";
    case AreaOutcome::kBadOffset: return "bad offset";
    case AreaOutcome::kNotReached: return "not reached";
  }
  return "?";
}

// A step as the tests compare it: "2 TAG found: stored -> new".
std::string Describe(const AreaStep& step) {
  std::string text = std::to_string(step.number) + " " + step.entry->tag.str() + " " +
                     OutcomeName(step.outcome);
  if (step.outcome == AreaOutcome::kRecord ||
      step.outcome == AreaOutcome::kUnlisted) {
    text += ": " + std::string(step.stored);
  } else if (step.outcome == AreaOutcome::kFound) {
    text += ": " + std::string(step.stored) + " -> " + std::string(step.description) +
            (step.same ? " (same)" : "");
  }
  return text;
}

class AreaWalkTest : public ::testing::Test {
 protected:
  struct Walked {
    WalkResult result;
    std::vector<std::string> steps;
  };

  enum class Records { kFile, kKept, kNoList };

  // Loads `suite`'s index, matches it against `entries` and walks it over
  // the records: written to the file, kept in memory, or (without a list)
  // only read.
  Walked Walk(const test::Suite& suite, const std::vector<std::string>& entries,
              Records mode = Records::kFile, bool visitUnlisted = true) {
    platform_.files["KXX"] = suite.index;
    platform_.files["KX"] = suite.records;
    platform_.watched = "KX";
    const Result<AreaIndexTable> loaded =
        LoadAreaIndex(*platform_.OpenReadOnly("KXX"));
    EXPECT_TRUE(loaded.ok());
    const AreaIndexTable table = loaded.ok() ? *loaded : AreaIndexTable{};
    const TextList list = FillList(entries);
    const std::vector<AreaMatch> matches = MatchAreas(table.entries, list);
    auto file = platform_.OpenReadWrite("KX");
    RecordFile recordFile(*file);
    DryRunRecords kept(*file);
    AreaRecords& records =
        mode == Records::kFile ? static_cast<AreaRecords&>(recordFile) : kept;
    Walked walked;
    walked.result = WalkAreas(
        table.entries,
        WalkPlan{mode == Records::kNoList ? nullptr : &matches, false, nullptr, -1,
                 visitUnlisted},
        records,
        [&](const AreaStep& step) { walked.steps.push_back(Describe(step)); });
    return walked;
  }

  MemoryPlatform platform_;
};

using Steps = std::vector<std::string>;

TEST_F(AreaWalkTest, RewritesEveryAreaFoundWithOneReadAndOneWriteEach) {
  const std::string old30 = "an old description of thirty c";
  const test::Suite suite = BuildSuite({
      {"TOOLS", old30, kRecord * 2},
      {"games", "Games", 0},
      {"NOTLISTED", "Stays", kRecord},
      {"SAME", "Same text", kRecord * 3},
  });
  const Walked walked =
      Walk(suite, {"GAMES First games", "games Second games",
                   "tools New  tools", "SAME Same text"});
  EXPECT_EQ(walked.result.end, WalkEnd::kDone);
  EXPECT_EQ(walked.result.found, 3);
  EXPECT_EQ(walked.steps,
            (Steps{"1 TOOLS found: " + old30 + " -> New  tools",
                   "2 games found: Games -> First games",
                   "3 NOTLISTED unlisted: Stays",
                   "4 SAME found: Same text -> Same text (same)"}));

  std::string expected = WithDescription(suite.records, kRecord * 2, "New  tools");
  expected = WithDescription(expected, 0, "First games");
  EXPECT_TRUE(SameBytes(platform_.files["KX"], expected));
  // The shorter description leaves the old characters behind it.
  EXPECT_EQ(platform_.files["KX"].substr(kRecord * 2 + 24, 31),
            "\x0A" "New  tools" + old30.substr(10));
  // Each record is read when its entry is reached, and written back before
  // the next one is read, even when its description does not change.
  EXPECT_EQ(platform_.operations,
            (Steps{"read 724 at 1448", "write 724 at 1448",  //
                   "read 724 at 0", "write 724 at 0",        //
                   "read 724 at 724",                        //
                   "read 724 at 2172", "write 724 at 2172"}));
}

// A walk that need not hear of the unlisted areas still reads their
// records where it did, and hears of every other step.
TEST_F(AreaWalkTest, AWalkNotVisitingTheUnlistedReadsAndWritesAsBefore) {
  test::Suite suite = BuildSuite({
      {"TOOLS", "Old tools", kRecord},
      {"NOTLISTED", "Stays", 0},
      {"SHORT", "Cut off", kRecord * 3},
      {"GAMES", "Old games", kRecord * 2},
  });
  suite.records.resize(kRecord * 3 + 100);
  const std::vector<std::string> list = {"tools New tools", "games New games",
                                         "short New short"};
  const Walked all = Walk(suite, list);
  const std::string allRecords = platform_.files["KX"];
  const Steps allOperations = platform_.operations;
  platform_ = MemoryPlatform();
  const Walked quiet = Walk(suite, list, Records::kFile, false);
  EXPECT_EQ(quiet.steps, (Steps{"1 TOOLS found: Old tools -> New tools",
                                "3 SHORT no record",
                                "4 GAMES found: Old games -> New games"}));
  EXPECT_EQ(all.steps.size(), 4u);
  EXPECT_EQ(all.steps[1], "2 NOTLISTED unlisted: Stays");
  EXPECT_EQ(quiet.result.found, all.result.found);
  EXPECT_TRUE(SameBytes(platform_.files["KX"], allRecords));
  EXPECT_EQ(platform_.operations, allOperations);
}

TEST_F(AreaWalkTest, StoresWhatTheListGivesAsACountedString) {
  const std::string long53 = std::string(50, 'L') + "xyz";
  const struct {
    test::Area area;
    std::string entry;
    std::string stored;
  } cases[] = {
      {{"AB", "x"}, "AB " + long53, std::string(50, 'L')},     // cut to 50
      {{"WHATEVER", "old", {}, 21}, "junk Junk  area", "Junk  area"},  // JunK
      {{"TAG", "something"}, "TAG", ""},                        // length 0
  };
  for (const auto& c : cases) {
    const test::Suite suite = BuildSuite({c.area});
    const Walked walked = Walk(suite, {c.entry});
    EXPECT_EQ(walked.result.found, 1) << c.entry;
    EXPECT_TRUE(SameBytes(platform_.files["KX"],
                          WithDescription(suite.records, 0, c.stored)))
        << c.entry;
  }
}

TEST_F(AreaWalkTest, RecordCutShortIsNeverWritten) {
  test::Suite suite = BuildSuite({{"ONE", "one"}, {"TWO", "two"}});
  suite.records.resize(kRecord + 723);
  const Walked walked = Walk(suite, {"ONE New one", "TWO New two"});
  EXPECT_EQ(walked.result.end, WalkEnd::kDone);
  EXPECT_EQ(walked.result.found, 1);
  EXPECT_EQ(walked.steps,
            (Steps{"1 ONE found: one -> New one", "2 TWO no record"}));
  EXPECT_TRUE(SameBytes(platform_.files["KX"],
                        WithDescription(suite.records, 0, "New one")));
}

// A run stops at the first negative offset, after the rewrites before it;
// the entries after it are not reached, and nothing more is read.
TEST_F(AreaWalkTest, NegativeOffsetStopsTheWalkAfterEarlierRewrites) {
  const test::Suite suite =
      BuildSuite({{"ONE", "one", 0}, {"BAD", "x", -kRecord}, {"TWO", "two", kRecord}});
  const Walked walked =
      Walk(suite, {"ONE New one", "BAD New bad", "TWO New two"});
  EXPECT_EQ(walked.result.end, WalkEnd::kBadOffset);
  EXPECT_EQ(walked.result.found, 1);
  EXPECT_EQ(walked.steps, (Steps{"1 ONE found: one -> New one",
                                 "2 BAD bad offset", "3 TWO not reached"}));
  EXPECT_EQ(platform_.operations,
            (Steps{"read 724 at 0", "write 724 at 0"}));
  EXPECT_TRUE(SameBytes(platform_.files["KX"],
                        WithDescription(suite.records, 0, "New one")));
}

// Without a list the walk is a listing: every record is read, a bad offset
// stops nothing, and nothing is written.
TEST_F(AreaWalkTest, WithoutAListEveryRecordIsReadAndNoneWritten) {
  const test::Suite suite =
      BuildSuite({{"BAD", "x", -kRecord}, {"ONE", "one", 0}, {"TWO", "two", kRecord}});
  const Walked walked = Walk(suite, {"ONE New one"}, Records::kNoList);
  EXPECT_EQ(walked.result.end, WalkEnd::kDone);
  EXPECT_EQ(walked.steps, (Steps{"1 BAD bad offset", "2 ONE record: one",
                                 "3 TWO record: two"}));
  EXPECT_EQ(platform_.operations,
            (Steps{"read 724 at 0", "read 724 at 724"}));
}

// Kept in memory, the records a walk rewrites are what later entries find:
// one naming the same record sees the earlier rewrite, one naming an
// overlapping record sees its bytes. The file is never written, and the
// steps are those of the walk that writes the file.
TEST_F(AreaWalkTest, KeptRecordsShowLaterEntriesWhatTheRunLeft) {
  const test::Suite suite = BuildSuite({
      {"ALPHA", "Old text", 0},
      {"BETA", "Old text", 0},
      {"GAMMA", "Gamma", 10},  // its length byte is ALPHA's 10th character
      {"DELTA", "Delta", kRecord},   // its first bytes are GAMMA's last
  }, kRecord * 3);
  const std::vector<std::string> list = {"ALPHA Alpha text", "BETA Old text",
                                         "GAMMA Gamma text", "DELTA New delta"};
  const Walked kept = Walk(suite, list, Records::kKept);
  EXPECT_EQ(platform_.files["KX"], suite.records);
  for (const std::string& op : platform_.operations) {
    EXPECT_EQ(op.rfind("write", 0), std::string::npos) << op;
  }
  EXPECT_EQ(kept.steps[0], "1 ALPHA found: Old text -> Alpha text");
  EXPECT_EQ(kept.steps[1], "2 BETA found: Alpha text -> Old text");

  MemoryPlatform fresh;
  platform_ = fresh;
  const Walked written = Walk(suite, list, Records::kFile);
  EXPECT_EQ(kept.steps, written.steps);
  EXPECT_EQ(kept.result.found, written.result.found);
}

}  // namespace
}  // namespace kx
