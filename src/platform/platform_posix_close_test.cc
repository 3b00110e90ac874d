// The result of closing a file, seen through a link-time wrap of close():
// this test program is linked with --wrap=close, so that a close can be made
// to fail as a full disk on a network file system would fail it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "fixture.h"
#include "platform/platform.h"

namespace {

int nextCloseError = 0;  // the errno the next close() reports, 0 for none

}  // namespace

extern "C" int __real_close(int fd);

extern "C" int __wrap_close(int fd) {
  const int result = __real_close(fd);
  if (nextCloseError != 0) {
    errno = nextCloseError;
    nextCloseError = 0;
    return -1;
  }
  return result;
}

namespace kx {
namespace {

TEST(SystemPlatform, ReportsAFailedClose) {
  test::TempDir dir;
  dir.Write("file", "0123456789");
  const struct {
    int error;
    bool closed;
  } cases[] = {
      {0, true},
      {EIO, false},
      {ENOSPC, false},
      // Linux has released the descriptor and lost nothing.
      {EINTR, true},
  };
  for (const auto& c : cases) {
    auto file = SystemPlatform().OpenForUpdate(dir.File("file"));
    auto stream = SystemPlatform().OpenStream(dir.File("file"));
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(stream.ok());
    for (OpenedFile* opened : {static_cast<OpenedFile*>(file->get()),
                               static_cast<OpenedFile*>(stream->get())}) {
      nextCloseError = c.error;
      const Status closed = opened->Close();
      EXPECT_EQ(closed.ok(), c.closed) << c.error;
      EXPECT_EQ(closed.text().empty(), c.closed) << c.error;
      EXPECT_EQ(nextCloseError, 0) << "close() was not called";
    }
  }
}

}  // namespace
}  // namespace kx
