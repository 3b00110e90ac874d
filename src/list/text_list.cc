#include "list/text_list.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace kx {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kFirstStarts = std::size_t{1} << 14;

}  // namespace

void TextList::Append(const char* text) {
  Append(text, std::strlen(text));
}

void TextList::Append(const char* text, std::size_t length) {
  if (length > kListTextMax) length = kListTextMax;
  std::memcpy(Reserve(length), text, length);
  Commit(length);
}

char* TextList::ReserveInNewBlock(std::size_t maximum) {
  if (entries_.size() >= static_cast<std::size_t>(INT32_MAX)) {
    throw std::bad_alloc();
  }
  if (blockRoom_ - blockUsed_ < maximum + 1) {
    // Not cleared: every byte is written before it is read.
    blocks_.emplace_back(new char[kBlockSize]);
    block_ = blocks_.back().get();
    blockRoom_ = kBlockSize;
    // Room for the starts of the first entries is taken at once, and only
    // what is written of it is touched, where a table grown step by step
    // leaves every smaller table it outgrew behind.
    if (blocks_.size() == 1) entries_.reserve(kFirstStarts);
    blockUsed_ = 0;
  }
  reserved_ = block_ + blockUsed_;
  return reserved_;
}


}  // namespace kx
