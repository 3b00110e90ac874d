#ifndef KX_APP_LINE_BUFFER_H_
#define KX_APP_LINE_BUFFER_H_

#include <cstddef>

namespace kx {

inline constexpr std::size_t kLineBufferSize = 256;

// The run's one line buffer: the current list line while the list is read,
// then the description that a tag lookup found.
[[nodiscard]] char* LineBuffer();

}  // namespace kx

#endif  // KX_APP_LINE_BUFFER_H_
