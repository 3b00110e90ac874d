#include "platform/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixture.h"
#include "platform/platform_system_test.h"

namespace kx {

// Wine shows the Linux file system as drive Z:, where /proc/self/mem is a
// file that cannot be read at its start; Windows itself has no such file.
std::string test::UnreadableFile() {
  const std::string name = "Z:\\proc\\self\\mem";
  return ::GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES ? ""
                                                                       : name;
}

namespace {

using test::TempDir;

TEST(SystemPlatform, RefusesDevicesAsAreaFiles) {
  TempDir dir;
  Platform& platform = SystemPlatform();
  for (const bool update : {true, false}) {
    const auto device = test::OpenAreaFile(platform, "NUL", update);
    ASSERT_FALSE(device.ok());
    EXPECT_FALSE(device.status().text().empty());
  }
  const auto missing = platform.Open(dir.File("missing"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.status().IsNotFound());
  EXPECT_EQ(missing.status().name(), dir.File("missing"));
  EXPECT_EQ(dir.Read("missing"), "");  // nothing was created
}

// A file with the read-only attribute is refused for writing, whoever may
// write it, and read as ever.
TEST(SystemPlatform, RefusesAReadOnlyFileForWriting) {
  TempDir dir;
  dir.Write("file", "records");
  ASSERT_TRUE(::SetFileAttributesA(dir.File("file").c_str(), FILE_ATTRIBUTE_READONLY));
  const auto refused = SystemPlatform().OpenForUpdate(dir.File("file"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().text(), "Read-only file");
  EXPECT_TRUE(SystemPlatform().Open(dir.File("file")).ok());
  ASSERT_TRUE(::SetFileAttributesA(dir.File("file").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(SystemPlatform().OpenForUpdate(dir.File("file")).ok());
}

// Not a test of its own, so disabled: the second process of the lock test
// below, which starts this program to run just this. With KX_LOCK_HELPER
// naming a file, it holds the file's lock until a file of the same name
// ending in ".release" appears (or ten seconds pass), and says "locked" in a
// file ending in ".locked" once it holds it.
TEST(SystemPlatform, DISABLED_LockHelper) {
  char name[MAX_PATH];
  if (::GetEnvironmentVariableA("KX_LOCK_HELPER", name, sizeof name) == 0) {
    return;
  }
  auto opened = SystemPlatform().OpenForUpdate(name);
  ASSERT_TRUE(opened.ok());
  ASSERT_TRUE((*opened)->Lock(false).ok());
  std::ofstream(std::string(name) + ".locked") << "locked";
  for (int i = 0; i < 1000; ++i) {
    if (::GetFileAttributesA((std::string(name) + ".release").c_str()) !=
        INVALID_FILE_ATTRIBUTES) {
      break;
    }
    ::Sleep(10);
  }
}

bool Exists(const std::string& name) {
  return ::GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Another process holds the lock: this one finds it held, and then free
// once that process has ended; the lock keeps no one from reading.
TEST(SystemPlatform, LocksAFileForOneHolder) {
  TempDir dir;
  dir.Write("file", "records");
  const std::string file = dir.File("file");
  char self[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameA(nullptr, self, sizeof self), 0u);
  ASSERT_TRUE(::SetEnvironmentVariableA("KX_LOCK_HELPER", file.c_str()));
  std::string command = std::string("\"") + self +
                        "\" --gtest_also_run_disabled_tests "
                        "--gtest_filter=SystemPlatform.DISABLED_LockHelper";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started =
      ::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &process) != 0;
  (void)::SetEnvironmentVariableA("KX_LOCK_HELPER", nullptr);
  ASSERT_TRUE(started);
  for (int i = 0; i < 1000 && !Exists(file + ".locked"); ++i) ::Sleep(10);
  ASSERT_TRUE(Exists(file + ".locked")) << "the second process never locked";

  auto opened = SystemPlatform().OpenForUpdate(file);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ((*opened)->Lock(false).code(), StatusCode::kBusy);
  char buffer[7];
  const Result<std::size_t> read = (*opened)->ReadAt(0, buffer, sizeof buffer);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, 7u);
  dir.Write("file.release", "");
  EXPECT_EQ(::WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  (void)::CloseHandle(process.hThread);
  (void)::CloseHandle(process.hProcess);
  EXPECT_TRUE((*opened)->Lock(false).ok());
}

// Run by the test below in a process of its own, in a console of its own.
// With KX_INTERRUPT_HELPER naming a file, it starts a replacement of it,
// writes to it, and gives its console a Ctrl-Break, which is to end the
// process. It never returns to its destructors: exit code 77 when there is
// no console to interrupt, 99 when the interrupt did not end it.
TEST(SystemPlatform, DISABLED_InterruptHelper) {
  char name[MAX_PATH];
  if (::GetEnvironmentVariableA("KX_INTERRUPT_HELPER", name, sizeof name) == 0) {
    return;
  }
  Platform& platform = SystemPlatform();
  auto like = platform.Open(name);
  ASSERT_TRUE(like.ok());
  auto replacement = platform.CreateReplacement(name);
  ASSERT_TRUE(replacement.ok()) << replacement.status().text();
  ASSERT_TRUE((*replacement)->TakeAttributes((*like)->Attributes()).ok());
  ASSERT_TRUE((*replacement)->Write("half a backup", 13).ok());
  if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)) ::ExitProcess(77);
  ::Sleep(20000);
  ::ExitProcess(99);
}

// A replacement that Ctrl-Break interrupts leaves no file beside the one it
// was to replace, and that one as it was.
TEST(SystemPlatform, AnInterruptedReplacementLeavesNoFile) {
  TempDir dir;
  dir.Write("backup.kx", "the old backup");
  const std::string file = dir.File("backup.kx");
  char self[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameA(nullptr, self, sizeof self), 0u);
  ASSERT_TRUE(::SetEnvironmentVariableA("KX_INTERRUPT_HELPER", file.c_str()));
  std::string command = std::string("\"") + self +
                        "\" --gtest_also_run_disabled_tests "
                        "--gtest_filter=SystemPlatform.DISABLED_InterruptHelper";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started =
      ::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE,
                       CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                       &process) != 0;
  (void)::SetEnvironmentVariableA("KX_INTERRUPT_HELPER", nullptr);
  ASSERT_TRUE(started);
  EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  (void)::GetExitCodeProcess(process.hProcess, &code);
  (void)::CloseHandle(process.hThread);
  (void)::CloseHandle(process.hProcess);
  if (code == 77) GTEST_SKIP() << "no console to give a Ctrl-Break here";
  EXPECT_NE(code, 99u) << "the Ctrl-Break did not end the process";
  EXPECT_EQ(dir.Read("backup.kx"), "the old backup");
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA((file + ".new*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << found.cFileName << " was left (exit code " << code << ")";
    (void)::FindClose(search);
  }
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
