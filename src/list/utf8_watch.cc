#include "list/utf8_watch.h"

#include <string_view>

#include "strings/sixteen_bytes.h"
#include "strings/utf8.h"

namespace kx {

std::string_view Utf8Watch::ListPart(std::string_view bytes) {
  if (ended_) return {};
  // A Ctrl-Z that opens a line ends the list: what a read delivers after
  // it (a pipe may) is no part of the list.
  for (std::size_t at = bytes.find('\x1A'); at != std::string_view::npos;
       at = bytes.find('\x1A', at + 1)) {
    const char before = at == 0 ? previous_ : bytes[at - 1];
    if (before == '\n') {
      ended_ = true;
      return bytes.substr(0, at);
    }
  }
  if (!bytes.empty()) previous_ = bytes.back();
  return bytes;
}

Result<std::size_t> Utf8Watch::Read(void* buffer, std::size_t size) {
  Result<std::size_t> got = source_.Read(buffer, size);
  if (!got.ok()) return got;
  const std::string_view bytes =
      ListPart(std::string_view(static_cast<const char*>(buffer), *got));
  if (head_.size() < 3) head_.append(bytes.substr(0, 3 - head_.size()));
  if (!judgeUtf8_) return got;
  // Once a byte is not UTF-8, the list is not, whatever follows.
  for (std::size_t at = 0; at < bytes.size() && !invalid_;) {
    if (pending_.empty()) {
      // ASCII, 64 bytes at a time, then byte by byte.
      while (at + 64 <= bytes.size() && !sixteen::AnyHigh64(bytes.data() + at)) {
        at += 64;
      }
      while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) {
        ++at;
      }
      if (at == bytes.size()) break;
    }
    pending_ += bytes[at++];
    char32_t code = 0;
    const std::size_t length = Utf8Sequence(pending_, code);
    if (length == 0) {
      invalid_ = true;
    } else if (length == pending_.size()) {
      ++sequences_;
      pending_.clear();
    }
  }
  return got;
}

bool Utf8Watch::StartsWithByteOrderMark() const {
  return head_ == "\xEF\xBB\xBF";
}

bool Utf8Watch::StartsWithUtf16Mark() const {
  return head_.rfind("\xFF\xFE", 0) == 0 || head_.rfind("\xFE\xFF", 0) == 0;
}

bool Utf8Watch::ReadsAsUtf8() const {
  return sequences_ > 0 && !invalid_ && pending_.empty();
}

}  // namespace kx
