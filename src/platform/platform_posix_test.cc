#include "platform/platform.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "fixture.h"
#include "platform/platform_system_test.h"

namespace kx {

// /proc/self/mem cannot be read at offset 0: a real read error.
std::string test::UnreadableFile() { return "/proc/self/mem"; }

namespace {

using test::TempDir;

// An invalid code unit of a set of two or four bytes a unit is one
// invalid character, and what follows it decodes as written.
TEST(SystemDecoder, SkipsOneCodeUnitOfAnInvalidSequence) {
  const struct {
    const char* charset;
    std::string bytes;
  } cases[] = {
      // "AB", a lone high surrogate, "CD"
      {"UTF-16LE", std::string("A\0B\0\x00\xD8" "C\0D\0", 10)},
      {"UTF-16BE", std::string("\0A\0B\xD8\x00" "\0C\0D", 10)},
      // "AB", a code point past U+10FFFF, "CD"
      {"UTF-32LE", std::string("A\0\0\0B\0\0\0\x00\x00\x11\x00"
                               "C\0\0\0D\0\0\0", 20)},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TextDecoder> decoder = SystemPlatform().OpenDecoder(c.charset);
    ASSERT_NE(decoder, nullptr) << c.charset;
    std::u32string out;
    decoder->Decode(c.bytes.data(), c.bytes.size(), true, out);
    EXPECT_EQ(out, (std::u32string{U'A', U'B', TextDecoder::kInvalid, U'C', U'D'}))
        << c.charset;
  }
}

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
      // Names the system has as typed stay as typed, however written.
      {d + "//Suite/./areafile.kx", d + "//Suite/./areafile.kx"},
      {d + "/Suite/../filebone.na", d + "/Suite/../filebone.na"},
      {d + "/Suite/", d + "/Suite/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostFileName(c.name), c.host) << c.name;
  }
}

// Only a to z fold: "[", "\\", "]", "^" and "{", "|", "}", "~" lie 0x20 apart
// as the letters do, but are different characters.
TEST(HostFileName, FoldsOnlyTheLettersAToZ) {
  TempDir dir;
  dir.Write("a{b}~", "x");
  dir.Write("x|y", "x");
  const std::string d = dir.path();
  EXPECT_EQ(HostFileName(d + "/A{B}~"), d + "/a{b}~");
  EXPECT_EQ(HostFileName(d + "/a[b]^"), d + "/a[b]^");
  EXPECT_EQ(HostFileName(d + "/X|Y"), d + "/x|y");
  EXPECT_EQ(HostFileName(d + "/x\\y"), d + "/x/y");
}

// Regular files only for the area files, with the system's reason for each
// refusal and the name as opened.
TEST(SystemPlatform, OpensOnlyExistingRegularFilesAtPositions) {
  TempDir dir;
  dir.Write("file", "0123456789");
  ASSERT_EQ(::mkdir(dir.File("directory").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("missing", dir.File("dangling").c_str()), 0);
  Platform& platform = SystemPlatform();
  const struct {
    const char* name;
    const char* reason;
  } refused[] = {
      {"directory", "Is a directory"},
      {"fifo", "Not a regular file"},
      {"dangling", "No such file or directory"},
      {"missing", "No such file or directory"},
  };
  for (const auto& c : refused) {
    for (const bool update : {true, false}) {
      auto opened = test::OpenAreaFile(platform, dir.File(c.name), update);
      ASSERT_FALSE(opened.ok()) << c.name;
      EXPECT_EQ(opened.status().name(), dir.File(c.name));
      EXPECT_EQ(opened.status().text(), c.reason) << c.name;
      EXPECT_EQ(opened.status().IsNotFound(),
                std::string(c.reason) == "No such file or directory")
          << c.name;
    }
  }
  EXPECT_EQ(dir.Read("missing"), "");  // nothing was created

  // The name as opened: the one the system has.
  auto opened = platform.OpenForUpdate(dir.File("FILE"));
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(platform.SystemName(dir.File("FILE")), dir.File("file"));
  EXPECT_TRUE((*opened)->Close().ok());

  // A file that grants write permission to no one is refused for writing,
  // also to root (whom the system would let write it); it is read as ever.
  ASSERT_EQ(::chmod(dir.File("file").c_str(), 0444), 0);
  auto readOnly = platform.OpenForUpdate(dir.File("file"));
  ASSERT_FALSE(readOnly.ok());
  EXPECT_EQ(readOnly.status().text(),
            ::geteuid() == 0 ? "Read-only file" : "Permission denied");
  EXPECT_TRUE(platform.Open(dir.File("file")).ok());
  // One write permission bit, the group's, makes it writable for root.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(dir.File("file").c_str(), 0464), 0);
    EXPECT_TRUE(platform.OpenForUpdate(dir.File("file")).ok());
  }
}

TEST(SystemPlatform, ReadsAListFromAFifoOrAPipe) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  Platform& platform = SystemPlatform();

