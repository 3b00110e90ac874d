#include "run/run_load.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "memory_platform.h"

namespace kx {
namespace {

using test::BuildSuite;
using test::MemoryPlatform;

// A report that keeps what the reading of the list noted, each as a line.
class KeptReport : public LoadReport {
 public:
  void InvalidLine(long number, const char* text) override {
    said.push_back("invalid " + std::to_string(number) + ": " + text);
  }
  void InvalidText(long number, const std::string& charset) override {
    said.push_back("text " + std::to_string(number) + " " + charset);
  }
  void ListLooks(ListLooksLike look) override {
    said.push_back("looks " + std::to_string(static_cast<int>(look)));
  }
  std::vector<std::string> said;
};

class RunLoad : public ::testing::Test {
 protected:
  RunLoad() {
    test::Place(BuildSuite({{"TOOLS", "old tools"}, {"GAMES", "old games"}}),
                platform_.files, "S\\");
    platform_.files["FILEBONE.NA"] =
        "AREA TOOLS 1 X Disk and file tools\nAREA\nAREA NEW 1 X Not in the suite\n";
    plan_.directory = "S\\";
    plan_.list = "FILEBONE.NA";
  }
  MemoryPlatform platform_;
  KeptReport report_;
  LoadPlan plan_;
};

// The three files opened in order, the index loaded, the list read and
// matched: each entry's line, and what the list held that is no line.
TEST_F(RunLoad, LoadsAWholeRunInSteps) {
  Loaded<OpenedRun> opened = OpenRun(platform_, plan_);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(platform_.opened, (std::vector<std::string>{
                                  "S\\AREAFILE.KXX", "S\\AREAFILE.KX", "FILEBONE.NA"}));
  // Opened to be read only, under the names the system has.
  EXPECT_EQ(opened->files.updatable, nullptr);
  EXPECT_NE(opened->files.readable, nullptr);
  EXPECT_EQ(opened->files.recordsName, "/host/S\\AREAFILE.KX");
  std::string whole;
  Loaded<AreaIndexTable> index = LoadIndex(opened->files, plan_, &whole);
  ASSERT_TRUE(index.ok());
  ASSERT_EQ(index->entries.size(), 2u);
  EXPECT_EQ(whole, platform_.files["S\\AREAFILE.KXX"]);
  Loaded<ListRead> list = ReadList(platform_, report_, *opened->list,
                                   opened->shownListName, *index, plan_);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->matches.size(), 2u);
  EXPECT_EQ(list->matches[0].description(), "Disk and file tools");
  EXPECT_FALSE(list->matches[1].listed());
  EXPECT_EQ(report_.said, std::vector<std::string>{"invalid 2: AREA"});
}

// The first file that does not open ends the load, and the failure says
// which file and why; with KESTRIX naming no folder, a name looked for in
// the current directory says that directory. A list that cannot be read to
// its end ends the load after the index, and no match is made.
TEST_F(RunLoad, TheFirstFailureEndsTheLoad) {
  platform_.files.erase("S\\AREAFILE.KX");
  Loaded<OpenedRun> opened = OpenRun(platform_, plan_);
  ASSERT_FALSE(opened.ok());
  const LoadFailure& failure = opened.failure();
  EXPECT_EQ(failure.step, LoadStep::kOpen);
  EXPECT_EQ(failure.file, RunFile::kRecords);
  EXPECT_EQ(failure.shown, "S\\");
  EXPECT_EQ(failure.status.name(), "/host/S\\AREAFILE.KX");
  EXPECT_TRUE(failure.status.IsNotFound());
  EXPECT_EQ(failure.searchedFolder, "");  // KESTRIX names its folder
  EXPECT_EQ(platform_.opened.size(), 2u);  // the list was never asked for

  MemoryPlatform unnamed;
  LoadPlan here = plan_;
  here.directory = "";
  Loaded<OpenedRun> none = OpenRun(unnamed, here);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.failure().file, RunFile::kIndex);
  EXPECT_EQ(none.failure().searchedFolder, "/work");
  EXPECT_TRUE(none.failure().suiteUnnamed);

  MemoryPlatform failing;
  test::Place(BuildSuite({{"TOOLS", "old tools"}}), failing.files, "S\\");
  failing.files["FILEBONE.NA"] = platform_.files["FILEBONE.NA"];
  failing.watched = "FILEBONE.NA";
  failing.failAt = 1;
  KeptReport report;
  Loaded<OpenedRun> run = OpenRun(failing, plan_);
  ASSERT_TRUE(run.ok());
  Loaded<AreaIndexTable> index = LoadIndex(run->files, plan_, nullptr);
  ASSERT_TRUE(index.ok());
  Loaded<ListRead> list =
      ReadList(failing, report, *run->list, run->shownListName, *index, plan_);
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.failure().step, LoadStep::kListRead);
  EXPECT_EQ(list.failure().shown, "FILEBONE.NA");
  EXPECT_EQ(list.failure().status.text(), "Input/output error");
  EXPECT_TRUE(report.said.empty());
}

}  // namespace
}  // namespace kx
