#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fixture.h"

namespace kx {
namespace {

using test::TempDir;

TEST(HostFileName, TakesBackslashesAsSeparatorsAndIgnoresCase) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("Suite").c_str(), 0755), 0);
  dir.Write("Suite/areafile.kx", "x");
  dir.Write("Suite/AREAFILE.KXX", "x");
  dir.Write("Suite/AreaFile.Kxx", "x");  // a second match, later in byte order
  dir.Write("filebone.na", "x");
  const std::string d = dir.path();
  const struct {
    std::string name;
    std::string host;
  } cases[] = {
      {d + "\\Suite\\AREAFILE.KX", d + "/Suite/areafile.kx"},
      {d + "/SUITE/\\AREAFILE.KX", d + "/Suite//areafile.kx"},
      {d + "/suite\\areafile.kxx", d + "/Suite/AREAFILE.KXX"},
      {d + "/Suite/AreaFile.Kxx", d + "/Suite/AreaFile.Kxx"},  // as written
      {d + "/FILEBONE.NA", d + "/filebone.na"},
      {d + "/nothere/AREAFILE.KX", d + "/nothere/AREAFILE.KX"},
      {d + "/./Suite/../FILEBONE.NA", d + "/./Suite/../filebone.na"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostFileName(c.name), c.host) << c.name;
  }
}

TEST(SystemPlatform, OpensOnlyExistingRegularFiles) {
  TempDir dir;
  dir.Write("file", "0123456789");
  ASSERT_EQ(::mkdir(dir.File("directory").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("missing", dir.File("dangling").c_str()), 0);
  Platform& platform = SystemPlatform();
  for (const char* name : {"directory", "fifo", "dangling", "missing"}) {
    EXPECT_EQ(platform.OpenReadWrite(dir.File(name)), nullptr) << name;
    EXPECT_EQ(platform.OpenReadOnly(dir.File(name)), nullptr) << name;
  }
  EXPECT_EQ(dir.Read("missing"), "");  // nothing was created

  auto file = platform.OpenReadWrite(dir.File("FILE"));
  ASSERT_NE(file, nullptr);
  char buffer[8];
  EXPECT_TRUE(file->Seek(4));
  EXPECT_EQ(file->Read(buffer, 8), 6u);
  EXPECT_FALSE(file->Seek(-1));
  EXPECT_TRUE(file->Seek(2));
  EXPECT_TRUE(file->Write("ab", 2));
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(dir.Read("file"), "01ab456789");

  // Without write permission a file is refused for writing (root may
  // write anything, so the check means nothing there).
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(dir.File("file").c_str(), 0444), 0);
    EXPECT_EQ(platform.OpenReadWrite(dir.File("file")), nullptr);
    EXPECT_NE(platform.OpenReadOnly(dir.File("file")), nullptr);
  }
}

TEST(SystemPlatform, EnvironmentNamesIgnoreCase) {
  ASSERT_EQ(::setenv("kx_Test_Variable", "value", 1), 0);
  Platform& platform = SystemPlatform();
  EXPECT_EQ(platform.Environment("KX_TEST_VARIABLE"), "value");
  EXPECT_EQ(platform.Environment("kx_test_variable"), "value");
  EXPECT_EQ(platform.Environment("KX_TEST_VARIABL"), "");
  (void)::unsetenv("kx_Test_Variable");
}

}  // namespace
}  // namespace kx
