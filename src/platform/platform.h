#ifndef KX_PLATFORM_PLATFORM_H_
#define KX_PLATFORM_PLATFORM_H_

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/status.h"
#include "strings/utf8.h"

// The operating system as the program sees it: the environment, files opened
// by the names the suite composes, the two console streams and the terminal.
// This is the only seam to the system; tests put their own implementations
// behind it. It only moves bytes and answers what a stream is: buffering
// and what follows from a failed write are the console's business.
namespace kx {

// What makes a file the file it is, whatever name reaches it: two names
// with the same identity are one file (a link, another spelling of a
// name, another path).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.file == b.file;
  }
};

// An open file of bytes, read (and written) without any buffering of its
// own.
class OpenedFile {
 public:
  virtual ~OpenedFile() = default;

  // The identity of the open file; none when the system cannot tell it.
  [[nodiscard]] virtual std::optional<FileIdentity> Identity() const = 0;

  // Closes the file; failed when the system reports an error. The file is
  // closed either way and takes no further calls.
  virtual Status Close() = 0;
};

// The permissions and owner of a file, which a file made in its likeness
// takes where files have them (POSIX).
struct FileAttributes {
  std::uint32_t mode = 0;   // the permission bits, set-id and sticky bits
  std::uint32_t owner = 0;  // user and group ids
  std::uint32_t group = 0;
};

// An area file opened to be read: read at offsets that every call names,
// so nothing is remembered from one call to the next.
class RandomAccessFile : public OpenedFile {
 public:
  // Its permissions and owner, as a new file in its likeness is to get
  // them; none where files have none (Windows: access lists) or the system
  // cannot tell them.
  [[nodiscard]] virtual std::optional<FileAttributes> Attributes() const = 0;

  // Reads up to `size` bytes from `offset` on, until `size` bytes or the
  // end of the file: how many were read, fewer than `size` only at the
  // end. A negative offset reads nothing and fails.
  virtual Result<std::size_t> ReadAt(std::int64_t offset, void* buffer,
                                     std::size_t size) = 0;
};

// An area file opened for update: read, written and locked. Only an open
// for update gives one.
class UpdatableFile : public RandomAccessFile {
 public:
  // Writes all `size` bytes at `offset`; failed unless every one reached
  // the file. A negative offset writes nothing.
  virtual Status WriteAt(std::int64_t offset, const void* data,
                         std::size_t size) = 0;

  // Puts what was written on the disk, so that it is there after a power
  // loss; failed when the system reports an error.
  virtual Status Sync() = 0;

  // Takes an exclusive advisory lock on the file, held until it is closed.
  // With `wait`, waits while another process holds it, until an interrupt
  // once interrupts are noted (kInterrupted); without, fails at once as
  // kBusy. What cannot be locked fails as kUnsupported, with the system's
  // reason.
  virtual Status Lock(bool wait) = 0;
};

// A list: read once, from its start to its end.
class ByteStream : public OpenedFile {
 public:
  // Reads the next bytes, as many as the system has, up to `size`: how
  // many were read, 0 at the end.
  virtual Result<std::size_t> Read(void* buffer, std::size_t size) = 0;
};

// A log: lines appended at its end, each in one write, so that the lines
// of runs appending to one file at once never mix.
class AppendFile : public OpenedFile {
 public:
  // Appends `line` in one write; failed unless all of it was written.
  virtual Status Append(std::string_view line) = 0;
};

// A file written whole under a name: the bytes go to a new file beside it,
// which Commit flushes to the disk and then puts in the name's place in one
// step, so that the name always holds either what it held before or the
// whole new file. A file that is never committed is removed, and so is one
// whose writing an interrupt (Ctrl-C, a hang-up, a request to terminate)
// breaks off: the process then ends as the interrupt asks.
class ReplacementFile {
 public:
  virtual ~ReplacementFile() = default;

  // Gives the new file the permissions of `like` (a file's Attributes),
  // and its owner and group where this process may give them; without
  // `like`, the permissions a new file of this process gets. Failed, with
  // the system's text, when the mode could not be given: the file then
  // keeps the one it was made with, for its owner alone. Nothing to do
  // where files have access lists (Windows): the file has the one its
  // folder gives every new file.
  virtual Status TakeAttributes(const std::optional<FileAttributes>& like) = 0;

