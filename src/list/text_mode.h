#ifndef KX_LIST_TEXT_MODE_H_
#define KX_LIST_TEXT_MODE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "strings/sixteen_bytes.h"

// Reads lines of a text file under the rules of the console platform's text
// mode, over any source of raw bytes:
// - every carriage return is dropped, and the byte after it is delivered
//   without being looked at for a further carriage return;
// - the byte 0x1A (Ctrl-Z) is never delivered: before any character of a
//   line it ends the file, after characters of a line it ends that line;
// - a read delivers at most capacity - 1 characters and stops after "\n".
namespace kx {

// How many bytes the reader asks its source for at a time: a list of the
// everyday size takes a few reads, and the block, freed after the list is
// read, is room for the table of matches made next.
inline constexpr std::size_t kTextModeBlockSize = 64 * 1024;

class TextModeReader {
 public:
  // Reads `source` (which must outlive it) block by block; a read of 0
  // bytes is its end.
  explicit TextModeReader(ByteStream& source);

  // Reads the next line into `line`, which holds `capacity` bytes (at least
  // 2), and terminates it; the "\n" that ended it is kept. Returns the
  // number of characters read (zero bytes among them), or 0, with `line`
  // unchanged, when the file has ended before any character; the source's
  // failure when a read failed, from then on (what the line held before
  // it is not delivered).
  //   source "AB\r\nCD"  gives  "AB\n" (3), then "CD" (2), then 0
  [[nodiscard]] Result<std::size_t> ReadLine(char* line, std::size_t capacity);

  // The next line without a copy, when no rule but the line end touches it:
  // it lies whole in the block read last, ends in "\n" or "\r\n", holds no
  // other carriage return, no Ctrl-Z and no zero byte, and ReadLine with
  // `capacity` would give it whole. Then `text` points at its characters in
  // the block, ended by a zero byte written over its line end, `length`
  // says how many there are (the line end not counted), and the line is
  // read. Otherwise nothing is read, and ReadLine gives the next line. The
  // text stays valid until the next read.
  //   block "AB\r\nCD"  gives  "AB" (2), then false (ReadLine gives "CD")
  [[nodiscard]] bool PlainLine(std::size_t capacity, const char*& text,
                               std::size_t& length);

  // How many bytes of the source the lines read so far took, their line
  // ends, carriage returns and Ctrl-Z included.
  [[nodiscard]] std::int64_t Position() const {
    return base_ + static_cast<std::int64_t>(next_);
  }

  // Whether the line that ReadLine gave last holds a zero byte.
  [[nodiscard]] bool LineHeldZero() const { return lineHeldZero_; }

 private:
  static constexpr int kEnd = -1;
  static constexpr char kCtrlZ = 0x1A;

  int NextByte();

  // The position of the first `c` in the block from `from` on, looked for
  // up to `limit` (at most filled_); `limit` when none stands before it.
  [[nodiscard]] std::size_t Find(char c, std::size_t from,
                                 std::size_t limit) const;

  // The first `c` from next_ on, or `limit` or a position past it when none
  // stands before `limit`; `known` is what was found last, the next `c`
  // or a position before which none stands.
  [[nodiscard]] std::size_t Next(char c, std::size_t known,
                                 std::size_t limit) const;

  ByteStream& source_;
  // A block read, then the zero byte that stands after it.
  PaddedBlock buffer_;
  std::int64_t base_ = 0;  // the source's bytes before the block
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  // The next in the block from next_ on, or a position before which none
  // stands (filled_ at most); a position at or before next_ is one not
  // looked for since then.
  std::size_t carriageReturnAt_ = 0;
  std::size_t ctrlZAt_ = 0;
  std::size_t zeroAt_ = 0;
  bool lineHeldZero_ = false;
  bool ended_ = false;
  Status failure_;  // of the source's read that failed, which ended it
};

// Inline, as it is the reading of most lines.
inline bool TextModeReader::PlainLine(std::size_t capacity, const char*& text,
                                      std::size_t& length) {
  if (ended_ || next_ >= filled_) return false;
  // A line end at or after `limit` would leave no room for the "\n".
  const std::size_t limit = next_ + (capacity - 1);
  std::size_t at = next_;
  std::size_t after = 0;
  for (;;) {
    at = sixteen::FindControl(buffer_.data(), at, limit);
    if (at >= limit) return false;
    const char c = buffer_[at];
    if (c == '\n') {
      after = at + 1;
      break;
    }
    // The byte after the block is a zero byte, never a "\n".
    if (c == '\r' && buffer_[at + 1] == '\n') {
      after = at + 2;
      break;
    }
    if (c == '\r' || c == kCtrlZ || c == '\0') return false;
    ++at;  // any other control character is an ordinary one
  }
  buffer_[at] = '\0';
  text = buffer_.data() + next_;
  length = at - next_;
  next_ = after;
  lineHeldZero_ = false;
  return true;
}

}  // namespace kx

#endif  // KX_LIST_TEXT_MODE_H_
