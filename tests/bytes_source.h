#ifndef KX_TESTS_BYTES_SOURCE_H_
#define KX_TESTS_BYTES_SOURCE_H_

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/text_mode.h"

namespace kx::test {

// A source for TextModeReader that hands out `bytes`, which must outlive it,
// at most `chunk` bytes per call.
inline TextModeReader::Source BytesSource(
    const std::string& bytes,
    std::size_t chunk = std::numeric_limits<std::size_t>::max()) {
  auto at = std::make_shared<std::size_t>(0);
  return [&bytes, chunk, at](char* buffer, std::size_t size) {
    const std::size_t n = std::min({size, chunk, bytes.size() - *at});
    std::memcpy(buffer, bytes.data() + *at, n);
    *at += n;
    return n;
  };
}

}  // namespace kx::test

#endif  // KX_TESTS_BYTES_SOURCE_H_
