#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <ctime>

#include "strings/string_routines.h"
#include "strings/utf8.h"

extern char** environ;

namespace kx {
namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The system's text for the failure that errno tells, of the kind that
// the callers tell apart.
Status Failure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Status::NotFound(std::strerror(error));
    case EEXIST:
    case ENOTEMPTY:
      return Status::Exists(std::strerror(error));
    default:
      return Status::IoError(std::strerror(error));
  }
}
Status Failure() { return Failure(errno); }

// `result`, its failure named as one of `host`.
Status Named(Status result, const std::string& host) {
  return result.ok() ? result : std::move(result).About(host);
}
template <typename T>
Result<T> Named(Result<T> result, const std::string& host) {
  if (result.ok()) return result;
  return std::move(result).TakeStatus().About(host);
}

Status LockDescriptor(int fd, bool wait) {
  for (;;) {
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return {};
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Status::Busy(std::strerror(errno));
    return Status::Unsupported(std::strerror(errno));
  }
}

// Waits for the lock of `fd`; an interrupt noted ends the wait.
Status WaitForLock(int fd);

// Linux releases the descriptor even when close reports EINTR, so only other
// errors mean that data may not have reached the file.
bool CloseDescriptor(int fd) { return ::close(fd) == 0 || errno == EINTR; }

// An open descriptor, closed with the object: what every open file of this
// system answers, for the interface `File` of its use.
template <typename File>
class PosixDescriptor : public File {
 public:
  explicit PosixDescriptor(int fd) : fd_(fd) {}
  ~PosixDescriptor() override {
    if (fd_ >= 0) (void)::close(fd_);
  }
  PosixDescriptor(const PosixDescriptor&) = delete;
  PosixDescriptor& operator=(const PosixDescriptor&) = delete;

  std::optional<FileIdentity> Identity() const override {
    struct stat info;
    if (!Stat(info)) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
  }

  // The open file's status, for a file made in its likeness.
  [[nodiscard]] bool Stat(struct stat& info) const {
    return fd_ >= 0 && ::fstat(fd_, &info) == 0;
  }

  Status Close() override {
    const int fd = fd_;
    fd_ = -1;
    return CloseDescriptor(fd) ? Status() : Failure();
  }

 protected:
  int fd_;
};

// A regular file read and written at the offsets each call names (pread,
// pwrite), so reading or writing a record costs one system call and no
// position is kept between calls; locked with flock.
class PosixFile : public PosixDescriptor<UpdatableFile> {
 public:
  using PosixDescriptor::PosixDescriptor;

  std::optional<FileAttributes> Attributes() const override {
    struct stat info;
    if (!Stat(info)) return std::nullopt;
    return FileAttributes{static_cast<std::uint32_t>(info.st_mode & 07777),
                          static_cast<std::uint32_t>(info.st_uid),
                          static_cast<std::uint32_t>(info.st_gid)};
  }

  // Most reads are whole at once, and return here; ReadOn takes the rest,
  // out of line, so that a whole read takes the short way.
  Result<std::size_t> ReadAt(std::int64_t offset, void* buffer,
                             std::size_t size) override {
    if (offset >= 0) {
      const ssize_t whole = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
      if (whole == static_cast<ssize_t>(size)) return size;
      return ReadOn(offset, static_cast<char*>(buffer), size, whole);
    }
    return Failure(EINVAL);
  }

  // The rest of a read whose first call gave `whole` (-1: failed, errno).
  [[gnu::noinline]] Result<std::size_t> ReadOn(std::int64_t offset, char* at,
                                               std::size_t size, ssize_t whole) {
    std::size_t read = whole > 0 ? static_cast<std::size_t>(whole) : 0;
    if (whole == 0 && size > 0) return read;
    if (whole < 0 && errno != EINTR) return Failure();
    while (read < size) {
      const ssize_t got =
          ::pread(fd_, at + read, size - read,
                  static_cast<off_t>(offset) + static_cast<off_t>(read));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Failure();
      if (got == 0) break;
      read += static_cast<std::size_t>(got);
    }
    return read;
  }

  Status Sync() override {
    while (::fdatasync(fd_) != 0) {
      if (errno == EINTR) continue;
      return Failure();
    }
    return {};
  }

  // Most writes are whole at once, and return here; WriteOn takes the
  // rest, out of line.
  Status WriteAt(std::int64_t offset, const void* data,
                 std::size_t size) override {
    if (offset >= 0 && size > 0) {
      const ssize_t written =
          ::pwrite(fd_, data, size, static_cast<off_t>(offset));
      if (written == static_cast<ssize_t>(size)) return {};
      return WriteOn(offset, static_cast<const char*>(data), size, written);
    }
    if (offset < 0) return Failure(EINVAL);
    return {};
  }

