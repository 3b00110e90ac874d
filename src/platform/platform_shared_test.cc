#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fixture.h"
#include "platform/platform.h"
#include "platform/platform_system_test.h"

// What every system's file layer must do alike, run against the system the
// tests run on.
namespace kx {
namespace {

using test::TempDir;

// Each read and write names its offset; the end of the file is no error,
// and a negative offset is refused.
TEST(SystemPlatform, ReadsAndWritesAtOffsets) {
  TempDir dir;
  dir.Write("file", "0123456789");
  const UpdateResult opened =
      SystemPlatform().OpenForUpdate(dir.File("file"));
  ASSERT_NE(opened.file, nullptr) << opened.reason;
  UpdatableFile& file = *opened.file;
  const struct {
    std::int64_t offset;
    const char* bytes;
    bool failed;
  } reads[] = {
      {4, "456789", false},  // fewer than asked for at the end
      {8, "89", false},
      {10, "", false},
      {20, "", false},  // past the end
      {-1, "", true},
  };
  for (const auto& r : reads) {
    char buffer[8];
    const ReadResult got = file.ReadAt(r.offset, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, got.size), r.bytes) << r.offset;
    EXPECT_EQ(got.failed, r.failed) << r.offset;
  }
  EXPECT_FALSE(file.WriteAt(-1, "ab", 2));
  EXPECT_TRUE(file.WriteAt(2, "ab", 2));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(dir.Read("file"), "01ab456789");
}

// A read error is reported as such, never as the end of the file, with the
// system's reason, by a file read at offsets and by a stream alike.
TEST(SystemPlatform, TellsAReadErrorFromTheEnd) {
  const std::string name = test::UnreadableFile();
  if (name.empty()) GTEST_SKIP() << "no file here that cannot be read";
  char buffer[16];
  const OpenResult file = SystemPlatform().Open(name);
  ASSERT_NE(file.file, nullptr) << file.reason;
  const StreamResult stream = SystemPlatform().OpenStream(name);
  ASSERT_NE(stream.file, nullptr) << stream.reason;
  for (const ReadResult& got : {file.file->ReadAt(0, buffer, sizeof buffer),
                                 stream.file->Read(buffer, sizeof buffer)}) {
    EXPECT_TRUE(got.failed);
    EXPECT_EQ(got.size, 0u);
    EXPECT_FALSE(got.reason.empty());
  }
}

// A directory is neither an area file nor a list.
TEST(SystemPlatform, RefusesADirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("directory"));
  for (const bool update : {true, false}) {
    const OpenResult opened = test::OpenAreaFile(SystemPlatform(), dir.File("directory"), update);
    EXPECT_EQ(opened.file, nullptr);
    EXPECT_EQ(opened.reason, "Is a directory");
  }
  const StreamResult stream = SystemPlatform().OpenStream(dir.File("directory"));
  EXPECT_EQ(stream.file, nullptr);
  EXPECT_EQ(stream.reason, "Is a directory");
}

}  // namespace
}  // namespace kx
