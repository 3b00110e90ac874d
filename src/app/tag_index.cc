#include "app/tag_index.h"

#include "list/text_list.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

// Open addressing with linear probing, at most half full. A slot holds a
// tag's hash, so that most probes are settled without comparing bytes.
struct Slot {
  std::string_view tag;  // empty data() marks an empty slot
  std::uint32_t hash = 0;
  std::int32_t position = 0;  // first entry with this tag; 0 for none yet
};

std::vector<Slot> slots;

unsigned char Upper(char c) {
  return static_cast<unsigned char>(UpperCaseChar(c));
}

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
    hash ^= Upper(c);
    hash *= 16777619u;
  }
  return hash;
}

// Whether `word` upper-cased is `upper`, byte for byte and in length.
bool SameUpper(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Upper(word[i]) !=
        static_cast<unsigned char>(upper[i])) {
      return false;
    }
  }
  return true;
}

// The slot that holds `word` (compared upper-cased), or the empty slot where
// it would go.
Slot& Probe(std::string_view word, std::uint32_t hash) {
  const std::size_t mask = slots.size() - 1;
  std::size_t i = hash & mask;
  while (slots[i].tag.data() != nullptr &&
         !(slots[i].hash == hash && SameUpper(word, slots[i].tag))) {
    i = (i + 1) & mask;
  }
  return slots[i];
}

}  // namespace

void TagIndexBuild(const std::vector<std::string_view>& upperTags) {
  std::size_t size = 16;
  while (size < 2 * upperTags.size()) size *= 2;
  slots.assign(size, Slot{});
  std::size_t unfilled = 0;
  for (const std::string_view tag : upperTags) {
    const std::uint32_t hash = Hash(tag);
    Slot& slot = Probe(tag, hash);
    if (slot.tag.data() == nullptr) {
      // An empty tag still needs a non-null view to mark its slot as used.
      slot.tag = tag.data() != nullptr ? tag : std::string_view("", 0);
      slot.hash = hash;
      ++unfilled;
    }
  }
  // One pass in list order; the first entry with a tag keeps it, and the
  // pass ends as soon as every tag has its entry.
  const std::int32_t count = ListCount();
  for (std::int32_t n = 1; n <= count && unfilled > 0; ++n) {
    const std::string_view word = FirstWord(ListText(n));
    Slot& slot = Probe(word, Hash(word));
    if (slot.tag.data() != nullptr && slot.position == 0) {
      slot.position = n;
      --unfilled;
    }
  }
}

std::int32_t TagIndexFind(std::string_view upperTag) {
  if (slots.empty()) return 0;
  const Slot& slot = Probe(upperTag, Hash(upperTag));
  return slot.tag.data() != nullptr ? slot.position : 0;
}

}  // namespace kx
