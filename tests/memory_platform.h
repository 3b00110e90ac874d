#ifndef KX_TESTS_MEMORY_PLATFORM_H_
#define KX_TESTS_MEMORY_PLATFORM_H_

#include <functional>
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
  std::string currentDirectory = "/work";
  static constexpr char kStandardInput[] = "<standard input>";

  std::string standardOutput;
  std::string standardError;
  std::string terminal;  // the dots, and "\r\n" for each line ended
  std::vector<std::string> opened;  // every name asked for, in order

  // The console: which streams are terminals, and whether standard output
  // fails (from the start: nothing of it is recorded).
  bool stdoutIsTerminal = false;
  bool stderrIsTerminal = false;
  bool standardOutputFails = false;
  // Only the write of standard output with this number (from 1) fails.
  int standardOutputFailsAt = 0;
  int standardOutputWrites = 0;

  // The lock of every file: held by another process until waited for
  // (`lockHeld`), or refused by the system (`lockRefused`). Each request is
  // logged as "try NAME" or "wait NAME".
  bool lockHeld = false;
  bool lockRefused = false;
  // An interrupt (by name) that comes while a run waits for the lock,
  // once interrupts are noted: the wait ends with it.
  std::string interruptWhileWaiting;
  std::vector<std::string> locks;

  // Operations on the file named `watched`: each is logged ("read 724 at
  // 1448", "write 724 at 1448", "read 65536" of a stream, "close") and
  // numbered from 1. Operation number `failAt` fails, and with `failOnward`
  // every one after it too. A failed read reads nothing and reports an
  // error, a failed write writes nothing, a failed close still closes.
  std::string watched;
  int failAt = 0;
  bool failOnward = false;
  // The most bytes each read of a stream delivers, in turn (the first read
  // the first size, and so on, over again); none: as many as asked for.
  std::vector<std::size_t> readSizes;
  std::vector<std::string> operations;

  // Called before each read of any file at an offset, with the file's name
  // and the offset: another program's change to the files, made at a moment
  // of the test's choosing.
  std::function<void(const std::string& name, std::int64_t offset)> beforeRead;

  [[nodiscard]] std::string Environment(std::string_view name) override;
  // Every name as the system has it is "/host/" and the name.
  [[nodiscard]] std::string SystemName(const std::string& name) override {
    return "/host/" + name;
  }
  Result<std::unique_ptr<RandomAccessFile>> Open(
      const std::string& name) override;
  Result<std::unique_ptr<UpdatableFile>> OpenForUpdate(
      const std::string& name) override;
  Result<std::unique_ptr<ByteStream>> OpenStream(
      const std::string& name) override;
  // A replacement becomes the file `name` when committed; with
  // `replacementFails`, its writes fail. Its writes ("write N") and its
  // commit ("commit") are operations on `name`, to be watched and failed.
  // One whose name begins with `replacementDirectoryMissing` cannot be
  // made.
  Result<std::unique_ptr<ReplacementFile>> CreateReplacement(
      const std::string& name) override;
  bool replacementFails = false;
  std::string replacementDirectoryMissing;

  // Names that name another file (a link): name to file.
  std::map<std::string, std::string> links;
  // Identities given as they are, in place of the ones the platform makes
  // up (which are all of device 1): a file on another device, say.
  std::map<std::string, FileIdentity> identityOf;
  [[nodiscard]] std::optional<FileIdentity> IdentityOf(
      const std::string& name) override;

  // A clock that only Sleep moves.
  std::int64_t clock = 0;
  std::vector<std::int64_t> sleeps;
  [[nodiscard]] std::int64_t Milliseconds() override { return clock; }
  void Sleep(std::int64_t milliseconds) override {
    sleeps.push_back(milliseconds);
    clock += milliseconds;
  }
  std::string localTime = "2026-12-24 03:00:00";
  [[nodiscard]] std::string LocalTime() override { return localTime; }
  std::string localTimestamp = "2026-12-24T03:00:00+01:00";
  [[nodiscard]] std::string LocalTimestamp() override { return localTimestamp; }
  // A log: its appends ("append N") are operations on its name, to be
  // watched and failed; one whose name begins with `logRefused` cannot be
  // opened.
  Result<std::unique_ptr<AppendFile>> OpenAppend(
      const std::string& name) override;
  std::string logRefused;
  std::string utcStamp = "20261224-020000Z";
  [[nodiscard]] std::string UtcStamp() override { return utcStamp; }

  // Folders by name; a file's folder need not be one of them.
  std::set<std::string> folders;
  std::vector<std::string> syncedFolders;  // each SyncFolder, in order
  [[nodiscard]] FileKind KindOf(const std::string& name,
                                bool followLink) override;
  // Folders that cannot be written, with the reason; any other takes files.
  std::map<std::string, std::string> unwritableFolders;
  Status CanMakeFilesIn(const std::string& name) override {
    const auto found = unwritableFolders.find(name);
    if (found == unwritableFolders.end()) return {};
    return Status::IoError(found->second).About(SystemName(name));
  }
  Status MakeFolder(const std::string& name) override;
  Status RenameFolder(const std::string& from, const std::string& to) override;
  Result<std::vector<std::string>> FolderNames(
      const std::string& name) override;
  Status Remove(const std::string& name) override;
  // A folder named in `unsyncableFolders` fails its sync with the reason
  // given; `unlistableFolders` likewise fails its listing (as a listing cut
  // short by an error does).
  std::map<std::string, std::string> unsyncableFolders;
  std::map<std::string, std::string> unlistableFolders;
  Status SyncFolder(const std::string& name) override {
    syncedFolders.push_back(name);
    const auto found = unsyncableFolders.find(name);
    if (found == unsyncableFolders.end()) return {};
    return Status::IoError(found->second).About(SystemName(name));
  }

  // Interrupts: once noted, `interruption` is the one that came ("" for
  // none; a test sets it, from beforeRead say); `endedBy` the one the
  // process ended by.
  bool notingInterrupts = false;
  std::string interruption;
  std::string endedBy;
  void NoteInterrupts() override { notingInterrupts = true; }
  [[nodiscard]] const char* Interruption() override {
    return notingInterrupts && !interruption.empty() ? interruption.c_str()
                                                     : nullptr;
  }
  void EndByInterruption() override {
    if (Interruption() != nullptr) endedBy = interruption;
  }

  // Decoders of its own, for "UTF-8" and "ISO-8859-1" (any case); none
  // for any other name. No real system is asked.
  [[nodiscard]] std::unique_ptr<TextDecoder> OpenDecoder(
      const std::string& charset) override;
  // Encoders of its own, for the same two sets.
  [[nodiscard]] std::unique_ptr<TextEncoder> OpenEncoder(
      const std::string& charset) override;

  // Standard input is the file named kStandardInput, when there is one.
  Result<std::unique_ptr<ByteStream>> OpenStandardInput() override;
  [[nodiscard]] std::string CurrentDirectory() override {
    return currentDirectory;
  }
  [[nodiscard]] bool IsTerminal(Stream stream) override {
    return stream == Stream::kOut ? stdoutIsTerminal : stderrIsTerminal;
  }
  // The journal: what goes to it is recorded as written, before the
  // system's conversion.
  bool stdoutIsJournal = false;
  bool stderrIsJournal = false;
  [[nodiscard]] bool IsJournal(Stream stream) override {
    return stream == Stream::kOut ? stdoutIsJournal : stderrIsJournal;
  }
  [[nodiscard]] std::size_t TerminalWidth() override {
    return stdoutIsTerminal ? terminalWidth : 0;
  }
  std::size_t terminalWidth = 0;
  Status Write(Stream stream, std::string_view bytes, TextKind kind) override;
  // A close of standard output that fails says its reason.
  Status CloseStandardOutput() override {
    ++standardOutputCloses;
    return standardOutputCloseFails ? Status::IoError("Input/output error")
                                    : Status();
  }
  bool standardOutputCloseFails = false;
  int standardOutputCloses = 0;
  // Where a terminal was written names as the system's text: each such
  // piece is recorded between "{" and "}" when `markSystemText` is set.
  bool markSystemText = false;
  [[nodiscard]] bool WriteTerminal(std::string_view bytes) override;
  [[nodiscard]] bool TerminalIsStandardOutput() override { return false; }

  // Shorthands for tests: Open's file alone.
  [[nodiscard]] std::unique_ptr<UpdatableFile> OpenReadWrite(
      const std::string& name) {
    auto opened = OpenForUpdate(name);
    return opened.ok() ? std::move(*opened) : nullptr;
  }
  [[nodiscard]] std::unique_ptr<RandomAccessFile> OpenReadOnly(
      const std::string& name) {
    auto opened = Open(name);
    return opened.ok() ? std::move(*opened) : nullptr;
  }
  [[nodiscard]] std::unique_ptr<ByteStream> OpenStreamed(
      const std::string& name) {
    auto opened = OpenStream(name);
    return opened.ok() ? std::move(*opened) : nullptr;
  }

  // True when the operation just logged for `name` is to fail.
  [[nodiscard]] bool Operation(const std::string& name, std::string what);

 private:
  std::map<std::string, std::uint64_t> identities_;
};

}  // namespace kx::test

#endif  // KX_TESTS_MEMORY_PLATFORM_H_