  // Appends `size` bytes; failed unless all of them were written.
  virtual Status Write(const void* data, std::size_t size) = 0;

  // Flushes the new file to the disk and puts it in place of the name,
  // then puts the folder's names on the disk; failed when any of that
  // failed. The name holds what it held unless the failure came after the
  // rename (the folder's sync): it then holds the new file, which a power
  // loss may still take back.
  virtual Status Commit() = 0;
};

// Decodes text in a character set into Unicode code points, one piece of
// the text after the other.
class TextDecoder {
 public:
  // Stands in the output for a byte sequence that is not valid in the set.
  static constexpr char32_t kInvalid = 0xFFFFFFFFu;

  virtual ~TextDecoder() = default;

  // Decodes the next `size` bytes of the text, appending the code points to
  // `out`. A sequence cut by the end of the piece is completed by the next;
  // with `last`, the text ends here, and a sequence still incomplete is
  // invalid.
  virtual void Decode(const char* data, std::size_t size, bool last,
                      std::u32string& out) = 0;
};

// UTF-8 by the program's own rules (strings/utf8.h), for a system whose
// own decoder is not used: a sequence that is not well-formed is invalid,
// one byte at a time.
class Utf8Decoder : public TextDecoder {
 public:
  void Decode(const char* data, std::size_t size, bool last,
              std::u32string& out) override {
    pending_.append(data, size);
    DecodeUtf8(pending_, last, kInvalid, out);
  }

 private:
  std::string pending_;  // the start of a sequence that more bytes may end
};

// Writes Unicode code points in a character set.
class TextEncoder {
 public:
  virtual ~TextEncoder() = default;

  // Appends `code` as the set writes it to `out`; false, appending
  // nothing and leaving the set's state as it was, when the set has no
  // such character.
  [[nodiscard]] virtual bool Encode(char32_t code, std::string& out) = 0;

  // A set with shift states (ISO-2022-JP): appends to `out` what returns
  // it to its initial state, as a line must end in it. Nothing for a set
  // without them.
  virtual void EndShift(std::string& /*out*/) {}

  // Takes the set back to its initial state with nothing written, for
  // output that was made and then dropped.
  virtual void Restart() {}
};

// The texts the platform gives of its own for a failure that the system
// has no text for; both systems give them alike.
inline constexpr char kClosedAtStart[] =
    "it was closed when the program started";
inline constexpr char kNothingWritten[] = "Nothing could be written";

enum class Stream { kOut, kErr };

// What a name names, the name itself taken as it is: a link is a link,
// whatever it points to.
enum class FileKind { kNone, kRegular, kFolder, kLink, kOther };

// What bytes written to a terminal are: characters of the console's code
// page (the messages, and the suite's and the list's texts), or the
// system's own text (a directory or a file name, in the character set the
// system gives names in).
enum class TextKind { kConsole, kSystem };

// The console streams and the terminal, as the console writes them.
class ConsoleStreams {
 public:
  virtual ~ConsoleStreams() = default;

  // Whether `stream` is a terminal.
  [[nodiscard]] virtual bool IsTerminal(Stream stream) = 0;

  // Whether `stream` is the system's journal (a service's output that the
  // service manager keeps as text lines). Write shows what goes to it as
  // a UTF-8 terminal shows it; the console ends its lines in LF and marks
  // a warning's or an error's lines with their priority.
  [[nodiscard]] virtual bool IsJournal(Stream /*stream*/) { return false; }

  // The width in columns of the terminal that standard output is; 0 when
  // it is none, or its width cannot be told.
  [[nodiscard]] virtual std::size_t TerminalWidth() = 0;

  // Writes `bytes` to `stream` at once; failed unless all of them were
  // written. On a terminal they are shown in the terminal's own character
  // set, as `kind` says they are to be read: a character that set lacks is
  // shown as "?", and no byte reaches the terminal as a control; in the
  // journal, as a UTF-8 terminal shows them. Elsewhere they go out as they
  // are. A stream that the process was started without
  // takes nothing: standard output then always fails, standard error never
  // does.
  virtual Status Write(Stream stream, std::string_view bytes,
                       TextKind kind) = 0;

