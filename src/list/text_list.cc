#include "list/text_list.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <memory>
#include <vector>

namespace kx {
namespace {

// Entries are stored end to end, each with its terminator, in blocks of
// kBlockSize bytes that never move once allocated, and are reached through a
// table of their starts. So a fetch by position costs the same for every
// position, an entry costs no allocation of its own, and the list never
// copies what it already holds as it grows.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

struct TextList {
  std::vector<std::unique_ptr<char[]>> blocks;
  std::size_t blockUsed = kBlockSize;  // bytes used in the last block
  std::vector<const char*> entries;
};

TextList list;

}  // namespace

void ListCreate() { ListFree(); }

void ListAppend(const char* text) { ListAppend(text, std::strlen(text)); }

void ListAppend(const char* text, std::size_t length) {
  // Positions are 32-bit; a list that would outgrow them is refused like one
  // that outgrows memory.
  if (list.entries.size() >= static_cast<std::size_t>(INT32_MAX)) {
    throw std::bad_alloc();
  }
  if (length > kListTextMax) length = kListTextMax;
  if (kBlockSize - list.blockUsed < length + 1) {
    // Not cleared: every byte is written before it is read.
    list.blocks.emplace_back(new char[kBlockSize]);
    list.blockUsed = 0;
  }
  char* slot = list.blocks.back().get() + list.blockUsed;
  std::memcpy(slot, text, length);
  slot[length] = '\0';
  // The entry counts only once its position is stored, so a failed
  // allocation leaves the list as it was.
  list.entries.push_back(slot);
  list.blockUsed += length + 1;
}

const char* ListText(std::int32_t n) {
  if (n < 1 || n > ListCount()) return "";
  return list.entries[static_cast<std::size_t>(n) - 1];
}

char* ListGet(char* buffer, std::int32_t n) {
  const char* text = ListText(n);
  std::memcpy(buffer, text, std::strlen(text) + 1);
  return buffer;
}

std::int32_t ListCount() {
  return static_cast<std::int32_t>(list.entries.size());
}

void ListFree() {
  list.entries.clear();
  list.entries.shrink_to_fit();
  list.blocks.clear();
  list.blocks.shrink_to_fit();
  list.blockUsed = kBlockSize;
}

}  // namespace kx