  // The rest of a write whose first call gave `written` (-1: failed,
  // errno).
  [[gnu::noinline]] Status WriteOn(std::int64_t offset, const char* at,
                                   std::size_t size, ssize_t written) {
    off_t position = static_cast<off_t>(offset);
    while (written != static_cast<ssize_t>(size)) {
      if (written < 0 && errno != EINTR) return Failure();
      if (written == 0) return Status::IoError(kNothingWritten);
      if (written > 0) {
        at += written;
        size -= static_cast<std::size_t>(written);
        position += written;
      }
      written = ::pwrite(fd_, at, size, position);
    }
    return {};
  }

  Status Lock(bool wait) override {
    return wait ? WaitForLock(fd_) : LockDescriptor(fd_, false);
  }
};

// Anything read once from start to end: a pipe, a FIFO, a device, or a
// regular file taken the same way. Each read delivers what the system has.
class PosixStream : public PosixDescriptor<ByteStream> {
 public:
  using PosixDescriptor::PosixDescriptor;

  Result<std::size_t> Read(void* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return Failure();
      return static_cast<std::size_t>(got);
    }
  }
};

constexpr char kReadOnlyReason[] = "Read-only file";

// Opens `name` as `mode` says (O_RDWR or O_RDONLY), without blocking, so
// that a FIFO in place of an area file is refused, never waited on; a FIFO
// as the list is then waited on, as cat waits, until a program writes the
// list to it. The area files must be regular files, since they are read at
// positions; a stream may be anything but a directory. The descriptor, or
// failure.
Result<int> OpenDescriptor(const std::string& host, int access, bool stream) {
  const int fd =
      ::open(host.c_str(), access | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Failure();
  struct stat info;
  Status refused;
  if (::fstat(fd, &info) != 0) {
    refused = Failure();
  } else if (S_ISDIR(info.st_mode)) {
    refused = Status::Unsupported(std::strerror(EISDIR));
  } else if (!stream && !S_ISREG(info.st_mode)) {
    refused = Status::Unsupported("Not a regular file");
  } else if (access == O_RDWR &&
             (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    // A file that grants write permission to no one is read-only, whoever
    // runs the program: root could write it, but is kept from it too.
    refused = Status::Unsupported(kReadOnlyReason);
  }
  if (!refused.ok()) {
    (void)::close(fd);
    return refused;
  }
  if (stream && S_ISFIFO(info.st_mode)) {
    // A FIFO opened without blocking reads as empty until a writer comes;
    // poll waits for the writer's first bytes, or for a writer that came
    // and went with none.
    pollfd ready{fd, POLLIN, 0};
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Opens `name` as `flags` say (O_RDONLY or O_RDWR), as a `Made` that is a
// `File`: an area file (PosixFile) or a stream.
template <typename File, typename Made>
Result<std::unique_ptr<File>> OpenAs(const std::string& name, int flags,
                                     bool stream) {
  const std::string host = HostFileName(name);
  Result<int> fd = OpenDescriptor(host, flags, stream);
  if (!fd.ok()) return std::move(fd).TakeStatus().About(host);
  return std::unique_ptr<File>(std::make_unique<Made>(*fd));
}

// A log opened for appending: each line one write at the file's end.
class PosixAppend : public PosixDescriptor<AppendFile> {
 public:
  using PosixDescriptor::PosixDescriptor;

  Status Append(std::string_view line) override {
    return WriteAll(fd_, line.data(), line.size()) ? Status() : Failure();
  }
};

// Why a FIFO that no program reads cannot take a log.
constexpr char kUnreadFifoReason[] = "no program reads this FIFO";

Result<std::unique_ptr<AppendFile>> OpenAppendFile(const std::string& name) {
  // Opened without waiting: a FIFO that nothing reads would otherwise
  // hold the run in its open for ever. Writes then wait as usual.
  const std::string host = HostFileName(name);
  const int fd = ::open(
      host.c_str(),
      O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    if (errno == ENXIO) {
      return Status::Unsupported(kUnreadFifoReason).About(host);
    }
    return Failure().About(host);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    Status failed = Failure().About(host);
    (void)::close(fd);
    return failed;
  }
  return std::unique_ptr<AppendFile>(std::make_unique<PosixAppend>(fd));
}

// Puts the names of the directory `directory` (a host name) on the disk.
Status SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failure();
  if (::fsync(fd) != 0) {
    Status failed = Failure();
    (void)::close(fd);
    return failed;
  }
  return CloseDescriptor(fd) ? Status() : Failure();
}

// The temporary file of the replacement being written, for the handler of
// the interrupts: held in a fixed buffer, as a handler may not allocate.
char interruptedTemporary[4096];
volatile std::sig_atomic_t temporaryArmed = 0;
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction interruptsBefore[3];
bool interruptsCaught[3] = {false, false, false};

// Removes the temporary file, then ends the process as the signal would
// have: the handler is the system's again when the signal is raised anew,
// and the signal is delivered once this handler returns.
extern "C" void RemoveTemporaryAndEnd(int signal) {
  const int saved = errno;
  if (temporaryArmed != 0) (void)::unlink(interruptedTemporary);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  (void)::sigemptyset(&plain.sa_mask);
  (void)::sigaction(signal, &plain, nullptr);
  (void)::raise(signal);
  errno = saved;
}

// The interrupt noted once the work notes them (NoteInterrupts): its
// number, 0 for none.
volatile std::sig_atomic_t notedInterrupt = 0;
bool notingInterrupts = false;

extern "C" void NoteInterrupt(int signal) {
  if (notedInterrupt == 0) notedInterrupt = signal;
}

Status WaitForLock(int fd) {
  if (!notingInterrupts) return LockDescriptor(fd, true);
  // For the wait, the noting handler restarts nothing, so that an
  // interrupt ends the blocked flock with EINTR.
  struct sigaction before[std::size(kInterrupts)] = {};
  bool changed[std::size(kInterrupts)] = {};
  for (std::size_t i = 0; i < std::size(kInterrupts); ++i) {
    if (::sigaction(kInterrupts[i], nullptr, &before[i]) != 0 ||
        before[i].sa_handler != NoteInterrupt) {
      continue;
    }
    struct sigaction waiting = before[i];
    waiting.sa_flags &= ~SA_RESTART;
    changed[i] = ::sigaction(kInterrupts[i], &waiting, nullptr) == 0;
  }
  Status result;
  for (;;) {
    if (notedInterrupt != 0) {
      result = Status::Interrupted(std::strerror(EINTR));
      break;
    }
    if (::flock(fd, LOCK_EX) == 0) break;
    if (errno != EINTR) {
      result = Status::Unsupported(std::strerror(errno));
      break;
    }
  }
  for (std::size_t i = 0; i < std::size(kInterrupts); ++i) {
    if (changed[i]) (void)::sigaction(kInterrupts[i], &before[i], nullptr);
  }
  return result;
}

// Makes an interrupt remove `temporary` before it ends the process. An
// interrupt that the process ignores (nohup) stays ignored, and one that
// is only noted ends nothing: the replacement is then finished.
void ArmInterrupts(const std::string& temporary) {
  if (notingInterrupts || temporary.size() >= sizeof interruptedTemporary) {
    return;
  }
  std::memcpy(interruptedTemporary, temporary.c_str(), temporary.size() + 1);
  temporaryArmed = 1;
  for (std::size_t i = 0; i < 3; ++i) {
    struct sigaction handler {};
    handler.sa_handler = RemoveTemporaryAndEnd;
    (void)::sigemptyset(&handler.sa_mask);
    interruptsCaught[i] =
        ::sigaction(kInterrupts[i], nullptr, &interruptsBefore[i]) == 0 &&
        interruptsBefore[i].sa_handler != SIG_IGN &&
        ::sigaction(kInterrupts[i], &handler, nullptr) == 0;
  }
}

void DisarmInterrupts() {
  temporaryArmed = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (interruptsCaught[i]) {
      (void)::sigaction(kInterrupts[i], &interruptsBefore[i], nullptr);
    }
    interruptsCaught[i] = false;
  }
}

// The three interrupts held back while the temporary file comes into being
// and the handler learns its name, so that none can leave it behind.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t set;
    (void)::sigemptyset(&set);
    for (const int signal : kInterrupts) (void)::sigaddset(&set, signal);
    (void)::sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~InterruptsHeld() { (void)::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t before_;
};

// A new file beside the name it replaces, renamed over it once it is whole
// and on the disk.
class PosixReplacement : public ReplacementFile {
 public:
  PosixReplacement(int fd, std::string temporary, std::string name)
      : fd_(fd), temporary_(std::move(temporary)), name_(std::move(name)) {}
  ~PosixReplacement() override {
    if (fd_ >= 0) (void)::close(fd_);
    if (!committed_) (void)::unlink(temporary_.c_str());
    DisarmInterrupts();
  }
  PosixReplacement(const PosixReplacement&) = delete;
  PosixReplacement& operator=(const PosixReplacement&) = delete;

  Status TakeAttributes(const std::optional<FileAttributes>& like) override;

  Status Write(const void* data, std::size_t size) override {
    return WriteAll(fd_, static_cast<const char*>(data), size) ? Status()
                                                                : Failure();
  }

  Status Commit() override {
    if (::fsync(fd_) != 0) return Failure();
    const int fd = fd_;
    fd_ = -1;
    if (!CloseDescriptor(fd)) return Failure();
    if (::rename(temporary_.c_str(), name_.c_str()) != 0) return Failure();
    committed_ = true;
    DisarmInterrupts();
    // The rename is on the disk once the directory is: a replacement
    // whose directory could not be synced may be lost with power.
    const std::size_t slash = name_.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : slash == 0 ? "/" : name_.substr(0, slash);
    return SyncDirectory(directory);
  }

 private:
  int fd_;
  const std::string temporary_;
  const std::string name_;
  bool committed_ = false;
};

// The owner and group go first, since changing them may clear the set-id
// bits of the mode.
Status PosixReplacement::TakeAttributes(
    const std::optional<FileAttributes>& like) {
  if (!like) {
    // mkstemp makes the file for its owner alone; without a model it gets
    // the permissions a file made by this process would have.
    const mode_t mask = ::umask(0);
    (void)::umask(mask);
    return ::fchmod(fd_, 0666 & ~mask) == 0 ? Status() : Failure();
  }
  // Only root may give a file away; anyone may give it a group of their
  // own. What cannot be given stays as made.
  const auto owner = static_cast<uid_t>(like->owner);
  const auto group = static_cast<gid_t>(like->group);
  if (::fchown(fd_, owner, group) != 0 &&
      ::fchown(fd_, static_cast<uid_t>(-1), group) != 0) {
    errno = 0;
  }
  return ::fchmod(fd_, static_cast<mode_t>(like->mode & 07777)) == 0
             ? Status()
             : Failure();
}

Result<std::unique_ptr<ReplacementFile>> CreateReplacementFile(
    const std::string& name) {
  const std::string host = HostFileName(name);
  const std::size_t slash = host.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "" : host.substr(0, slash + 1);
  const std::string base =
      slash == std::string::npos ? host : host.substr(slash + 1);
  if (base.empty()) {
    return Status::Unsupported(std::strerror(EISDIR)).About(host);
  }
  std::string temporary = directory + "." + base + ".XXXXXX";
  const InterruptsHeld held;
  const int fd = ::mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) return Failure().About(host);
  ArmInterrupts(temporary);
  return std::unique_ptr<ReplacementFile>(
      std::make_unique<PosixReplacement>(fd, temporary, host));
}

// A character set decoded by iconv into UTF-32.
class IconvDecoder : public TextDecoder {
 public:
  // `unit`: the bytes of one code unit, skipped as one invalid character.
  IconvDecoder(iconv_t converter, std::size_t unit)
      : converter_(converter), unit_(unit) {}
  ~IconvDecoder() override { (void)::iconv_close(converter_); }
  IconvDecoder(const IconvDecoder&) = delete;
  IconvDecoder& operator=(const IconvDecoder&) = delete;

  void Decode(const char* data, std::size_t size, bool last,
              std::u32string& out) override {
    pending_.append(data, size);
    char* in = &pending_[0];
    std::size_t inLeft = pending_.size();
    char buffer[4096];
    while (inLeft > 0) {
      char* outAt = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t done = ::iconv(converter_, &in, &inLeft, &outAt, &outLeft);
      const int error = errno;
      Append(buffer, static_cast<std::size_t>(outAt - buffer), out);
      if (done != static_cast<std::size_t>(-1)) break;
      if (error == E2BIG) continue;
      if (error == EINVAL && !last) break;  // the rest comes with the next piece
      // Not valid here (or cut by the end of the text): one code unit goes
      // as invalid, and the decoding starts again after it.
      out.push_back(kInvalid);
      const std::size_t skip = std::min(unit_, inLeft);
      in += skip;
      inLeft -= skip;
      (void)::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    }
    pending_.erase(0, pending_.size() - inLeft);
  }

 private:
  static void Append(const char* bytes, std::size_t size, std::u32string& out) {
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
      const auto byte = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k]));
      };
      out.push_back(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    }
  }

  iconv_t converter_;
  const std::size_t unit_;
  std::string pending_;
};

