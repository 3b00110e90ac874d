#include "list/text_mode.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kx {
namespace {

constexpr std::size_t kBlockSize = kTextModeBlockSize;

}  // namespace

std::size_t TextModeReader::Find(char c, std::size_t from,
                                 std::size_t limit) const {
  const void* at = std::memchr(buffer_.data() + from, c, limit - from);
  return at == nullptr
             ? limit
             : static_cast<std::size_t>(static_cast<const char*>(at) - buffer_.data());
}

std::size_t TextModeReader::Next(char c, std::size_t known,
                                 std::size_t limit) const {
  if (known >= limit) return known;
  if (known > next_ && buffer_[known] == c) return known;
  return Find(c, std::max(known, next_), limit);
}

TextModeReader::TextModeReader(ByteStream& source)
    : source_(source), buffer_(kBlockSize, PaddedBlock::Contents::kUnset) {}

int TextModeReader::NextByte() {
  if (ended_) return kEnd;
  if (next_ == filled_) {
    base_ += static_cast<std::int64_t>(filled_);
    Result<std::size_t> got = source_.Read(buffer_.data(), kBlockSize);
    filled_ = got.ok() ? std::min(*got, kBlockSize) : 0;
    // The terminator, and what the fast paths read past it: the block's
    // bytes past a short read were never set.
    std::memset(buffer_.data() + filled_, 0,
                std::min(kReadPast + 1, kBlockSize + kReadPast - filled_));
    next_ = 0;
    // Where the block's next carriage return, Ctrl-Z and zero byte are is
    // looked for when a copied line first needs it: most blocks' lines
    // are read in place, and never need it.
    carriageReturnAt_ = 0;
    ctrlZAt_ = 0;
    zeroAt_ = 0;
    if (filled_ == 0) {
      ended_ = true;
      failure_ = std::move(got).TakeStatus();
      return kEnd;
    }
  }
  return static_cast<unsigned char>(buffer_[next_++]);
}

Result<std::size_t> TextModeReader::ReadLine(char* line,
                                             std::size_t capacity) {
  lineHeldZero_ = false;
  if (!failure_.ok()) return failure_;
  if (ended_) return std::size_t{0};
  std::size_t length = 0;
  while (length + 1 < capacity) {
    if (next_ == filled_) {
      const int c = NextByte();  // refills the buffer, or finds the end
      if (c == kEnd) break;
      --next_;
    }
    // Ordinary bytes are copied in runs up to the first byte that has a rule
    // of its own; only that byte is then taken one by one. Where the next
    // carriage return and Ctrl-Z are is kept, so that no byte is searched
    // twice for either; each is looked for only as far as this line could
    // reach.
    // At or before next_, a position may be one not looked for yet.
    const char* begin = buffer_.data() + next_;
    const std::size_t room = std::min(filled_ - next_, capacity - 1 - length);
    carriageReturnAt_ = Next('\r', carriageReturnAt_, next_ + room);
    ctrlZAt_ = Next(kCtrlZ, ctrlZAt_, next_ + room);
    const std::size_t special = std::min(carriageReturnAt_, ctrlZAt_) - next_;
    std::size_t run = std::min(room, special);
    bool lineEnd = false;
    if (const void* at = std::memchr(begin, '\n', run)) {
      run = static_cast<std::size_t>(static_cast<const char*>(at) - begin) + 1;
      lineEnd = true;
    }
    zeroAt_ = Next('\0', zeroAt_, next_ + room);
    lineHeldZero_ = lineHeldZero_ || zeroAt_ < next_ + run;
    std::memcpy(line + length, begin, run);
    length += run;
    next_ += run;
    if (lineEnd) break;
    if (run == room) continue;

    // The usual case of a carriage return: a CR LF line end within the
    // block, which ends the line as its LF.
    if (next_ + 1 < filled_ && buffer_[next_] == '\r' && buffer_[next_ + 1] == '\n') {
      line[length++] = '\n';
      next_ += 2;
      break;
    }
    int c = NextByte();  // a carriage return or a Ctrl-Z
    if (c == '\r') {
      c = NextByte();  // taken without the carriage-return check
      if (c == kEnd) break;
      if (c != kCtrlZ) {
        lineHeldZero_ = lineHeldZero_ || c == '\0';
        line[length++] = static_cast<char>(c);
        if (c == '\n') break;
        continue;
      }
    }
    // Nothing after a Ctrl-Z that opens a line is ever read.
    if (length == 0) ended_ = true;
    break;
  }
  if (!failure_.ok()) return failure_;
  if (length > 0) line[length] = '\0';
  return length;
}

}  // namespace kx
