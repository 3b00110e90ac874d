#ifndef KX_TESTS_BYTES_SOURCE_H_
#define KX_TESTS_BYTES_SOURCE_H_

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "list/text_mode.h"

namespace kx::test {

// A source for TextModeReader that hands out `bytes`, which must outlive it,
// at most `chunk` bytes per call. With `failAtEnd`, the call after the last
// byte reports a read error instead of the end.
inline TextModeReader::Source BytesSource(
    const std::string& bytes,
    std::size_t chunk = std::numeric_limits<std::size_t>::max(),
    bool failAtEnd = false) {
  auto at = std::make_shared<std::size_t>(0);
  return [&bytes, chunk, at, failAtEnd](char* buffer, std::size_t size) {
    const std::size_t n = std::min({size, chunk, bytes.size() - *at});
    std::memcpy(buffer, bytes.data() + *at, n);
    *at += n;
    return ReadResult{n, n == 0 && failAtEnd, n == 0 && failAtEnd ? "Input/output error" : ""};
  };
}

}  // namespace kx::test

#endif  // KX_TESTS_BYTES_SOURCE_H_
