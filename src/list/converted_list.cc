#include "list/converted_list.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "strings/sixteen_bytes.h"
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

// Every character of the upper half is below U+2600: its byte, by
// character, in a table made as the program is compiled; 0 where the code
// page has none.
constexpr char32_t kTableEnd = 0x2600;
struct ByCode {
  unsigned char byte[kTableEnd];
  constexpr ByCode() : byte() {
    for (int i = 0; i < 128; ++i) byte[kUpperHalf[i]] = static_cast<unsigned char>(0x80 + i);
  }
};
constexpr ByCode kByCode;

// The byte of each character of two bytes in UTF-8 (U+0080 to U+07FF), "?"
// where the code page has none.
struct TwoByte {
  unsigned char byte[0x800];
  constexpr TwoByte() : byte() {
    for (int code = 0x80; code < 0x800; ++code) {
      byte[code] = kByCode.byte[code] != 0 ? kByCode.byte[code] : '?';
    }
  }
};
constexpr TwoByte kTwoByte;

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr char32_t kByteOrderMark = 0xFEFF;

}  // namespace

char32_t CodePage437Character(unsigned char byte) {
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

std::string CodePage437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += '?';
      continue;
    }
    if (byte < 0x80) {
      out += c;
      continue;
    }
    const char32_t code = CodePage437Character(byte);
    if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

int CodePage437Byte(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  if (code >= kTableEnd || kByCode.byte[code] == 0) return -1;
  return kByCode.byte[code];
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
  std::vector<char>& block = block_;
  block.resize(kBlockSize);
  Result<std::size_t> got = source_.Read(block.data(), block.size());
  if (!got.ok()) {
    failure_ = std::move(got).TakeStatus();
    return;
  }
  const std::size_t size = *got;
  ended_ = size == 0;
  readyAt_ += static_cast<std::int64_t>(readySize_);
  readySize_ = 0;
  delivered_ = 0;
  if (decoder_ == nullptr) {
    Reserve(size + pending_.size());
    (void)DecodeInput(std::string_view(block.data(), size), ready_.data(),
                      readySize_);
    return;
  }
  decoded_.clear();
  decoder_->Decode(block.data(), size, ended_, decoded_);
  Reserve(decoded_.size());
  char* const first = ready_.data();
  char* out = first;
  for (const char32_t code : decoded_) out = Put(code, out, readyAt_ + (out - first));
  readySize_ = static_cast<std::size_t>(out - first);
}

char* ConvertedList::Put(char32_t code, char* out, std::int64_t at) {
  if (!started_) {
    started_ = true;
    if (code == kByteOrderMark) return out;
  }
  if (code == TextDecoder::kInvalid) {
    invalidAt_.push_back(at);
    *out = '?';
    return out + 1;
  }
  const int byte = CodePage437Byte(code);
  *out = byte < 0 ? '?' : static_cast<char>(byte);
  return out + 1;
}

void ConvertedList::Reserve(std::size_t size) {
  if (ready_.size() < readySize_ + size) ready_.resize(readySize_ + size);
}

