#include "platform/text_mode.h"

#include <utility>

namespace kx {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

TextModeReader::TextModeReader(Source source)
    : source_(std::move(source)), buffer_(kBlockSize) {}

int TextModeReader::NextByte() {
  if (ended_) return kEnd;
  if (next_ == filled_) {
    filled_ = source_(buffer_.data(), buffer_.size());
    next_ = 0;
    if (filled_ == 0) {
      ended_ = true;
      return kEnd;
    }
  }
  return static_cast<unsigned char>(buffer_[next_++]);
}

bool TextModeReader::ReadLine(char* line, std::size_t capacity) {
  std::size_t length = 0;
  while (length + 1 < capacity) {
    int c = NextByte();
    if (c == '\r') c = NextByte();  // the byte after it is taken unchecked
    if (c == kEnd) break;
    if (c == kCtrlZ) {
      // Nothing after a Ctrl-Z that opens a line is ever read.
      if (length == 0) ended_ = true;
      break;
    }
    line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (length == 0) return false;
  line[length] = '\0';
  return true;
}

}  // namespace kx