// A character set written by iconv from UTF-32, one character a call.
class IconvEncoder : public TextEncoder {
 public:
  // `shifts`: the set may have shift states. The sets of 16- and 32-bit
  // units have none, and a reset would only make them write their byte
  // order mark again.
  IconvEncoder(iconv_t converter, bool shifts)
      : converter_(converter), shifts_(shifts) {}
  ~IconvEncoder() override { (void)::iconv_close(converter_); }
  IconvEncoder(const IconvEncoder&) = delete;
  IconvEncoder& operator=(const IconvEncoder&) = delete;

  bool Encode(char32_t code, std::string& out) override {
    char in[4] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
                  static_cast<char>((code >> 16) & 0xFF),
                  static_cast<char>((code >> 24) & 0xFF)};
    char buffer[16];
    char* inAt = in;
    std::size_t inLeft = sizeof in;
    char* outAt = buffer;
    std::size_t outLeft = sizeof buffer;
    // A character the set lacks stops the conversion before it, with
    // nothing written and the state as it was.
    if (::iconv(converter_, &inAt, &inLeft, &outAt, &outLeft) ==
        static_cast<std::size_t>(-1)) {
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(outAt - buffer));
    return true;
  }

  void EndShift(std::string& out) override {
    if (!shifts_) return;
    char buffer[16];
    char* outAt = buffer;
    std::size_t outLeft = sizeof buffer;
    if (::iconv(converter_, nullptr, nullptr, &outAt, &outLeft) ==
        static_cast<std::size_t>(-1)) {
      Restart();
      return;
    }
    out.append(buffer, static_cast<std::size_t>(outAt - buffer));
  }

  void Restart() override {
    if (shifts_) (void)::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  }

 private:
  iconv_t converter_;
  const bool shifts_;
};

