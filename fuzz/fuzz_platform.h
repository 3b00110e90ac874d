/*
 * Lets a harness run the program on real files while everything else it would ask of the system is
 * recorded or answered with a constant. Opening by name goes through to SystemPlatform(), and
 * console and terminal bytes are appended to public strings that the harness compares after the
 * run. The clock, the terminal state and the current directory are fixed, so they cannot make two
 * runs on the same input differ. Creating, renaming and removing files is refused, but an existing
 * file can still be updated in place.
 */
#ifndef KX_FUZZ_FUZZ_PLATFORM_H_
#define KX_FUZZ_FUZZ_PLATFORM_H_

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

// Platforms for the fuzz harnesses: the console is kept in memory, and files
// are either one byte string or the real files of a directory.
namespace kx::fuzz {

// The system's files, found in the suite directory given, with the console
// and the terminal recorded.
class CapturingPlatform : public Platform {
 public:
  explicit CapturingPlatform(std::string suite) : suite_(std::move(suite)) {}
  std::string Environment(std::string_view name) override {
    // Variables other than KESTRIX read as empty, so the fuzzer's own environment does not steer a
    // run.
    return name == "KESTRIX" ? suite_ : "";
  }
  Result<std::unique_ptr<RandomAccessFile>> Open(
      const std::string& name) override {
    return SystemPlatform().Open(name);
  }
  Result<std::unique_ptr<UpdatableFile>> OpenForUpdate(
      const std::string& name) override {
    // Updates reach the real file, so the suite directory must be one whose files a run may
    // change.
    return SystemPlatform().OpenForUpdate(name);
  }
  bool IsTerminal(Stream) override { return false; }
  std::size_t TerminalWidth() override { return 0; }
  Result<std::unique_ptr<ByteStream>> OpenStream(
      const std::string& name) override {
    return SystemPlatform().OpenStream(name);
  }
  Result<std::unique_ptr<ByteStream>> OpenStandardInput() override {
    return Refused();
  }
  std::unique_ptr<TextEncoder> OpenEncoder(const std::string&) override {
    // A null encoder means that no character set is available; ExportWriter, for one, then writes
    // code page 437.
    return nullptr;
  }
  std::unique_ptr<TextDecoder> OpenDecoder(const std::string&) override {
    return nullptr;
  }
  Result<std::unique_ptr<ReplacementFile>> CreateReplacement(
      const std::string&) override {
    return Refused();
  }
  std::optional<FileIdentity> IdentityOf(const std::string&) override {
    return std::nullopt;
  }
  // Time stands still, even across Sleep: a loop that waits for this clock to advance would not
  // end.
  std::int64_t Milliseconds() override { return 0; }
  void Sleep(std::int64_t) override {}
  // The three times name one moment, 03:00 at +01:00 being 02:00 UTC; change them together.
  std::string LocalTime() override { return "2026-12-24 03:00:00"; }
  std::string UtcStamp() override { return "20261224-020000Z"; }
  std::string LocalTimestamp() override { return "2026-12-24T03:00:00+01:00"; }
  Result<std::unique_ptr<AppendFile>> OpenAppend(const std::string&) override {
    return Refused();
  }
  // No folder exists, and none can be made: a run's backups fail.
  FileKind KindOf(const std::string&, bool) override { return FileKind::kNone; }
  Status CanMakeFilesIn(const std::string&) override { return Refused(); }
  Status MakeFolder(const std::string&) override { return Refused(); }
  Status RenameFolder(const std::string&, const std::string&) override {
    return Refused();
  }
  Result<std::vector<std::string>> FolderNames(const std::string&) override {
    return Refused();
  }
  Status Remove(const std::string&) override { return Refused(); }
  Status SyncFolder(const std::string&) override { return {}; }
  // No interrupt ever comes.
  void NoteInterrupts() override {}
  const char* Interruption() override { return nullptr; }
  void EndByInterruption() override {}
  Status CloseStandardOutput() override { return {}; }
  std::string CurrentDirectory() override { return ""; }
  Status Write(Stream stream, std::string_view bytes, TextKind) override {
    (stream == Stream::kOut ? out : err).append(bytes);
    return {};
  }
  bool WriteTerminal(std::string_view bytes) override {
    terminal.append(bytes);
    return true;
  }
  bool TerminalIsStandardOutput() override { return false; }

  // These only grow, so a harness makes a new platform for each input.
  std::string out, err, terminal;

 private:
  // The Status converts to whichever Result a caller returns, so one refusal serves both kinds of
  // method.
  static Status Refused() { return Status::IoError("Read-only file system"); }

  std::string suite_;
};

}  // namespace kx::fuzz

#endif  // KX_FUZZ_FUZZ_PLATFORM_H_
