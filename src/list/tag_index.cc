/*
 * Hash tables over words compared without regard to the case of a to z, and an index built on one
 * of them. Words are placed by the low bits of their hash and collisions step to the next slot,
 * wrapping at the end, so a table must keep an empty slot for a search to stop at. The index
 * resolves an entry's first word to a tag number, which then selects a position in a parallel
 * array. Positions count from 1, leaving 0 to mean no entry.
 */
#include "list/tag_index.h"

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "strings/string_routines.h"

namespace kx {

namespace {

}  // namespace

WordSet::WordSet(WordHasher hasher) : hasher_(hasher), slots_(64) {}

bool WordSet::Insert(std::string_view word) {
  // Checked before the search, so even a repeat can trigger growth. With 64 slots, 48 words fit (4
  // * 48 = 192 = 3 * 64) and the next call doubles the table to 128.
  if (4 * (words_.size() + 1) > 3 * slots_.size()) {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.word == 0) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].word != 0) i = (i + 1) & mask;
      // The stored hash places the slot again; the words are known to be distinct, so none is
      // compared.
      slots_[i] = slot;
    }
  }
  const std::uint32_t hash = hasher_(word);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (; slots_[i].word != 0; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.hash == hash && EqualIgnoringCase(words_[slot.word - 1], word)) return false;
  }
  words_.push_back(word);
  slots_[i] = Slot{static_cast<std::uint32_t>(words_.size()), hash};
  return true;
}

std::string_view FirstWord(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == ' ') ++begin;
  std::size_t end = begin;
  while (end < text.size() && text[end] != ' ') ++end;
  // For empty text or spaces alone, begin equals the size and the result is an empty view.
  return text.substr(begin, end - begin);
}

TagSet::TagSet(std::vector<std::string_view> tags, WordHasher hasher,
               Reach reach)
    : hasher_(hasher), quick_(kQuickBits / 64, 0) {
  Add(std::move(tags), reach);
}

TagSet::TagSet(const std::vector<std::string>& tags, WordHasher hasher)
    : hasher_(hasher),
      owned_(std::make_unique<std::vector<std::string>>(tags)),
      quick_(kQuickBits / 64, 0) {
  Add(std::vector<std::string_view>(owned_->begin(), owned_->end()),
      Reach::kOwnBytes);
}

// The distinct tags go to the front of `tags`, which the set then keeps:
// no tag is copied.
void TagSet::Add(std::vector<std::string_view> tags, Reach reach) {
  // Sized by the tags given, repeats included: 16 tags take 32 slots, 17 take 64.
  std::size_t size = 16;
  while (size < 2 * tags.size()) size *= 2;
  // A Slot is a plain pair of integers: all zero bits are an empty one.
  static_assert(std::is_trivial_v<Slot>, "a slot may be made of cleared bytes");
  slots_.reset(static_cast<Slot*>(std::calloc(size, sizeof(Slot))));
  if (slots_ == nullptr) throw std::bad_alloc();
  mask_ = size - 1;
  given_.resize(tags.size());
  reach_ = reach;
  tags_ = std::move(tags);
  std::size_t distinct = 0;
  const std::size_t count = tags_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view tag = tags_[i];
    const std::size_t bit = QuickBit(tag);
    // Find tests this bit before it probes, so a tag without it would never be found.
    quick_[bit / 64] |= std::uint64_t{1} << bit % 64;
    const First first = FirstOf(reach == Reach::kEightBytes
                                    ? FirstBytesPadded(tag)
                                    : FirstBytes(tag));
    const std::uint32_t hash = Hash(tag, first.upper);
    Slot& slot = slots_[Probe(tag, first, hash)];
    if (slot.number == 0) {
      if (distinct == kMostTags) throw std::length_error("too many tags");
      slot.number = static_cast<std::int16_t>(distinct + 1);
      slot.hash = static_cast<std::uint16_t>(hash >> 16);
      // distinct never exceeds i, so this overwrites no tag still to be read.
      tags_[distinct++] = tag;
    }
    // A repeat lands on the earlier slot: "Tools", "games", "TOOLS" give 0, 1, 0.
    given_[i] = static_cast<std::int16_t>(slot.tag());
  }
  tags_.resize(distinct);
}

TagIndex::TagIndex(TagSet tags, const TextList& list)
    : tags_(std::move(tags)), positions_(tags_.size(), 0) {
  // One pass in list order; the first entry with a tag keeps it, and the
  // pass ends as soon as every tag has its entry.
  std::size_t unfilled = tags_.size();
  const std::int32_t count = list.size();
  for (std::int32_t n = 1; n <= count && unfilled > 0; ++n) {
    const int tag = tags_.Find(FirstWord(list.Text(n)));
    if (tag >= 0 && positions_[static_cast<std::size_t>(tag)] == 0) {
      positions_[static_cast<std::size_t>(tag)] = n;
      --unfilled;
    }
  }
}

TagIndex::TagIndex(TagSet tags, std::vector<std::int32_t> positions)
    : tags_(std::move(tags)), positions_(std::move(positions)) {
  // Tags beyond the positions given get 0, as if not listed; surplus positions are dropped.
  positions_.resize(tags_.size(), 0);
}

TagIndex::TagIndex(TagSet tags, std::vector<std::int32_t> positions,
                   std::vector<DescriptionPlace> descriptions)
    : TagIndex(std::move(tags), std::move(positions)) {
  descriptions_ = std::move(descriptions);
  descriptions_.resize(tags_.size());
}

std::int32_t TagIndex::Find(std::string_view tag) const {
  const int found = tags_.Find(tag);
  return found < 0 ? 0 : positions_[static_cast<std::size_t>(found)];
}

}  // namespace kx