  // Closes standard output once all of it is written, so that a failure
  // that the system reports only then (a file on a network share) is
  // known; the null device then stands in its place.
  virtual Status CloseStandardOutput() = 0;

  // Writes `bytes` (characters of the console's code page) straight to the
  // terminal, past any redirection of the standard streams; false when
  // there is no terminal to write to.
  [[nodiscard]] virtual bool WriteTerminal(std::string_view bytes) = 0;

  // Whether the terminal of WriteTerminal is standard output itself, so
  // that what standard output shows next follows on its line.
  [[nodiscard]] virtual bool TerminalIsStandardOutput() = 0;
};

// The time, as the lock's wait and the names and lines made from it read
// it.
class Clock {
 public:
  virtual ~Clock() = default;

  // A clock that only goes forward, in milliseconds from any start.
  [[nodiscard]] virtual std::int64_t Milliseconds() = 0;

  // Waits `milliseconds`.
  virtual void Sleep(std::int64_t milliseconds) = 0;

  // The local date and time, as "YYYY-MM-DD HH:MM:SS".
  [[nodiscard]] virtual std::string LocalTime() = 0;

  // The local date and time in ISO 8601 with the offset from UTC, as
  // "2026-12-25T03:00:00+01:00".
  [[nodiscard]] virtual std::string LocalTimestamp() = 0;

  // The date and time in UTC, as "YYYYMMDD-HHMMSSZ": names made from it
  // sort by time.
  [[nodiscard]] virtual std::string UtcStamp() = 0;
};

[[nodiscard]] std::string HostFileName(const std::string& name);

// Everything else the programs ask of the system: the environment, the
// files, the interrupts and the character sets.
class Platform : public ConsoleStreams, public Clock {
 public:
  // The value of the environment variable `name`, its name compared without
  // regard to ASCII case, the first matching entry counting; "" when absent.
  [[nodiscard]] virtual std::string Environment(std::string_view name) = 0;

  // `name` as this system has it, as the messages show it: HostFileName's
  // name. A failure of a call that names a file names it so.
  [[nodiscard]] virtual std::string SystemName(const std::string& name) {
    return HostFileName(name);
  }

  // Opens an existing regular file to be read, never creating or
  // truncating it. Each open takes `name` as SystemName gives it, and
  // fails as kNotFound when there is no file of that name.
  virtual Result<std::unique_ptr<RandomAccessFile>> Open(
      const std::string& name) = 0;

  // The same, opened to be read and written.
  virtual Result<std::unique_ptr<UpdatableFile>> OpenForUpdate(
      const std::string& name) = 0;

  // Opens anything that can be read but a directory, to be read once
  // through.
  virtual Result<std::unique_ptr<ByteStream>> OpenStream(
      const std::string& name) = 0;

  // Opens `name` to append lines to, made when it does not exist (with
  // the permissions a new file of this process gets).
  virtual Result<std::unique_ptr<AppendFile>> OpenAppend(
      const std::string& name) = 0;

  // Starts writing a new file in place of `name` (which need not exist),
  // for its owner alone until it takes its permissions
  // (ReplacementFile::TakeAttributes).
  virtual Result<std::unique_ptr<ReplacementFile>> CreateReplacement(
      const std::string& name) = 0;

  // The identity of the file that `name` names, as Open would find it;
  // none when there is no such file.
  [[nodiscard]] virtual std::optional<FileIdentity> IdentityOf(
      const std::string& name) = 0;

  // What `name` names; with `followLink`, what a link at the name leads to.
  [[nodiscard]] virtual FileKind KindOf(const std::string& name,
                                        bool followLink) = 0;

  // Whether a file can be made in the folder `name`; failed, with the
  // reason, when it is missing or no folder, or it cannot be written (its
  // permissions, which bind root here as a read-only file's do, or a
  // read-only file system).
  virtual Status CanMakeFilesIn(const std::string& name) = 0;

  // Makes the folder `name`, whose parent must exist; kExists when the
  // name is in use.
  virtual Status MakeFolder(const std::string& name) = 0;