// Which standard streams the process was started without.
bool closedAtStart[3] = {false, false, false};

// A standard stream that is closed at the start (kx_desc >&-) would hand its
// descriptor to the next file opened, and console output would then be
// written into AREAFILE.KX. Each closed one is opened on /dev/null before
// anything else, so that it can never be the descriptor of a file, and is
// remembered as closed.
void HoldStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    closedAtStart[fd] = true;
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // open takes the lowest free descriptor, which is this one; anything
    // else means the slot could not be filled, and it is left closed.
    if (null >= 0 && null != fd) (void)::close(null);
  }
}

// The character set of the terminal, as the locale of the environment names
// it. Only this query uses the locale: the program goes back to the C
// locale, so that no byte of the files is ever read through it.
std::string TerminalCodeset() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return "ANSI_X3.4-1968";
  const std::string codeset = ::nl_langinfo(CODESET);
  (void)std::setlocale(LC_CTYPE, "C");
  return codeset;
}

// The console's code page shown in a terminal's character set: each byte
// from 0x80 on becomes its code page 437 character in that set, or "?" where
// the set has none (in the C locale, every one of them), so that no such
// byte reaches the terminal as it is. The bytes below 0x80 are ASCII in both.
class TerminalCharacters {
 public:
  explicit TerminalCharacters(const std::string& codeset)
      : utf8_(codeset == "UTF-8"), ascii_(codeset == "ANSI_X3.4-1968") {
    const iconv_t converter = ::iconv_open(codeset.c_str(), "IBM437");
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      std::string& shown = high_[byte - 0x80];
      shown = "?";
      if (converter == reinterpret_cast<iconv_t>(-1)) continue;
      char in[1] = {static_cast<char>(byte)};
      char out[16];
      char* inAt = in;
      char* outAt = out;
      std::size_t inLeft = 1;
      std::size_t outLeft = sizeof out;
      if (::iconv(converter, &inAt, &inLeft, &outAt, &outLeft) !=
              static_cast<std::size_t>(-1) &&
          outAt != out) {
        shown.assign(out, static_cast<std::size_t>(outAt - out));
      }
      (void)::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    if (converter != reinterpret_cast<iconv_t>(-1)) {
      (void)::iconv_close(converter);
    }
  }

