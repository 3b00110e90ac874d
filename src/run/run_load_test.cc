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

// A report that keeps what loading said, each as a line.
class KeptReport : public LoadReport {
 public:
  void CannotOpen(const OpenFailure& failure) override {
    said.push_back("cannot open " + failure.shown + ": " + failure.reason);
  }
  void IndexUnreadable(const std::string&, const std::string& name,
                       const std::string& reason) override {
    said.push_back("index " + name + ": " + reason);
  }
  void InvalidLine(long number, const char* text) override {
    said.push_back("invalid " + std::to_string(number) + ": " + text);
  }
  void InvalidText(long number, const std::string& charset) override {
    said.push_back("text " + std::to_string(number) + " " + charset);
  }
  void ListUnreadable(const std::string& shown, const std::string& reason) override {
    said.push_back("list " + shown + ": " + reason);
  }
  void ListLooks(ListLook look) override {
    said.push_back("looks " + std::to_string(static_cast<int>(look)));
  }
  void BackupUnreadable(const std::string&, const std::string& name,
                        const std::string& reason) override {
    said.push_back("backup " + name + ": " + reason);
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
  Made<OpenedRun> opened = OpenRun(platform_, report_, plan_);
  ASSERT_TRUE(opened);
  EXPECT_EQ(platform_.opened, (std::vector<std::string>{
                                  "S\\AREAFILE.KXX", "S\\AREAFILE.KX", "FILEBONE.NA"}));
  EXPECT_EQ(opened->files.updatable, nullptr);  // opened to be read only
  std::string whole;
  Made<AreaIndexTable> index = LoadIndex(report_, *opened, plan_, &whole);
  ASSERT_TRUE(index);
  ASSERT_EQ(index->entries.size(), 2u);
  EXPECT_EQ(whole, platform_.files["S\\AREAFILE.KXX"]);
  Made<ListRead> list = ReadList(platform_, report_, *opened, *index, plan_);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->matches.size(), 2u);
  EXPECT_EQ(list->matches[0].description, "Disk and file tools");
  EXPECT_FALSE(list->matches[1].listed);
  EXPECT_EQ(report_.said, std::vector<std::string>{"invalid 2: AREA"});
}

// The first file that does not open ends the load, said once; a list that
// cannot be read to its end is unreadable, and no match is made.
TEST_F(RunLoad, TheFirstFailureEndsTheLoad) {
  platform_.files.erase("S\\AREAFILE.KX");
  Made<OpenedRun> opened = OpenRun(platform_, report_, plan_);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.Ended(), LoadFailure::kCannotOpen);
  ASSERT_EQ(report_.said.size(), 1u);
  EXPECT_EQ(report_.said[0].rfind("cannot open", 0), 0u);
  EXPECT_EQ(platform_.opened.size(), 2u);  // the list was never asked for

  MemoryPlatform failing;
  test::Place(BuildSuite({{"TOOLS", "old tools"}}), failing.files, "S\\");
  failing.files["FILEBONE.NA"] = platform_.files["FILEBONE.NA"];
  failing.watched = "FILEBONE.NA";
  failing.failAt = 1;
  KeptReport report;
  Made<OpenedRun> run = OpenRun(failing, report, plan_);
  ASSERT_TRUE(run);
  Made<AreaIndexTable> index = LoadIndex(report, *run, plan_, nullptr);
  ASSERT_TRUE(index);
  Made<ListRead> list = ReadList(failing, report, *run, *index, plan_);
  ASSERT_FALSE(list);
  EXPECT_EQ(list.Ended(), LoadFailure::kUnreadable);
  EXPECT_EQ(report.said, std::vector<std::string>{
                             "list FILEBONE.NA: Input/output error"});
}

}  // namespace
}  // namespace kx
