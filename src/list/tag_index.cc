#include "list/tag_index.h"

#include "strings/string_routines.h"

namespace kx {
namespace {

// The first word of an entry as the word routines take it: the first run of
// characters other than the space.
std::string_view FirstWord(const char* text) {
  while (*text == ' ') ++text;
  const char* end = text;
  while (*end != '\0' && *end != ' ') ++end;
  return {text, static_cast<std::size_t>(end - text)};
}

// FNV-1a over the upper-cased bytes.
std::uint32_t Hash(std::string_view word) {
  std::uint32_t hash = 2166136261u;
  for (const char c : word) {
    hash ^= static_cast<unsigned char>(UpperCaseChar(c));
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

std::size_t TagIndex::Probe(std::string_view word, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].tag >= 0 &&
         !(slots_[i].hash == hash &&
           EqualIgnoringCase(word, tags_[static_cast<std::size_t>(slots_[i].tag)]))) {
    i = (i + 1) & mask;
  }
  return i;
}

TagIndex::TagIndex(const std::vector<std::string>& tags,
                   const TextList& list) {
  std::size_t size = 16;
  while (size < 2 * tags.size()) size *= 2;
  slots_.assign(size, Slot{});
  std::size_t unfilled = 0;
  for (const std::string& tag : tags) {
    const std::uint32_t hash = Hash(tag);
    Slot& slot = slots_[Probe(tag, hash)];
    if (slot.tag < 0) {
      slot.tag = static_cast<std::int32_t>(tags_.size());
      tags_.push_back(UpperCased(tag));
      slot.hash = hash;
      ++unfilled;
    }
  }
  // One pass in list order; the first entry with a tag keeps it, and the
  // pass ends as soon as every tag has its entry.
  const std::int32_t count = list.count();
  for (std::int32_t n = 1; n <= count && unfilled > 0; ++n) {
    const std::string_view word = FirstWord(list.ListText(n));
    Slot& slot = slots_[Probe(word, Hash(word))];
    if (slot.tag >= 0 && slot.position == 0) {
      slot.position = n;
      --unfilled;
    }
  }
}

std::int32_t TagIndex::Find(std::string_view tag) const {
  const Slot& slot = slots_[Probe(tag, Hash(tag))];
  return slot.tag >= 0 ? slot.position : 0;
}

}  // namespace kx
