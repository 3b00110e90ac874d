#include "run/backup_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "memory_platform.h"
#include "suite/suite.h"

namespace kx {
namespace {

using test::BuildSuite;
using test::kRecord;
using test::MemoryPlatform;

std::vector<AreaIndexEntry> Entries(
    const std::vector<std::pair<std::string, std::int32_t>>& areas) {
  std::vector<AreaIndexEntry> entries;
  for (const auto& [tag, offset] : areas) entries.push_back({tag, false, offset});
  return entries;
}

std::string TextOf(const std::optional<DescriptionField>& field) {
  return field ? std::string(FieldText(*field)) : "(none)";
}

// A records file pairs by the current offsets: a whole record covers, a
// record cut short or a negative offset does not.
TEST(ReadBackupFields, ARecordsFilePairsByOffset) {
  MemoryPlatform platform;
  const test::Suite backup = BuildSuite({{"A", "first"}, {"B", "second"}});
  platform.files["b.kx"] = backup.records.substr(0, kRecord + 100);
  Result<BackupSource> opened = OpenBackup(platform, "b.kx");
  ASSERT_TRUE(opened.ok());
  BackupSource& source = *opened;
  const Result<BackupFields> fields = ReadBackupFields(
      source, Entries({{"B", 0}, {"A", kRecord}, {"C", -1}}));
  ASSERT_TRUE(fields.ok());
  EXPECT_EQ(TextOf((*fields)[0]), "first");
  EXPECT_EQ(TextOf((*fields)[1]), "(none)");
  EXPECT_EQ(TextOf((*fields)[2]), "(none)");
}

// A folder pairs by tag through its own index, case ignored, the n-th
// entry of a tag with the folder's n-th; one past them is not covered.
TEST(ReadBackupFields, AFolderPairsEachEntryOfATagWithItsOwn) {
  MemoryPlatform platform;
  const test::Suite backup = BuildSuite(
      {{"TOOLS", "tools one", kRecord * 2}, {"GAMES", "games", kRecord},
       {"tools", "tools two", 0}});
  const std::string folder = "bk";
  platform.folders.insert(folder);
  platform.files[InFolder(folder, "AREAFILE.KXX")] = backup.index;
  platform.files[InFolder(folder, "AREAFILE.KX")] = backup.records;
  Result<BackupSource> opened = OpenBackup(platform, folder);
  ASSERT_TRUE(opened.ok());
  BackupSource& source = *opened;
  const Result<BackupFields> fields = ReadBackupFields(
      source, Entries({{"Tools", 0}, {"games", 0}, {"TOOLS", 0}, {"TOOLS", 0},
                       {"OTHER", 0}}));
  ASSERT_TRUE(fields.ok());
  EXPECT_EQ(TextOf((*fields)[0]), "tools one");
  EXPECT_EQ(TextOf((*fields)[1]), "games");
  EXPECT_EQ(TextOf((*fields)[2]), "tools two");
  EXPECT_EQ(TextOf((*fields)[3]), "(none)");
  EXPECT_EQ(TextOf((*fields)[4]), "(none)");
}

// A read that fails gives no fields, with the file and the reason.
TEST(ReadBackupFields, AFailedReadGivesNone) {
  MemoryPlatform platform;
  platform.files["b.kx"] = BuildSuite({{"A", "first"}}).records;
  platform.watched = "b.kx";
  platform.failAt = 1;
  Result<BackupSource> opened = OpenBackup(platform, "b.kx");
  ASSERT_TRUE(opened.ok());
  BackupSource& source = *opened;
  const Result<BackupFields> fields = ReadBackupFields(source, Entries({{"A", 0}}));
  ASSERT_FALSE(fields.ok());
  EXPECT_EQ(fields.status().name(), "/host/b.kx");
  EXPECT_EQ(fields.status().text(), "Input/output error");
  // A backup that is not there is the open's failure, naming it.
  const Result<BackupSource> none = OpenBackup(platform, "none.kx");
  ASSERT_FALSE(none.ok());
  EXPECT_TRUE(none.status().IsNotFound());
  EXPECT_EQ(none.status().name(), "/host/none.kx");
}

// A restore gives each covered area its field back, names each one it does
// not cover that a run reaches, and knows when it covers none at all.
TEST(MatchRestore, GivesBackEachCoveredField) {
  DescriptionField field{};
  field[0] = 3;
  field[1] = 'o';
  const std::vector<AreaIndexEntry> entries =
      Entries({{"A", 0}, {"B", kRecord}, {"C", -1}});
  const BackupFields fields = {field, std::nullopt, std::nullopt};
  const RestoreMatch restore = MatchRestore(entries, fields);
  ASSERT_EQ(restore.matches.size(), 3u);
  EXPECT_TRUE(restore.matches[0].listed());
  ASSERT_NE(restore.matches[0].field(), nullptr);
  EXPECT_EQ(*restore.matches[0].field(), field);
  EXPECT_FALSE(restore.matches[1].listed());
  EXPECT_EQ(restore.notCovered, std::vector<std::size_t>{1});  // not C
  EXPECT_FALSE(restore.coversNone);
  const BackupFields none = {std::nullopt, std::nullopt, std::nullopt};
  EXPECT_TRUE(MatchRestore(entries, none).coversNone);
  EXPECT_FALSE(MatchRestore({}, {}).coversNone);  // an empty suite
}

}  // namespace
}  // namespace kx
