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
  auto opened = SystemPlatform().OpenForUpdate(dir.File("file"));
  ASSERT_TRUE(opened.ok()) << opened.status().text();
  UpdatableFile& file = **opened;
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
    const Result<std::size_t> got = file.ReadAt(r.offset, buffer, sizeof buffer);
    EXPECT_EQ(!got.ok(), r.failed) << r.offset;
    if (got.ok()) {
      EXPECT_EQ(std::string(buffer, *got), r.bytes) << r.offset;
    }
  }
  EXPECT_FALSE(file.WriteAt(-1, "ab", 2).ok());
  EXPECT_TRUE(file.WriteAt(2, "ab", 2).ok());
  EXPECT_TRUE(file.Close().ok());
  EXPECT_EQ(dir.Read("file"), "01ab456789");
}

// A read error is reported as such, never as the end of the file, with the
// system's reason, by a file read at offsets and by a stream alike.
TEST(SystemPlatform, TellsAReadErrorFromTheEnd) {
  const std::string name = test::UnreadableFile();
  if (name.empty()) GTEST_SKIP() << "no file here that cannot be read";
  char buffer[16];
  auto file = SystemPlatform().Open(name);
  ASSERT_TRUE(file.ok()) << file.status().text();
  auto stream = SystemPlatform().OpenStream(name);
  ASSERT_TRUE(stream.ok()) << stream.status().text();
  for (const Result<std::size_t>& got :
       {(*file)->ReadAt(0, buffer, sizeof buffer),
        (*stream)->Read(buffer, sizeof buffer)}) {
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.status().code(), StatusCode::kIo);
    EXPECT_FALSE(got.status().text().empty());
  }
}

// A directory is neither an area file nor a list.
TEST(SystemPlatform, RefusesADirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("directory"));
  for (const bool update : {true, false}) {
    auto opened =
        test::OpenAreaFile(SystemPlatform(), dir.File("directory"), update);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.status().text(), "Is a directory");
    // The failure names the file as the system has it.
    EXPECT_EQ(opened.status().name(),
              SystemPlatform().SystemName(dir.File("directory")));
  }
  auto stream = SystemPlatform().OpenStream(dir.File("directory"));
  ASSERT_FALSE(stream.ok());
  EXPECT_EQ(stream.status().text(), "Is a directory");
}

}  // namespace
}  // namespace kx
