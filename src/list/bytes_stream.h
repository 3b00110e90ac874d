#ifndef KX_LIST_BYTES_STREAM_H_
#define KX_LIST_BYTES_STREAM_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

// A list held in memory, read as a stream: for a list that the program
// makes itself, and for the tests' and fuzzers' lists.
namespace kx {

// The bytes of `bytes`, read once through; with `sizes`, each read
// delivers at most the next of them in turn (over again from the first),
// as a pipe delivers what it has.
class BytesStream : public ByteStream {
 public:
  explicit BytesStream(std::string bytes, std::vector<std::size_t> sizes = {})
      : bytes_(std::move(bytes)), sizes_(std::move(sizes)) {}

  Result<std::size_t> Read(void* buffer, std::size_t size) override {
    std::size_t n = std::min(size, bytes_.size() - at_);
    if (!sizes_.empty()) n = std::min(n, sizes_[reads_++ % sizes_.size()]);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  [[nodiscard]] std::optional<FileIdentity> Identity() const override {
    return std::nullopt;
  }
  Status Close() override { return {}; }

 private:
  const std::string bytes_;
  const std::vector<std::size_t> sizes_;
  std::size_t at_ = 0;
  std::size_t reads_ = 0;
};

}  // namespace kx

#endif  // KX_LIST_BYTES_STREAM_H_