  // A name as the system gives it, in the locale's own character set, which
  // is the terminal's: each byte that is not part of a character of the set,
  // and each C1 control, shown as "?".
  [[nodiscard]] std::string ConvertName(std::string_view bytes) const {
    std::string result;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte < 0x80) {
        result += bytes[i];
      } else if (!utf8_) {
        // An 8-bit set has its C1 controls at 0x80 to 0x9F; ASCII has
        // nothing from 0x80 on.
        result += ascii_ || byte < 0xA0 ? '?' : bytes[i];
      } else {
        char32_t code = 0;
        std::size_t length = Utf8Sequence(bytes.substr(i), code);
        if (i + length > bytes.size()) length = 0;  // cut short
        if (length == 0 || (code >= 0x80 && code < 0xA0)) {
          result += '?';
        } else {
          result.append(bytes.substr(i, length));
          i += length - 1;
        }
      }
    }
    return result;
  }

  [[nodiscard]] std::string Convert(std::string_view bytes) const {
    std::string result;
    result.reserve(bytes.size() + 16);
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        result += c;
      } else {
        result += high_[byte - 0x80];
      }
    }
    return result;
  }

 private:
  const bool utf8_;
  const bool ascii_;
  std::string high_[0x80];
};

// Whether the descriptor `fd` is the stream that the service manager
// connected to the journal: JOURNAL_STREAM holds "DEVICE:INODE" of that
// stream, and a descriptor is it when its own device and inode match (a
// stream redirected elsewhere by the service does not).
bool IsJournalStream(int fd) {
  const char* value = std::getenv("JOURNAL_STREAM");
  if (value == nullptr || *value == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long device = std::strtoull(value, &end, 10);
  if (errno != 0 || end == value || *end != ':') return false;
  const char* inodeText = end + 1;
  const unsigned long long inode = std::strtoull(inodeText, &end, 10);
  if (errno != 0 || end == inodeText || *end != '\0') return false;
  struct stat info;
  if (::fstat(fd, &info) != 0) return false;
  return static_cast<unsigned long long>(info.st_dev) == device &&
         static_cast<unsigned long long>(info.st_ino) == inode;
}

// Whether a file can be made in the folder `host` (a host name).
Status CanMakeFilesInHost(const std::string& host) {
  struct stat info;
  if (::stat(host.c_str(), &info) != 0) return Failure();
  if (!S_ISDIR(info.st_mode)) return Failure(ENOTDIR);
  if (::access(host.c_str(), W_OK | X_OK) != 0) return Failure();
  // A folder that grants write permission to no one is closed to root
  // too, as a read-only AREAFILE.KX is.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return Failure(EACCES);
  }
  return {};
}