std::size_t ConvertedList::DecodeUtf8(std::string_view bytes, char* first,
                                      std::size_t& produced) {
  // A character of code page 437 is never longer than its UTF-8, and a "?"
  // for an invalid byte is one byte too.
  char* out = first;
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  // A character put out means the list has started: one that the loop
  // puts itself is noted only before a call of Put, which asks, and at
  // the end.
  auto put = [&](char32_t code) {
    if (out != first) started_ = true;
    out = Put(code, out, readyAt_ + (out - first));
  };
  // Two bytes, the form of most letters beyond ASCII, at once: never a
  // byte-order mark, never invalid.
  auto twoByte = [](unsigned char lead, unsigned char next) {
    return lead >= 0xC2 && lead <= 0xDF && (next & 0xC0) == 0x80;
  };
  auto decodeTwo = [](unsigned char lead, unsigned char next) {
    return static_cast<char>(kTwoByte.byte[(lead & 0x1F) << 6 | (next & 0x3F)]);
  };
  while (at < end) {
    // ASCII as it is, up to sixteen bytes at a time: all sixteen are
    // copied, and those from the first beyond ASCII on are written over.
    // The byte beyond ASCII then has fifteen more after it, and a letter
    // of two bytes there is taken at once.
    if (end - at >= 16) {
      const std::size_t ascii = sixteen::FirstHigh(at);
      std::memcpy(out, at, 16);
      out += ascii;
      at += ascii;
      if (ascii == 16) continue;
      const auto lead = static_cast<unsigned char>(at[0]);
      const auto next = static_cast<unsigned char>(at[1]);
      if (twoByte(lead, next)) {
        *out++ = decodeTwo(lead, next);
        at += 2;
        continue;
      }
    }
    const auto lead = static_cast<unsigned char>(*at);
    if (lead < 0x80) {
      *out++ = *at++;
      continue;
    }
    if (end - at >= 2 && twoByte(lead, static_cast<unsigned char>(at[1]))) {
      *out++ = decodeTwo(lead, static_cast<unsigned char>(at[1]));
      at += 2;
      continue;
    }
    char32_t code = 0;
    std::size_t length =
        Utf8Sequence(std::string_view(at, static_cast<std::size_t>(end - at)), code);
    if (length != 0 && length > static_cast<std::size_t>(end - at)) {
      if (!ended_) break;  // the next block completes it
      length = 0;          // cut short by the end of the list
    }
    if (length == 0) {
      put(TextDecoder::kInvalid);
      ++at;
      continue;
    }
    put(code);
    at += length;
  }
  if (out != first) started_ = true;
  produced = static_cast<std::size_t>(out - first);
  return static_cast<std::size_t>(at - bytes.data());
}

std::size_t ConvertedList::DecodeInput(std::string_view block, char* out,
                                       std::size_t& produced) {
  // A sequence that the last block cut short is decoded with this one.
  if (pending_.empty()) {
    const std::size_t used = DecodeUtf8(block, out, produced);
    pending_.assign(block.substr(used));
    return used;
  }
  pending_.append(block);
  const std::size_t used = DecodeUtf8(pending_, out, produced);
  pending_.erase(0, used);
  return used;
}

Result<std::size_t> ConvertedList::ReadUtf8(char* buffer, std::size_t size) {
  // The stream's position of `buffer`, where nothing is ready.
  readyAt_ += static_cast<std::int64_t>(readySize_);
  readySize_ = 0;
  delivered_ = 0;
  for (;;) {
    if (!failure_.ok()) return failure_;
    if (ended_) return std::size_t{0};
    // No more is read than `buffer` takes once converted, with the bytes
    // of a sequence cut short before them.
    const std::size_t room = std::min(size - pending_.size(), kBlockSize);
    if (block_.size() < room) block_.resize(room);
    Result<std::size_t> got = source_.Read(block_.data(), room);
    if (!got.ok()) {
      failure_ = std::move(got).TakeStatus();
      continue;
    }
    ended_ = *got == 0;
    std::size_t produced = 0;
    (void)DecodeInput(std::string_view(block_.data(), *got), buffer, produced);
    if (produced > 0) {
      readyAt_ += static_cast<std::int64_t>(produced);
      return produced;
    }
  }
}

Result<std::size_t> ConvertedList::Read(void* buffer, std::size_t size) {
  // UTF-8 is decoded straight into the reader's buffer, when nothing
  // converted waits and the buffer takes a whole sequence.
  if (decoder_ == nullptr && delivered_ == readySize_ && size >= 4) {
    return ReadUtf8(static_cast<char*>(buffer), size);
  }
  while (delivered_ == readySize_) {
    if (!failure_.ok()) return failure_;
    if (ended_) return std::size_t{0};
    Fill();
  }
  const std::size_t n = std::min(size, readySize_ - delivered_);
  std::memcpy(buffer, ready_.data() + delivered_, n);
  delivered_ += n;
  return n;
}

}  // namespace kx
