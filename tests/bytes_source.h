#ifndef KX_TESTS_BYTES_SOURCE_H_
#define KX_TESTS_BYTES_SOURCE_H_

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/platform.h"

namespace kx::test {

// A stream for TextModeReader that hands out `bytes`, which must outlive
// it, at most `chunk` bytes per read. With `failAtEnd`, the read after the
// last byte reports a read error instead of the end. `Reads` counts the
// reads asked for.
class BytesSource : public ByteStream {
 public:
  explicit BytesSource(const std::string& bytes,
                       std::size_t chunk = std::numeric_limits<std::size_t>::max(),
                       bool failAtEnd = false)
      : bytes_(bytes), chunk_(chunk), failAtEnd_(failAtEnd) {}

  Result<std::size_t> Read(void* buffer, std::size_t size) override {
    ++reads_;
    const std::size_t n = std::min({size, chunk_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    if (n == 0 && failAtEnd_) return Status::IoError("Input/output error");
    return n;
  }
  [[nodiscard]] std::optional<FileIdentity> Identity() const override {
    return std::nullopt;
  }
  Status Close() override { return {}; }
  [[nodiscard]] std::size_t Reads() const { return reads_; }

 private:
  const std::string& bytes_;
  const std::size_t chunk_;
  const bool failAtEnd_;
  std::size_t at_ = 0;
  std::size_t reads_ = 0;
};

}  // namespace kx::test

#endif  // KX_TESTS_BYTES_SOURCE_H_
