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

// An open file of bytes, read and written without any buffering of its own:
// every Write reaches the file before it returns.
class BinaryFile {
 public:
  virtual ~BinaryFile() = default;

  // Moves to `offset` bytes from the start of the file; false when the
  // system refuses the position (a negative offset, say).
  [[nodiscard]] virtual bool Seek(std::int32_t offset) = 0;

  // Reads up to `size` bytes and returns how many were read; fewer than
  // `size` means the end of the file or a read error.
  [[nodiscard]] virtual std::size_t Read(void* buffer, std::size_t size) = 0;

  // Writes all `size` bytes; false unless every one reached the file.
  [[nodiscard]] virtual bool Write(const void* data, std::size_t size) = 0;

  // Closes the file; false when the system reports an error. The file is
  // closed either way and takes no further calls.
  [[nodiscard]] virtual bool Close() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The value of the environment variable `name`, its name compared without
  // regard to ASCII case, the first matching entry counting; "" when absent.
  [[nodiscard]] virtual std::string Environment(std::string_view name) = 0;

  // Opens an existing regular file for reading and writing, never creating or
  // truncating it; null when that is not possible.
  [[nodiscard]] virtual std::unique_ptr<BinaryFile> OpenReadWrite(
      const std::string& name) = 0;

  // Opens an existing regular file for reading only; null when that is not
  // possible.
  [[nodiscard]] virtual std::unique_ptr<BinaryFile> OpenReadOnly(
      const std::string& name) = 0;

  // Standard output: written out at each line end when it is a terminal, in
  // blocks otherwise, and at FlushStandardOutput.
  virtual void WriteStandardOutput(std::string_view bytes) = 0;
  virtual void FlushStandardOutput() = 0;

  // Standard error, written out at once.
  virtual void WriteStandardError(std::string_view bytes) = 0;

  // One character straight to the terminal, past any redirection of the
  // standard streams; dropped when there is no terminal.
  virtual void WriteTerminal(char c) = 0;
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
