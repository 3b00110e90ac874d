#ifndef KX_PLATFORM_PLATFORM_SYSTEM_TEST_H_
#define KX_PLATFORM_PLATFORM_SYSTEM_TEST_H_

#include <string>

#include "platform/platform.h"

// What the tests that both systems share ask of the system they run on;
// each system's test file gives it.
namespace kx::test {

// A file that opens and cannot be read at its start; "" when this system
// has none.
[[nodiscard]] std::string UnreadableFile();

// `name` opened on `platform` for update, or to be read, as a file read at
// offsets either way.
inline Result<std::unique_ptr<RandomAccessFile>> OpenAreaFile(
    Platform& platform, const std::string& name, bool forUpdate) {
  if (!forUpdate) return platform.Open(name);
  auto opened = platform.OpenForUpdate(name);
  if (!opened.ok()) return std::move(opened).TakeStatus();
  return std::unique_ptr<RandomAccessFile>(std::move(*opened));
}

}  // namespace kx::test

#endif  // KX_PLATFORM_PLATFORM_SYSTEM_TEST_H_