  // A FIFO waits for its writer, as cat does; one that comes and goes
  // without a byte gives an empty list.
  for (const std::string text : {"AB\n", ""}) {
    std::thread writer([&] {
      int fd;
      while ((fd = ::open(dir.File("fifo").c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_EQ(::write(fd, text.data(), text.size()),
                static_cast<ssize_t>(text.size()));
      (void)::close(fd);
    });
    auto fifo = platform.OpenStream(dir.File("fifo"));
    ASSERT_TRUE(fifo.ok()) << fifo.status().text();
    char got[16];
    const Result<std::size_t> read = (*fifo)->Read(got, sizeof got);
    writer.join();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(std::string(got, *read), text);
  }
  char buffer[16];

  // A pipe, through its /dev/fd name.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "AB\n", 3), 3);
  (void)::close(ends[1]);
  auto pipe = platform.OpenStream("/dev/fd/" + std::to_string(ends[0]));
  (void)::close(ends[0]);
  ASSERT_TRUE(pipe.ok()) << pipe.status().text();
  const Result<std::size_t> line = (*pipe)->Read(buffer, sizeof buffer);
  ASSERT_TRUE(line.ok());
  EXPECT_EQ(std::string(buffer, *line), "AB\n");
  EXPECT_EQ((*pipe)->Read(buffer, sizeof buffer).value(), 0u);
}

// A write that the system refuses is reported: under a file-size limit below
// the offset, pwrite fails with EFBIG.
TEST(SystemPlatform, ReportsARefusedWrite) {
  TempDir dir;
  dir.Write("file", std::string(100, 'x'));
  auto opened = SystemPlatform().OpenForUpdate(dir.File("file"));
  ASSERT_TRUE(opened.ok());
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{10, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const Status below = (*opened)->WriteAt(5, "ab", 2);
  const Status above = (*opened)->WriteAt(50, "ab", 2);
  (void)::setrlimit(RLIMIT_FSIZE, &saved);
  (void)std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(below.ok());
  EXPECT_FALSE(above.ok());
  EXPECT_EQ(above.text(), "File too large");
  EXPECT_EQ(dir.Read("file").substr(48, 4), "xxxx");
}

// The lock is the system's: a second open of the same file, as another run
// would hold it, finds it held until the first is closed.
TEST(SystemPlatform, LocksAFileForOneHolder) {
  TempDir dir;
  dir.Write("file", "x");
  Platform& platform = SystemPlatform();
  auto first = platform.OpenForUpdate(dir.File("file"));
  auto second = platform.OpenForUpdate(dir.File("file"));
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE((*first)->Lock(false).ok());
  EXPECT_EQ((*second)->Lock(false).code(), StatusCode::kBusy);
  EXPECT_TRUE((*first)->Close().ok());
  EXPECT_TRUE((*second)->Lock(false).ok());
}

TEST(SystemPlatform, EnvironmentNamesIgnoreCase) {
  ASSERT_EQ(::setenv("kx_Test_Variable", "value", 1), 0);
  Platform& platform = SystemPlatform();
  EXPECT_EQ(platform.Environment("KX_TEST_VARIABLE"), "value");
  EXPECT_EQ(platform.Environment("kx_test_variable"), "value");
  EXPECT_EQ(platform.Environment("KX_TEST_VARIABL"), "");
  // Of two entries that differ in case only, the first counts.
  ASSERT_EQ(::setenv("KX_TEST_VARIABLE", "second", 1), 0);
  EXPECT_EQ(platform.Environment("KX_TEST_VARIABLE"), "value");
  EXPECT_EQ(platform.Environment("Kx_Test_Variable"), "value");
  (void)::unsetenv("kx_Test_Variable");
  EXPECT_EQ(platform.Environment("kx_test_variable"), "second");
  (void)::unsetenv("KX_TEST_VARIABLE");
}

}  // namespace
}  // namespace kx