class PosixPlatform : public Platform {
 public:
  PosixPlatform()
      : stdoutIsTerminal_(::isatty(STDOUT_FILENO) == 1),
        stderrIsTerminal_(::isatty(STDERR_FILENO) == 1),
        stdoutIsJournal_(!stdoutIsTerminal_ && !closedAtStart[STDOUT_FILENO] &&
                         IsJournalStream(STDOUT_FILENO)),
        stderrIsJournal_(!stderrIsTerminal_ && !closedAtStart[STDERR_FILENO] &&
                         IsJournalStream(STDERR_FILENO)) {
    noted_ = &notedInterrupt;
    if (stdoutIsTerminal_ || stderrIsTerminal_) {
      characters_ = std::make_unique<TerminalCharacters>(TerminalCodeset());
    }
    if (stdoutIsJournal_ || stderrIsJournal_) {
      journalCharacters_ = std::make_unique<TerminalCharacters>("UTF-8");
    }
  }

  std::string Environment(std::string_view name) override {
    for (char** entry = environ; entry != nullptr && *entry != nullptr;
         ++entry) {
      const char* equals = std::strchr(*entry, '=');
      if (equals == nullptr) continue;
      const std::string_view entryName(*entry,
                                       static_cast<std::size_t>(equals - *entry));
      if (EqualIgnoringCase(entryName, name)) return equals + 1;
    }
    return "";
  }

  Result<std::unique_ptr<RandomAccessFile>> Open(
      const std::string& name) override {
    return OpenAs<RandomAccessFile, PosixFile>(name, O_RDONLY, false);
  }

  Result<std::unique_ptr<UpdatableFile>> OpenForUpdate(
      const std::string& name) override {
    return OpenAs<UpdatableFile, PosixFile>(name, O_RDWR, false);
  }

  Result<std::unique_ptr<ByteStream>> OpenStream(
      const std::string& name) override {
    return OpenAs<ByteStream, PosixStream>(name, O_RDONLY, true);
  }

  Result<std::unique_ptr<ReplacementFile>> CreateReplacement(
      const std::string& name) override {
    return CreateReplacementFile(name);
  }

  std::optional<FileIdentity> IdentityOf(const std::string& name) override {
    struct stat info;
    if (::stat(HostFileName(name).c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
  }

  std::int64_t Milliseconds() override {
    timespec now{};
    (void)::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

  void Sleep(std::int64_t milliseconds) override {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  std::string LocalTime() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local) != nullptr) {
      (void)std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
  }

  Result<std::unique_ptr<AppendFile>> OpenAppend(
      const std::string& name) override {
    return OpenAppendFile(name);
  }

  std::string LocalTimestamp() override {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[40] = "";
    if (::localtime_r(&now, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local) == 0) {
      return "";
    }
    // ISO 8601's extended form of the offset: "+01:00", not "+0100".
    std::string stamp = text;
    if (stamp.size() >= 5) stamp.insert(stamp.size() - 2, ":");
    return stamp;
  }

  std::string UtcStamp() override {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char text[32] = "";
    if (::gmtime_r(&now, &utc) != nullptr) {
      (void)std::strftime(text, sizeof text, "%Y%m%d-%H%M%SZ", &utc);
    }
    return text;
  }

  FileKind KindOf(const std::string& name, bool followLink) override {
    struct stat info;
    const std::string host = HostFileName(name);
    if ((followLink ? ::stat(host.c_str(), &info)
                    : ::lstat(host.c_str(), &info)) != 0) {
      return FileKind::kNone;
    }
    if (S_ISREG(info.st_mode)) return FileKind::kRegular;
    if (S_ISDIR(info.st_mode)) return FileKind::kFolder;
    if (S_ISLNK(info.st_mode)) return FileKind::kLink;
    return FileKind::kOther;
  }

  Status CanMakeFilesIn(const std::string& name) override {
    const std::string host = HostFileName(name);
    return Named(CanMakeFilesInHost(host), host);
  }

  Status MakeFolder(const std::string& name) override {
    const std::string host = HostFileName(name);
    return Named(Done(::mkdir(host.c_str(), 0777) == 0), host);
  }

  Status RenameFolder(const std::string& from,
                      const std::string& to) override {
    const std::string source = HostFileName(from);
    const std::string target = HostFileName(to);
    return Named(Rename(source, target), target);
  }

  // Renames `source` to `target` (host names), never in place of anything.
  static Status Rename(const std::string& source, const std::string& target) {
    // renameat2 with RENAME_NOREPLACE never takes the place of anything;
    // where the file system cannot do that, a name in use is looked for
    // first, and rename itself refuses a folder that holds anything.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(),
                    RENAME_NOREPLACE) == 0) {
      return {};
    }
    if (errno != EINVAL && errno != ENOSYS) return Failure();
    struct stat info;
    if (::lstat(target.c_str(), &info) == 0) return Failure(EEXIST);
    return Done(::rename(source.c_str(), target.c_str()) == 0);
  }

