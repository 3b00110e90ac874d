#include "run/backup_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_platform.h"
#include "suite/suite.h"

namespace kx {
namespace {

using test::MemoryPlatform;

// A folder of backups "bk" holding a backup folder for each name given,
// each with its two files.
MemoryPlatform WithBackups(const std::vector<std::string>& names) {
  MemoryPlatform platform;
  platform.folders.insert("bk");
  for (const std::string& name : names) {
    const std::string folder = InFolder("bk", name);
    platform.folders.insert(folder);
    platform.files[InFolder(folder, kIndexFileName)] = "index";
    platform.files[InFolder(folder, kRecordFileName)] = "records";
  }
  return platform;
}

// What a keep that could read its folder did.
KeptBackups Kept(Result<KeptBackups> kept) {
  EXPECT_TRUE(kept.ok()) << kept.status().text();
  return kept.ok() ? std::move(*kept) : KeptBackups{};
}

std::vector<std::string> In(const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(InFolder("bk", name));
  return paths;
}

// The newest are kept by name, oldest removed first; a folder dated later
// than this run is named and never counted, and the folder this run made
// stays whatever its place.
TEST(KeepNewest, KeepsThisRunsFolderWhenAnOlderOneSortsAfterIt) {
  MemoryPlatform platform =
      WithBackups({"20261201-020000Z", "20261222-020000Z", "20261223-020000Z",
                   "20261224-020000Z", "20301224-020000Z"});
  KeepSpared spared;
  spared.made = InFolder("bk", "20261224-020000Z");
  const KeptBackups kept =
      Kept(KeepNewest(platform, "bk", 2, "20261224-020001Z", spared));
  EXPECT_EQ(kept.removed, In({"20261201-020000Z", "20261222-020000Z"}));
  EXPECT_EQ(kept.datedLater, In({"20301224-020000Z"}));
  EXPECT_EQ(*platform.FolderNames("bk"),
            (std::vector<std::string>{"20261223-020000Z", "20261224-020000Z",
                                      "20301224-020000Z"}));
  EXPECT_EQ(platform.syncedFolders, std::vector<std::string>{"bk"});

  // With --keep 1 and a folder of the same second made after it by
  // another run, both stay: the newest by name, and this run's own.
  MemoryPlatform same = WithBackups({"20261224-020000Z", "20261224-020000Z-02",
                                     "20261224-020000Z-03"});
  spared.made = InFolder("bk", "20261224-020000Z-02");
  const KeptBackups one = Kept(KeepNewest(same, "bk", 1, "20261224-020000Z", spared));
  EXPECT_EQ(one.removed, In({"20261224-020000Z"}));
  EXPECT_TRUE(one.datedLater.empty());
}

// Only folders of the name form that hold just the two regular files are
// removed; anything else is left, and named where it looks like a backup.
TEST(KeepNewest, RemovesOnlyWhatARunMade) {
  MemoryPlatform platform =
      WithBackups({"00-mine", "20200101-000000X", "20200101-000000Z-1",
                   "20200102-000000Z", "20200103-000000Z", "20200104-000000Z",
                   "20200105-000000Z"});
  // A link where AREAFILE.KX should be, and a note beside a backup.
  platform.files.erase(InFolder(InFolder("bk", "20200102-000000Z"), "AREAFILE.KX"));
  platform.links[InFolder(InFolder("bk", "20200102-000000Z"), "AREAFILE.KX")] = "elsewhere";
  platform.files["elsewhere"] = "records of another suite";
  platform.files[InFolder(InFolder("bk", "20200103-000000Z"), "NOTE.TXT")] = "keep this";
  // A link of the name form to a folder elsewhere.
  platform.folders.insert("far");
  platform.links[InFolder("bk", "20191231-000000Z")] = "far";
  const KeptBackups kept = Kept(KeepNewest(platform, "bk", 1, "20261224-020000Z", {}));
  EXPECT_EQ(kept.removed, In({"20200104-000000Z"}));
  EXPECT_EQ(kept.leftAlone, In({"20200102-000000Z", "20200103-000000Z"}));
  EXPECT_TRUE(kept.failed.empty());
  for (const std::string& name : std::vector<std::string>{InFolder(InFolder("bk", "00-mine"), "AREAFILE.KX"),
                           InFolder(InFolder("bk", "20200101-000000X"), "AREAFILE.KX"),
                           InFolder(InFolder("bk", "20200101-000000Z-1"), "AREAFILE.KX"), "elsewhere",
                           InFolder(InFolder("bk", "20200103-000000Z"), "NOTE.TXT")}) {
    EXPECT_EQ(platform.files.count(name), 1u) << name;
  }
  EXPECT_EQ(platform.folders.count("far"), 1u);
  EXPECT_EQ(platform.links.count(InFolder("bk", "20191231-000000Z")), 1u);
}

// The backup restored from stays, by identity: the folder reached by
// another path, or a records file inside it.
TEST(KeepNewest, SparesTheRestoreSourceWhateverItsName) {
  const FileIdentity folder{7, 1};
  const FileIdentity records{7, 2};
  MemoryPlatform platform =
      WithBackups({"20200101-000000Z", "20200102-000000Z", "20200103-000000Z"});
  platform.identityOf[InFolder("bk", "20200101-000000Z")] = folder;
  platform.identityOf[InFolder(InFolder("bk", "20200102-000000Z"), "AREAFILE.KX")] = records;
  KeepSpared spared;
  spared.restored = {folder, records};
  const KeptBackups kept = Kept(KeepNewest(platform, "bk", 1, "20261224-020000Z", spared));
  EXPECT_TRUE(kept.removed.empty());
  // Spared, not left as one that holds more than a backup.
  EXPECT_TRUE(kept.leftAlone.empty());
  EXPECT_EQ(platform.folders.count(InFolder("bk", "20200101-000000Z")), 1u);
  EXPECT_EQ(platform.folders.count(InFolder("bk", "20200102-000000Z")), 1u);
}

// A listing that fails removes nothing and says why; a backup that cannot
// be read is a failure of its own, and a sync that fails is said.
TEST(KeepNewest, FailuresAreSaid) {
  MemoryPlatform platform =
      WithBackups({"20200101-000000Z", "20200102-000000Z", "20200103-000000Z"});
  platform.unlistableFolders["bk"] = "Input/output error";
  const Result<KeptBackups> unread =
      KeepNewest(platform, "bk", 1, "20261224-020000Z", {});
  ASSERT_FALSE(unread.ok());
  EXPECT_EQ(unread.status().text(), "Input/output error");
  EXPECT_EQ(platform.folders.size(), 4u);

  platform.unlistableFolders = {{InFolder("bk", "20200101-000000Z"), "Input/output error"}};
  platform.unsyncableFolders["bk"] = "No space left on device";
  const KeptBackups kept =
      Kept(KeepNewest(platform, "bk", 1, "20261224-020000Z", {}));
  ASSERT_EQ(kept.failed.size(), 1u);
  EXPECT_EQ(kept.failed[0].name(), InFolder("bk", "20200101-000000Z"));
  EXPECT_EQ(kept.failed[0].text(), "Input/output error");
  EXPECT_EQ(kept.removed, In({"20200102-000000Z"}));
  EXPECT_EQ(kept.synced.text(), "No space left on device");
}

// A folder whose names could not be put on the disk, before or after its
// rename, is no backup: the run is told why, and no folder of the name
// form is left.
TEST(MakeBackup, AFolderThatCannotBeSyncedIsNoBackup) {
  for (const std::string& unsynced :
       std::vector<std::string>{InFolder("bk", ".20261224-020000Z.new"), "bk"}) {
    MemoryPlatform platform;
    platform.folders.insert("bk");
    platform.files["S\\AREAFILE.KX"] = std::string(724, 'r');
    platform.unsyncableFolders[unsynced] = "Input/output error";
    const auto records = platform.OpenReadOnly("S\\AREAFILE.KX");
    const Result<MadeBackup> made =
        MakeBackup(platform, "bk", "index", *records);
    ASSERT_FALSE(made.ok()) << unsynced;
    EXPECT_EQ(made.status().text(), "Input/output error") << unsynced;
    EXPECT_TRUE(platform.FolderNames("bk")->empty()) << unsynced;
  }
  // Whole, the folder is synced, then renamed, then the folder of backups.
  MemoryPlatform platform;
  platform.folders.insert("bk");
  platform.files["S\\AREAFILE.KX"] = std::string(724, 'r');
  const auto records = platform.OpenReadOnly("S\\AREAFILE.KX");
  const Result<MadeBackup> made = MakeBackup(platform, "bk", "index", *records);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->name, InFolder("bk", "20261224-020000Z"));
  EXPECT_EQ(platform.syncedFolders,
            (std::vector<std::string>{InFolder("bk", ".20261224-020000Z.new"), "bk"}));
}

}  // namespace
}  // namespace kx
