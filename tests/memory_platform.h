#ifndef KX_TESTS_MEMORY_PLATFORM_H_
#define KX_TESTS_MEMORY_PLATFORM_H_

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

// A platform held in memory for running the program in-process: files are
// byte strings under the names the program composes, the console streams and
// the terminal are recorded, and every I/O operation on one chosen file can
// be logged and made to fail.
namespace kx::test {

class MemoryPlatform : public Platform {
 public:
  // Environment entries in order, names as written.
  std::vector<std::pair<std::string, std::string>> environment;
  std::map<std::string, std::string> files;
  std::set<std::string> readOnly;  // refused by OpenReadWrite

  std::string standardOutput;
  std::string standardError;
  std::string terminal;  // the dots, and "\r\n" for each line ended
  std::vector<std::string> opened;  // every name asked for, in order

  // The console: which streams are terminals, and whether standard output
  // fails (from the start: nothing of it is recorded).
  bool stdoutIsTerminal = false;
  bool stderrIsTerminal = false;
  bool standardOutputFails = false;

  // The lock of every file: held by another process until waited for
  // (`lockHeld`), or refused by the system (`lockRefused`). Each request is
  // logged as "try NAME" or "wait NAME".
  bool lockHeld = false;
  bool lockRefused = false;
  std::vector<std::string> locks;

  // Operations on the file named `watched`: each is logged ("seek 724",
  // "read 724", "write 724", "close") and numbered from 1. Operation number
  // `failAt` fails, and with `failOnward` every one after it too. A failed
  // read reads nothing and reports an error, a failed write writes nothing,
  // a failed close still closes.
  std::string watched;
  // Any read of more bytes than this from `watched` fails.
  std::size_t largestRead = static_cast<std::size_t>(-1);
  int failAt = 0;
  bool failOnward = false;
  std::vector<std::string> operations;

  [[nodiscard]] std::string Environment(std::string_view name) override;
  [[nodiscard]] OpenResult Open(const std::string& name,
                                OpenMode mode) override;
  [[nodiscard]] bool IsTerminal(Stream stream) override {
    return stream == Stream::kOut ? stdoutIsTerminal : stderrIsTerminal;
  }
  void WriteStandardOutput(std::string_view bytes) override;
  void WriteStandardOutputBytes(std::string_view bytes) override {
    WriteStandardOutput(bytes);
  }
  [[nodiscard]] bool FlushStandardOutput() override {
    return !standardOutputFails;
  }
  void WriteStandardError(std::string_view bytes) override;
  void WriteTerminal(char c) override;
  void EndTerminalLine() override;

  // Shorthands for tests: Open's file alone.
  [[nodiscard]] std::unique_ptr<BinaryFile> OpenReadWrite(
      const std::string& name) {
    return Open(name, OpenMode::kReadWrite).file;
  }
  [[nodiscard]] std::unique_ptr<BinaryFile> OpenReadOnly(
      const std::string& name) {
    return Open(name, OpenMode::kReadOnly).file;
  }

  // True when the operation just logged for `name` is to fail.
  [[nodiscard]] bool Operation(const std::string& name, std::string what);

 private:
  bool dotsSinceLineEnd_ = false;
};

}  // namespace kx::test

#endif  // KX_TESTS_MEMORY_PLATFORM_H_
