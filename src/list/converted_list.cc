#include "list/converted_list.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "strings/utf8.h"

namespace kx {
namespace {

// The characters of code page 437 from 0x80 on.
constexpr char32_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr char32_t kByteOrderMark = 0xFEFF;

}  // namespace

int CodePage437Byte(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  // The upper half by character, looked up by halving.
  struct Entry {
    char32_t code;
    int byte;
  };
  static const std::vector<Entry> kByCode = [] {
    std::vector<Entry> entries;
    for (int i = 0; i < 128; ++i) entries.push_back({kUpperHalf[i], 0x80 + i});
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.code < b.code; });
    return entries;
  }();
  const auto found = std::lower_bound(
      kByCode.begin(), kByCode.end(), code,
      [](const Entry& entry, char32_t wanted) { return entry.code < wanted; });
  return found != kByCode.end() && found->code == code ? found->byte : -1;
}

ConvertedList::ConvertedList(ByteStream& source,
                             std::unique_ptr<TextDecoder> decoder)
    : source_(source), decoder_(std::move(decoder)) {}

ConvertedList::ConvertedList(ByteStream& source, FromUtf8)
    : source_(source) {}

bool ConvertedList::InvalidBefore(std::int64_t end) {
  bool any = false;
  while (!invalidAt_.empty() && invalidAt_.front() < end) {
    invalidAt_.pop_front();
    any = true;
  }
  return any;
}

void ConvertedList::Fill() {
  std::vector<char> block(kBlockSize);
  const ReadResult got = source_.Read(block.data(), block.size());
  if (got.failed) {
    failed_ = true;
    return;
  }
  ended_ = got.size == 0;
  readyAt_ += static_cast<std::int64_t>(ready_.size());
  ready_.clear();
  delivered_ = 0;
  if (decoder_ == nullptr) {
    pending_.append(block.data(), got.size);
    DecodeUtf8();
    return;
  }
  decoded_.clear();
  decoder_->Decode(block.data(), got.size, ended_, decoded_);
  for (const char32_t code : decoded_) Put(code);
}

void ConvertedList::Put(char32_t code) {
  if (!started_) {
    started_ = true;
    if (code == kByteOrderMark) return;
  }
  if (code == TextDecoder::kInvalid) {
    invalidAt_.push_back(readyAt_ + static_cast<std::int64_t>(ready_.size()));
    ready_ += '?';
    return;
  }
  const int byte = CodePage437Byte(code);
  ready_ += byte < 0 ? '?' : static_cast<char>(byte);
}

void ConvertedList::DecodeUtf8() {
  const std::string_view bytes(pending_);
  ready_.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t run = at;
    while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) {
      ++run;
    }
    if (run > at) {
      started_ = true;
      ready_.append(bytes.data() + at, run - at);
      at = run;
      continue;
    }
    char32_t code = 0;
    std::size_t length = Utf8Sequence(bytes.substr(at), code);
    if (length != 0 && at + length > bytes.size()) {
      if (!ended_) break;  // the next block completes it
      length = 0;          // cut short by the end of the list
    }
    if (length == 0) {
      Put(TextDecoder::kInvalid);
      ++at;
      continue;
    }
    Put(code);
    at += length;
  }
  pending_.erase(0, at);
}

ReadResult ConvertedList::Read(void* buffer, std::size_t size) {
  while (delivered_ == ready_.size()) {
    if (failed_) return {0, true};
    if (ended_) return {0, false};
    Fill();
  }
  const std::size_t n = std::min(size, ready_.size() - delivered_);
  std::memcpy(buffer, ready_.data() + delivered_, n);
  delivered_ += n;
  return {n, false};
}

}  // namespace kx
