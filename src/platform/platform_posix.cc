#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace kx {
namespace {

// ASCII case only: names are bytes, never subject to the locale.
char FoldCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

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

// The position is kept here and every transfer names it (pread, pwrite), so
// reading or writing a record costs one system call. Only regular files are
// opened, on which positioning fails only for a negative offset.
class PosixFile : public BinaryFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) (void)::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  bool Seek(std::int32_t offset) override {
    if (offset < 0) return false;
    position_ = offset;
    return true;
  }

  std::size_t Read(void* buffer, std::size_t size) override {
    char* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::pread(fd_, at + done, size - done, position_);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
      position_ += got;
    }
    return done;
  }

  bool Write(const void* data, std::size_t size) override {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t written = ::pwrite(fd_, at, size, position_);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      at += written;
      size -= static_cast<std::size_t>(written);
      position_ += written;
    }
    return true;
  }

  bool Close() override {
    const int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close reports EINTR, so only
    // other errors mean that data may not have reached the file.
    return ::close(fd) == 0 || errno == EINTR;
  }

 private:
  int fd_;
  off_t position_ = 0;
};

// Opens without blocking, so that a FIFO in place of a file is refused
// instead of waiting for a writer, and keeps only regular files.
std::unique_ptr<BinaryFile> OpenRegular(const std::string& name, int access) {
  const std::string host = HostFileName(name);
  const int fd =
      ::open(host.c_str(), access | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    (void)::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::make_unique<PosixFile>(fd);
}

// A standard stream that is closed at the start (kx_desc >&-) would hand its
// descriptor to the next file opened, and console output would then be
// written into AREAFILE.KX. Each closed one is opened on /dev/null before
// anything else, so that it can never be the descriptor of a file.
void HoldStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // open takes the lowest free descriptor, which is this one; anything
    // else means the slot could not be filled, and it is left closed.
    if (null >= 0 && null != fd) (void)::close(null);
  }
}

class PosixPlatform : public Platform {
 public:
  PosixPlatform() : stdoutIsTerminal_(::isatty(STDOUT_FILENO) == 1) {}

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

  std::unique_ptr<BinaryFile> OpenReadWrite(const std::string& name) override {
    return OpenRegular(name, O_RDWR);
  }

  std::unique_ptr<BinaryFile> OpenReadOnly(const std::string& name) override {
    return OpenRegular(name, O_RDONLY);
  }

  void WriteStandardOutput(std::string_view bytes) override {
    stdout_.append(bytes);
    const bool lineEnd = bytes.find('\n') != std::string_view::npos;
    if ((stdoutIsTerminal_ && lineEnd) || stdout_.size() >= kBlockSize) {
      FlushStandardOutput();
    }
  }

  void FlushStandardOutput() override {
    // A console that cannot take the output leaves nothing to report it on.
    (void)WriteAll(STDOUT_FILENO, stdout_.data(), stdout_.size());
    stdout_.clear();
  }

  void WriteStandardError(std::string_view bytes) override {
    (void)WriteAll(STDERR_FILENO, bytes.data(), bytes.size());
  }

  void WriteTerminal(char c) override {
    if (!terminalTried_) {
      terminalTried_ = true;
      terminal_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    // Without a controlling terminal (a job started by cron, say) the
    // progress is simply not shown.
    if (terminal_ >= 0) (void)WriteAll(terminal_, &c, 1);
  }

 private:
  static constexpr std::size_t kBlockSize = 8192;

  const bool stdoutIsTerminal_;
  std::string stdout_;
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

Platform& SystemPlatform() {
  // The program's first call comes before any file is opened.
  static const bool held = (HoldStandardStreams(), true);
  static PosixPlatform platform;
  (void)held;
  return platform;
}

std::string HostFileName(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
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