  // Gives the folder `from` the name `to` in the same parent, never in
  // place of anything: kExists when `to` is in use.
  virtual Status RenameFolder(const std::string& from,
                              const std::string& to) = 0;

  // The names in the folder `name` ("." and ".." left out); failed when it
  // could not be read to its end.
  virtual Result<std::vector<std::string>> FolderNames(
      const std::string& name) = 0;

  // Removes the file, or the empty folder, `name`.
  virtual Status Remove(const std::string& name) = 0;

  // Puts the names in the folder `name` on the disk, so that a file made
  // or renamed there is found after a power loss; failed, with the
  // system's reason, when the folder could not be opened or synced.
  virtual Status SyncFolder(const std::string& name) = 0;

  // From now on until the process ends, an interrupt (Ctrl-C, a hang-up,
  // a request to terminate; each one the process was not started to
  // ignore) no longer ends the process: the first is noted, for the work
  // to look at when it may stop, and replacements being written are then
  // finished, not removed.
  virtual void NoteInterrupts() = 0;

  // The interrupt noted since NoteInterrupts, by its name ("SIGTERM",
  // "Ctrl-C"); null when none was. It asks the system nothing, so it may
  // be asked at every step.
  [[nodiscard]] virtual const char* Interruption() = 0;

  // Where this system keeps the interrupt it noted (non-zero once one
  // was), for a loop that asks before each step of its work to read
  // without a call; null where it keeps none, or before NoteInterrupts:
  // Interruption then tells.
  [[nodiscard]] const volatile std::sig_atomic_t* InterruptFlag() const {
    return noted_;
  }

  // Ends the process as the interrupt noted would have ended it, once the
  // work has stopped and its output is written; returns when none was
  // noted.
  virtual void EndByInterruption() = 0;

  // A decoder for the character set `charset` as this system names them;
  // null when the system does not know the name.
  [[nodiscard]] virtual std::unique_ptr<TextDecoder> OpenDecoder(
      const std::string& charset) = 0;

  // An encoder into the character set `charset` as this system names
  // them; null when the system does not know the name.
  [[nodiscard]] virtual std::unique_ptr<TextEncoder> OpenEncoder(
      const std::string& charset) = 0;

  // Standard input as a stream, read once through.
  virtual Result<std::unique_ptr<ByteStream>> OpenStandardInput() = 0;

  // The current directory, as the system names it; "" when it cannot be
  // told.
  [[nodiscard]] virtual std::string CurrentDirectory() = 0;

 protected:
  // Where a system's platform keeps the interrupt it noted (non-zero once
  // one was), for InterruptFlag to hand out; null: none.
  const volatile std::sig_atomic_t* noted_ = nullptr;
};

// Readies the process for its work, before anything is opened: a standard
// stream that the process was started without is held on the null device,
// so that no file opened later takes its place and receives console
// output; a reader of standard output that goes away, and a write past a
// file-size limit, do not end the process (the failed write is reported
// instead). The programs' mains call
// it first.
void PrepareProcess();

// The running system's implementation.
[[nodiscard]] Platform& SystemPlatform();

// What the users of this system expect of a console program.
struct SystemConventions {
  const char* name;  // the system the program is a port for: "Linux"
  // Options are written with a slash too ("/n", "/backup:FILE"), "/?"
  // asks for the help, and no list name begins with a slash.
  bool slashOptions;
  // Lines of text end in CR LF.
  bool crLfLines;
  // What joins a folder's name and a name in it.
  char separator;
};
[[nodiscard]] const SystemConventions& Conventions();

// Whether the file `name` (as the suite or the user gives it) is looked for
// from the current directory: "x", and on Windows "C:x", are; "/x", "C:\x"
// and "\\server\x" are not.
[[nodiscard]] bool IsRelativeName(const std::string& name);

// `name` in the folder `folder`, joined by the system's separator.
[[nodiscard]] std::string InFolder(const std::string& folder,
                                   const std::string& name);

// The name under which a suite's file name is opened on this system: each
// backslash taken as a directory separator, and each path component that does
// not exist as written looked up among its directory's entries without regard
// to ASCII case.
[[nodiscard]] std::string HostFileName(const std::string& name);

}  // namespace kx

#endif  // KX_PLATFORM_PLATFORM_H_