  Result<std::vector<std::string>> FolderNames(
      const std::string& name) override {
    const std::string host = HostFileName(name);
    return Named(NamesIn(host), host);
  }

  // The names in the folder `host` (a host name).
  static Result<std::vector<std::string>> NamesIn(const std::string& host) {
    DIR* folder = ::opendir(host.c_str());
    if (folder == nullptr) return Failure();
    std::vector<std::string> names;
    // readdir gives null at the end and on an error alike; only errno
    // tells them apart, so a listing cut short is never taken as whole.
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(folder);
      if (entry == nullptr) break;
      const std::string entryName = entry->d_name;
      if (entryName != "." && entryName != "..") names.push_back(entryName);
    }
    const int failure = errno;
    (void)::closedir(folder);
    if (failure != 0) return Failure(failure);
    return names;
  }

  Status Remove(const std::string& name) override {
    const std::string host = HostFileName(name);
    return Named(Done(::remove(host.c_str()) == 0), host);
  }

  Status SyncFolder(const std::string& name) override {
    const std::string host = HostFileName(name);
    return Named(SyncDirectory(host), host);
  }

  void NoteInterrupts() override {
    notingInterrupts = true;
    for (const int signal : kInterrupts) {
      struct sigaction before {};
      if (::sigaction(signal, nullptr, &before) != 0 ||
          before.sa_handler == SIG_IGN) {
        continue;
      }
      struct sigaction handler {};
      handler.sa_handler = NoteInterrupt;
      handler.sa_flags = SA_RESTART;
      (void)::sigemptyset(&handler.sa_mask);
      (void)::sigaction(signal, &handler, nullptr);
    }
  }

  const char* Interruption() override {
    switch (notedInterrupt) {
      case SIGINT: return "SIGINT";
      case SIGTERM: return "SIGTERM";
      case SIGHUP: return "SIGHUP";
      default: return nullptr;
    }
  }

  void EndByInterruption() override {
    const int signal = notedInterrupt;
    if (signal == 0) return;
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    (void)::sigemptyset(&plain.sa_mask);
    (void)::sigaction(signal, &plain, nullptr);
    sigset_t set;
    (void)::sigemptyset(&set);
    (void)::sigaddset(&set, signal);
    (void)::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    (void)::raise(signal);
    ::_exit(128 + signal);
  }

  std::unique_ptr<TextDecoder> OpenDecoder(const std::string& charset) override {
    const iconv_t converter = ::iconv_open("UTF-32LE", charset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_unique<IconvDecoder>(converter, CodeUnitSize(charset));
  }

  std::unique_ptr<TextEncoder> OpenEncoder(const std::string& charset) override {
    const iconv_t converter = ::iconv_open(charset.c_str(), "UTF-32LE");
    if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_unique<IconvEncoder>(converter, CodeUnitSize(charset) == 1);
  }

  Result<std::unique_ptr<ByteStream>> OpenStandardInput() override {
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return Failure();
    return std::unique_ptr<ByteStream>(std::make_unique<PosixStream>(fd));
  }

  std::string CurrentDirectory() override {
    std::string path(4096, '\0');
    while (::getcwd(&path[0], path.size()) == nullptr) {
      if (errno != ERANGE || path.size() > (1u << 20)) return "";
      path.resize(path.size() * 2);
    }
    path.resize(std::strlen(path.c_str()));
    return path;
  }

  bool IsTerminal(Stream stream) override {
    return stream == Stream::kOut ? stdoutIsTerminal_ : stderrIsTerminal_;
  }

  bool IsJournal(Stream stream) override {
    return stream == Stream::kOut ? stdoutIsJournal_ : stderrIsJournal_;
  }

  std::size_t TerminalWidth() override {
    winsize size{};
    if (!stdoutIsTerminal_ || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
      return 0;
    }
    return size.ws_col;
  }

  Status Write(Stream stream, std::string_view bytes, TextKind kind) override {
    const int fd = stream == Stream::kOut ? STDOUT_FILENO : STDERR_FILENO;
    // Output to a stream that was closed at the start is lost: for standard
    // output that is a failure to report; standard error has no one to
    // report to.
    if (closedAtStart[fd]) {
      if (stream == Stream::kErr) return {};
      return Status::Unsupported(kClosedAtStart);
    }
    bool written;
    const TerminalCharacters* shownAs =
        IsTerminal(stream) ? characters_.get()
        : IsJournal(stream) ? journalCharacters_.get()
                            : nullptr;
    if (shownAs != nullptr) {
      const std::string shown = kind == TextKind::kSystem
                                    ? shownAs->ConvertName(bytes)
                                    : shownAs->Convert(bytes);
      written = WriteAll(fd, shown.data(), shown.size());
    } else {
      written = WriteAll(fd, bytes.data(), bytes.size());
    }
    return written ? Status() : Failure();
  }

  Status CloseStandardOutput() override {
    if (closedAtStart[STDOUT_FILENO]) return {};
    const int closed = ::close(STDOUT_FILENO);
    const int error = errno;
    // The lowest free descriptor: standard output's own, so that no file
    // opened later takes its place.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0 && null != STDOUT_FILENO) (void)::close(null);
    // Interrupted, the descriptor is closed all the same on this system.
    if (closed == 0 || error == EINTR) return {};
    return Failure(error);
  }

  bool WriteTerminal(std::string_view bytes) override {
    if (!terminalTried_) {
      terminalTried_ = true;
      terminal_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    // Without a controlling terminal (a job started by cron, say) the
    // progress is simply not shown.
    return terminal_ >= 0 && WriteAll(terminal_, bytes.data(), bytes.size());
  }

  // Only for the controlling terminal, the one that /dev/tty names, does
  // tcgetsid succeed.
  bool TerminalIsStandardOutput() override {
    return stdoutIsTerminal_ && ::tcgetsid(STDOUT_FILENO) != -1;
  }

 private:
  // Done, or the failure errno tells.
  static Status Done(bool done) { return done ? Status() : Failure(); }

  const bool stdoutIsTerminal_;
  const bool stderrIsTerminal_;
  const bool stdoutIsJournal_;
  const bool stderrIsJournal_;
  std::unique_ptr<TerminalCharacters> characters_;
  std::unique_ptr<TerminalCharacters> journalCharacters_;
  bool terminalTried_ = false;
  int terminal_ = -1;
};

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The first entry of `directory`, in byte order, whose name equals
// `component` without regard to ASCII case; "" when there is none.
std::string FindIgnoringCase(const std::string& directory,
                             const std::string& component) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return "";
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    if (!EqualIgnoringCase(entryName, component)) continue;
    if (best.empty() || entryName < best) best = std::string(entryName);
  }
  (void)::closedir(dir);
  return best;
}

}  // namespace

