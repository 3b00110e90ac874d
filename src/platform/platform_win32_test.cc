#include "platform/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace kx {
namespace {

using test::TempDir;

TEST(SystemPlatform, ReadsAtOffsetsAndTellsTheEndFromAnError) {
  TempDir dir;
  dir.Write("file", "0123456789");
  Platform& platform = SystemPlatform();
  const OpenResult opened = platform.Open(dir.File("file"), OpenMode::kReadWrite);
  ASSERT_NE(opened.file, nullptr) << opened.reason;
  BinaryFile& file = *opened.file;
  char buffer[8];
  EXPECT_TRUE(file.Seek(8));
  ReadResult got = file.Read(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got.size), "89");
  EXPECT_FALSE(got.failed);
  EXPECT_TRUE(file.Seek(20));  // past the end: nothing, and no error
  got = file.Read(buffer, sizeof buffer);
  EXPECT_EQ(got.size, 0u);
  EXPECT_FALSE(got.failed);
  EXPECT_FALSE(file.Seek(-1));
  EXPECT_TRUE(file.Seek(2));
  EXPECT_TRUE(file.Write("ab", 2));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(dir.Read("file"), "01ab456789");
}

// A read error that the layer reports as such, never as the end of the
// file. Wine shows the Linux file system as drive Z:, where /proc/self/mem
// is a file that cannot be read at its start; on Windows itself there is no
// such file, and the test says so.
TEST(SystemPlatform, ReportsAReadError) {
  const std::string name = "Z:\\proc\\self\\mem";
  if (::GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no unreadable file to read here (" << name << ")";
  }
  for (const OpenMode mode : {OpenMode::kReadOnly, OpenMode::kStream}) {
    const OpenResult opened = SystemPlatform().Open(name, mode);
    ASSERT_NE(opened.file, nullptr) << opened.reason;
    char buffer[16];
    const ReadResult got = opened.file->Read(buffer, sizeof buffer);
    EXPECT_TRUE(got.failed);
    EXPECT_EQ(got.size, 0u);
  }
}

TEST(SystemPlatform, RefusesDirectoriesAndDevicesAsAreaFiles) {
  TempDir dir;
  ASSERT_TRUE(::CreateDirectoryA(dir.File("directory").c_str(), nullptr));
  Platform& platform = SystemPlatform();
  for (const OpenMode mode :
       {OpenMode::kReadWrite, OpenMode::kReadOnly, OpenMode::kStream}) {
    const OpenResult directory = platform.Open(dir.File("directory"), mode);
    EXPECT_EQ(directory.file, nullptr);
    EXPECT_EQ(directory.reason, "Is a directory");
  }
  for (const OpenMode mode : {OpenMode::kReadWrite, OpenMode::kReadOnly}) {
    const OpenResult device = platform.Open("NUL", mode);
    EXPECT_EQ(device.file, nullptr);
    EXPECT_FALSE(device.reason.empty());
  }
  const OpenResult missing = platform.Open(dir.File("missing"), OpenMode::kReadOnly);
  EXPECT_EQ(missing.file, nullptr);
  EXPECT_FALSE(missing.reason.empty());
  EXPECT_EQ(dir.Read("missing"), "");  // nothing was created
}

// The lock belongs to one open of the file: a second open, as another run
// would make, finds it held until the first is closed, and the lock keeps
// no one from reading the records.
TEST(SystemPlatform, LocksAFileForOneHolder) {
  TempDir dir;
  dir.Write("file", "records");
  Platform& platform = SystemPlatform();
  OpenResult first = platform.Open(dir.File("file"), OpenMode::kReadWrite);
  OpenResult second = platform.Open(dir.File("file"), OpenMode::kReadOnly);
  ASSERT_NE(first.file, nullptr);
  ASSERT_NE(second.file, nullptr);
  EXPECT_EQ(first.file->Lock(false), LockResult::kLocked);
  EXPECT_EQ(second.file->Lock(false), LockResult::kHeld);
  char buffer[7];
  EXPECT_EQ(second.file->Read(buffer, sizeof buffer).size, 7u);
  EXPECT_TRUE(first.file->Close());
  EXPECT_EQ(second.file->Lock(false), LockResult::kLocked);
}

TEST(SystemPlatform, EnvironmentNamesIgnoreCase) {
  ASSERT_TRUE(::SetEnvironmentVariableA("kx_Test_Variable", "value"));
  Platform& platform = SystemPlatform();
  EXPECT_EQ(platform.Environment("KX_TEST_VARIABLE"), "value");
  EXPECT_EQ(platform.Environment("kx_test_variable"), "value");
  EXPECT_EQ(platform.Environment("KX_TEST_VARIABL"), "");
  (void)::SetEnvironmentVariableA("kx_Test_Variable", nullptr);
}

TEST(HostFileName, UsesNamesAsGiven) {
  EXPECT_EQ(HostFileName("C:\\SUITE\\AREAFILE.KX"), "C:\\SUITE\\AREAFILE.KX");
  EXPECT_EQ(HostFileName("suite/areafile.kx"), "suite/areafile.kx");
}

}  // namespace
}  // namespace kx
