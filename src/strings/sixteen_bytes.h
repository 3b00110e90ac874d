#ifndef KX_STRINGS_SIXTEEN_BYTES_H_
#define KX_STRINGS_SIXTEEN_BYTES_H_

#include <cstddef>
#include <cstring>
#include <memory>

// Sixteen bytes of a text looked at together: the fast paths of the list
// readers. The build chooses the code behind them: the compilers' vector
// types (strings/vector), or with KX_SCALAR plain C++ one byte at a time
// (strings/plain), which the same tests hold to the same results.
//
// Each routine may read up to kReadPast bytes beyond the last byte it
// looks at: a buffer they scan is a PaddedBlock.
namespace kx {

// How far past what they look at the fast paths may read.
inline constexpr std::size_t kReadPast = 64;

// A block of `size()` bytes, then kReadPast more that hold zero bytes: a
// terminator may stand just past the block, and the fast paths may read on
// from any byte of it.
class PaddedBlock {
 public:
  // Whether the block's own bytes start as zero bytes too, or as nothing
  // in particular, for a block that a read fills before anything looks at
  // it (which then sees that no byte past what it filled is looked at
  // before it is set).
  enum class Contents { kZero, kUnset };

  explicit PaddedBlock(std::size_t size, Contents contents = Contents::kZero)
      : bytes_(new char[size + kReadPast]), size_(size) {
    const std::size_t from = contents == Contents::kZero ? 0 : size;
    std::memset(bytes_.get() + from, 0, size + kReadPast - from);
  }
  [[nodiscard]] char* data() { return bytes_.get(); }
  [[nodiscard]] const char* data() const { return bytes_.get(); }
  char& operator[](std::size_t at) { return bytes_[at]; }
  char operator[](std::size_t at) const { return bytes_[at]; }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

}  // namespace kx

// kx::sixteen:
//   FirstHigh(p)      the first byte from 0x80 on of the sixteen at p, or 16
//   SpaceBits(p)      the spaces among the sixteen at p, as sixteen bits,
//                     the first byte's lowest
//   ControlBits(p)    the bytes below 0x20 and 0x7F among the sixteen at p,
//                     as sixteen bits
//   AnyHigh64(p)      whether one of the 64 at p is 0x80 or more
//   CleanSixteen(p, skip)
//                     puts a space in place of each of the sixteen at p,
//                     past the first `skip` of them (0 to 15; 0 if not
//                     given), that an entry's cleaning replaces
//                     (CleanedAway, strings/entry_cleaning.h)
//   FindControl(data, from, limit)
//                     the position of the first byte below 0x20 in data from
//                     `from` on, looked for up to `limit`: a position at or
//                     after `limit` when there is none before it. One such
//                     byte must stand before the end of data.
#include "sixteen_bytes_impl.h"

#endif  // KX_STRINGS_SIXTEEN_BYTES_H_