const SystemConventions& Conventions() {
  static const SystemConventions conventions{"Linux", false, false, '/'};
  return conventions;
}

bool IsRelativeName(const std::string& name) {
  // Each backslash is a separator here, as HostFileName takes it.
  return name.empty() || (name[0] != '/' && name[0] != '\\');
}

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void PrepareProcess() {
  HoldStandardStreams();
  // A reader of standard output that goes away must not end the run halfway
  // through the records: the failed write is reported at the end instead.
  (void)std::signal(SIGPIPE, SIG_IGN);
  // Nor must a write past a file-size limit (ulimit -f): it fails with
  // "File too large" instead, which the run reports where it happened.
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

Platform& SystemPlatform() {
  static PosixPlatform platform;
  return platform;
}

std::string HostFileName(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // A name that the system has as typed is kept whole, as each of its
  // components would be: one look, where a component at a time takes one
  // for each.
  if (Exists(path)) return path;
  std::string result;
  std::size_t at = 0;
  if (!path.empty() && path[0] == '/') {
    result = "/";
    at = 1;
  }
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(at, end - at);
    std::string candidate = result + component;
    if (!component.empty() && component != "." && component != ".." &&
        !Exists(candidate)) {
      const std::string match = FindIgnoringCase(result, component);
      if (!match.empty()) candidate = result + match;
    }
    result = candidate;
    if (end == path.size()) break;
    result += '/';
    at = end + 1;
  }
  return result;
}

}  // namespace kx
