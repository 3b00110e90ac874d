#ifndef KX_PLATFORM_PLATFORM_H_
#define KX_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The operating system as the program sees it: the environment, files opened
// by the names the suite composes, the two console streams and the terminal.
// This is the only seam to the system; tests put their own implementations
// behind it.
namespace kx {

// What a read delivered: `size` bytes, fewer than asked for at the end of
// the file or when the system reported an error (`failed`).
struct ReadResult {
  std::size_t size = 0;
  bool failed = false;
};

enum class LockResult {
  kLocked,     // this process now holds the lock
  kHeld,       // another process holds it (only when not waiting)
  kRefused,    // the system cannot lock this file
};

// An open file of bytes, read and written without any buffering of its own:
// every Write reaches the file before it returns.
class BinaryFile {
 public:
  virtual ~BinaryFile() = default;

  // Moves to `offset` bytes from the start of the file; false when the
  // system refuses the position (a negative offset, say, or any offset on a
  // stream).
  [[nodiscard]] virtual bool Seek(std::int32_t offset) = 0;

  // Reads up to `size` bytes. A file read at positions is read until `size`
  // bytes, the end or an error; a stream may deliver fewer bytes at a time,
  // and 0 without `failed` is its end.
  [[nodiscard]] virtual ReadResult Read(void* buffer, std::size_t size) = 0;

  // Writes all `size` bytes; false unless every one reached the file.
  [[nodiscard]] virtual bool Write(const void* data, std::size_t size) = 0;

  // Takes an exclusive advisory lock on the file, held until it is closed.
  // With `wait`, waits while another process holds it; without, reports
  // kHeld at once.
  [[nodiscard]] virtual LockResult Lock(bool wait) = 0;

  // Closes the file; false when the system reports an error. The file is
  // closed either way and takes no further calls.
  [[nodiscard]] virtual bool Close() = 0;
};

enum class OpenMode {
  kReadWrite,  // an existing regular file, read and written at positions
  kReadOnly,   // an existing regular file, read at positions
  kStream,     // anything that can be read but a directory, read once through
};

struct OpenResult {
  std::unique_ptr<BinaryFile> file;  // null when the open failed
  std::string name;    // the name as opened on this system
  std::string reason;  // the system's text for the failure
};

enum class Stream { kOut, kErr };

class Platform {
 public:
  virtual ~Platform() = default;

  // The value of the environment variable `name`, its name compared without
  // regard to ASCII case, the first matching entry counting; "" when absent.
  [[nodiscard]] virtual std::string Environment(std::string_view name) = 0;

  // Opens an existing file, never creating or truncating it.
  [[nodiscard]] virtual OpenResult Open(const std::string& name,
                                        OpenMode mode) = 0;

  // Whether `stream` is a terminal. What is written to a terminal may be
  // converted to the terminal's character set; what is written elsewhere
  // goes out byte for byte.
  [[nodiscard]] virtual bool IsTerminal(Stream stream) = 0;

  // Standard output: written out at each line end when it is a terminal, in
  // blocks otherwise, and at FlushStandardOutput, which is false once any
  // write of standard output has failed. After a failure nothing more is
  // written to it.
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  [[nodiscard]] virtual bool FlushStandardOutput() = 0;

  // Standard output as above, but never converted: the bytes go out as they
  // are, on a terminal too.
  virtual void WriteStandardOutputBytes(std::string_view bytes) = 0;

  // Standard error, written out at once, after what standard output holds.
  virtual void WriteStandardError(std::string_view bytes) = 0;

  // One character straight to the terminal, past any redirection of the
  // standard streams; dropped when there is no terminal.
  virtual void WriteTerminal(char c) = 0;

  // Ends the terminal's line after characters of WriteTerminal, where that
  // terminal is not standard output (whose next message ends the line).
  virtual void EndTerminalLine() = 0;
};

// The running system's implementation.
[[nodiscard]] Platform& SystemPlatform();

// The name under which a suite's file name is opened on this system: each
// backslash taken as a directory separator, and each path component that does
// not exist as written looked up among its directory's entries without regard
// to ASCII case.
[[nodiscard]] std::string HostFileName(const std::string& name);

}  // namespace kx

#endif  // KX_PLATFORM_PLATFORM_H_
