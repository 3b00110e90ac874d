#ifndef KX_LIST_TAG_INDEX_H_
#define KX_LIST_TAG_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "list/backbone_list.h"
#include "list/text_list.h"
#include "strings/eight_bytes.h"
#include "strings/keyed_hash.h"
#include "strings/string_routines.h"

// Where the suite's tags stand in a list: a set of the suite's tags under a
// keyed hash, and for each of them the list's first entry, so that a run
// looks each area up in constant time.
namespace kx {

// How the sets hash a word: with `hash`, under `key`. By default the
// keyed hash of the word upper-cased (a to z), under the process's random
// key, so that no list can choose words that crowd one slot; a test may
// give any other, down to one that gives every word the same hash.
struct WordHasher {
  HashKey key = ProcessHashKey();
  // Null: UpperCasedHash, inline.
  std::uint32_t (*hash)(const HashKey& key, std::string_view word) = nullptr;

  [[nodiscard]] std::uint32_t operator()(std::string_view word) const {
    return hash != nullptr ? hash(key, word) : UpperCasedHash(key, word);
  }
};

// A set of tags, compared ignoring the case of a to z: each distinct tag
// has a number, 0 to size() - 1, in the order first given. Looking a word up
// costs the same however many tags there are.
//   TagSet set({"Tools", "TOOLS", "games"});
//   set.size() == 2, set.Find("tools") == 0, set.Find("GAMES") == 1,
//   set.Find("tool") == -1
class TagSet final {
 public:
  // The most distinct tags a set holds (an index holds 2000); one more is
  // refused with std::length_error.
  static constexpr std::size_t kMostTags = 32767;

  // How far a tag given may be read: its own characters only, or eight
  // bytes from its start whatever its length (a tag of an index entry),
  // so that its first eight are read in one load.
  enum class Reach { kOwnBytes, kEightBytes };

  // The set of `tags`, which it reads where they stand: each must stay
  // there, unchanged, while the set is used (a run's tags stand in its
  // index).
  explicit TagSet(std::vector<std::string_view> tags,
                  WordHasher hasher = WordHasher(),
                  Reach reach = Reach::kOwnBytes);

  // The same, holding its own copy of `tags`.
  explicit TagSet(const std::vector<std::string>& tags,
                  WordHasher hasher = WordHasher());

  TagSet(TagSet&&) noexcept = default;
  TagSet& operator=(TagSet&&) noexcept = default;
  TagSet(const TagSet&) = delete;
  TagSet& operator=(const TagSet&) = delete;

  // The number of `word`'s tag, or -1 when it is none of them.
  [[nodiscard]] int Find(std::string_view word) const {
    // Most words looked up are no tag, and are told so here.
    if (!MayHold(word)) return -1;
    const First first = FirstOf(FirstBytes(word));
    return slots_[Probe(word, first, Hash(word, first.upper))].tag();
  }

  // The same for a word with eight bytes readable from its start, the
  // bytes past it whatever they are (a word of a padded line): its first
  // eight are read in one load.
  [[nodiscard]] int FindPadded(std::string_view word) const {
    if (!MayHold(word)) return -1;
    const First first = FirstOf(FirstBytesPadded(word));
    return slots_[Probe(word, first, Hash(word, first.upper))].tag();
  }

  [[nodiscard]] std::size_t size() const { return tags_.size(); }

  // The number of the tag given at `place` (from 0) when the set was made.
  [[nodiscard]] int NumberOfTagAt(std::size_t place) const {
    return given_[place];
  }

 private:
  // Open addressing with linear probing, at most half full. A slot holds
  // the high half of a tag's hash (the low half places it), so that most
  // probes are settled without comparing bytes; four bytes a slot, as a
  // set holds at most kMostTags tags.
  // An empty slot is all zero bits (a slot value-initialized), so that a
  // table is cleared as one block.
  struct Slot {
    std::int16_t number;  // 1 + the index into tags_; 0: an empty slot
    std::uint16_t hash;
    // The tag's number, or -1 for an empty slot.
    [[nodiscard]] int tag() const { return number - 1; }
  };

  // A word's first eight bytes (all of a shorter one), as they are and
  // upper-cased: most tags are compared by them alone.
  struct First {
    std::uint64_t bytes;
    std::uint64_t upper;
  };
  [[nodiscard]] static First FirstOf(std::uint64_t bytes) {
    return {bytes, eight::UpperCased(bytes)};
  }

  // The slot of `word` (whose first bytes are `first`), or the empty one
  // where it would go. Inline, as every lookup takes it.
  [[nodiscard]] std::size_t Probe(std::string_view word, const First& first,
                                  std::uint32_t hash) const {
    const std::size_t mask = mask_;
    std::size_t i = hash & mask;
    const auto high = static_cast<std::uint16_t>(hash >> 16);
    while (slots_[i].number != 0 &&
           !(slots_[i].hash == high &&
             IsTag(static_cast<std::size_t>(slots_[i].tag()), word, first))) {
      i = (i + 1) & mask;
    }
    return i;
  }

  // The first bytes of a tag of the set, read as far as the set may read
  // it: read again at each comparison, where a table of them would take
  // eight bytes a tag.
  [[nodiscard]] std::uint64_t FirstOfKnown(std::string_view known) const {
    return reach_ == Reach::kEightBytes ? FirstBytesPadded(known)
                                        : FirstBytes(known);
  }

  // Whether `word` is the tag numbered `tag`, ignoring the case of a to z.
  // Most words of a list are spelt as the suite spells them: their first
  // bytes are the tag's as they are, and are not upper-cased again.
  [[nodiscard]] bool IsTag(std::size_t tag, std::string_view word,
                           const First& first) const {
    const std::string_view known = tags_[tag];
    if (known.size() != word.size()) return false;
    const std::uint64_t knownFirst = FirstOfKnown(known);
    return (knownFirst == first.bytes ||
            eight::UpperCased(knownFirst) == first.upper) &&
           (word.size() <= 8 ||
            EqualIgnoringCase(word.substr(8), known.substr(8)));
  }

  [[nodiscard]] std::uint32_t Hash(std::string_view word,
                                   std::uint64_t prefix) const {
    return hasher_.hash != nullptr ? hasher_.hash(hasher_.key, word)
                                   : UpperCasedHash(hasher_.key, word, prefix);
  }

  // A bit for each length, first and last character that a tag has, the
  // same for every spelling of a tag in capitals and small letters: most
  // words that are no tag are told so by it, without a hash. (Clearing
  // 0x20 folds more than a to z; that only lets a few more words through
  // to the hash.)
  static constexpr std::size_t kQuickBits = std::size_t{1} << 15;
  [[nodiscard]] static std::size_t QuickBit(std::string_view word) {
    if (word.empty()) return 0;
    const std::size_t first = static_cast<unsigned char>(word.front()) & 0xDFu;
    const std::size_t last = static_cast<unsigned char>(word.back()) & 0xDFu;
    return ((word.size() & 0xFF) << 8 ^ first << 4 ^ last * 131) & (kQuickBits - 1);
  }

  [[nodiscard]] bool MayHold(std::string_view word) const {
    const std::size_t bit = QuickBit(word);
    return (quick_[bit / 64] >> bit % 64 & 1) != 0;
  }

  void Add(std::vector<std::string_view> tags, Reach reach);

  WordHasher hasher_;
  // The tags' own copies, for a set made from strings of the caller's; the
  // views of tags_ point into them (a moved vector keeps its buffer).
  std::unique_ptr<std::vector<std::string>> owned_;
  std::vector<std::string_view> tags_;  // as given, one per distinct tag
  Reach reach_ = Reach::kOwnBytes;  // how far the tags may be read
  std::vector<std::int16_t> given_;  // each given tag's number, in order
  // mask_ + 1 slots, a power of two, taken cleared from the C library's
  // calloc, which clears only what it does not know to be zero already
  // (memory fresh from the system is).
  struct FreeSlots {
    void operator()(Slot* slots) const { std::free(slots); }
  };
  std::unique_ptr<Slot[], FreeSlots> slots_;
  std::size_t mask_ = 0;
  std::vector<std::uint64_t> quick_;  // kQuickBits bits
};

// A set of words that grows as words are added, compared ignoring the case
// of a to z, hashed as TagSet hashes them. It keeps no copy of a word: each
// must stay where it is while the set is used.
//   WordSet seen;  seen.Insert("Tools") && !seen.Insert("TOOLS")
class WordSet {
 public:
  explicit WordSet(WordHasher hasher = WordHasher());

  // Adds `word`; false when the set holds it already (in any case).
  bool Insert(std::string_view word);

 private:
  // Eight bytes a slot, so that the table of a long list takes half the
  // cache it would take with the words in it.
  struct Slot {
    std::uint32_t word = 0;  // 1 + the word's place in words_; 0: empty
    std::uint32_t hash = 0;
  };

  WordHasher hasher_;
  std::vector<Slot> slots_;  // at most three quarters full
  std::vector<std::string_view> words_;  // in the order added
};

// The first word of a list entry: its first run of characters other than
// the space.
[[nodiscard]] std::string_view FirstWord(std::string_view text);

// An index from tags to the entries of a text list that name them: for
// each tag it is built for, the position of the first entry whose first word,
// upper-cased (a to z only), is exactly that tag. It is filled in one pass
// over the list, which ends once every tag has its entry, so looking a tag
// up afterwards costs the same however long the list is.
class TagIndex {
 public:
  // Indexes `list`, as it stands, for `tags` (in any case; repeats are
  // allowed).
  //   entries "TOOLS Disk tools", "tools Other"; built for {"Tools", "TOOL"}
  //   Find("TOOLS") == 1, Find("tool") == 0
  TagIndex(const std::vector<std::string>& tags, const TextList& list,
           WordHasher hasher = WordHasher())
      : TagIndex(TagSet(tags, hasher), list) {}
  TagIndex(TagSet tags, const TextList& list);

  // The index for `tags` where the positions are known already:
  // `positions` holds, for each of the tags by number, the position of its
  // first entry, or 0.
  TagIndex(TagSet tags, std::vector<std::int32_t> positions);

  // The same, with `descriptions` holding, for each of the tags by
  // number, where the description of its first entry stands in it.
  TagIndex(TagSet tags, std::vector<std::int32_t> positions,
           std::vector<DescriptionPlace> descriptions);

  // The position of the first entry whose upper-cased first word is exactly
  // `tag` upper-cased, or 0 when no entry has it. Only the tags the index
  // was built for are known; any other gives 0.
  [[nodiscard]] std::int32_t Find(std::string_view tag) const;

  // The same for the tag given at `place` (from 0) when the index was
  // built, without looking the tag up.
  [[nodiscard]] std::int32_t FindTagAt(std::size_t place) const {
    return positions_[static_cast<std::size_t>(tags_.NumberOfTagAt(place))];
  }

  // Where the description of that entry stands in it, when the index was
  // given the places; null otherwise.
  [[nodiscard]] const DescriptionPlace* DescriptionOfTagAt(
      std::size_t place) const {
    if (descriptions_.empty()) return nullptr;
    return &descriptions_[static_cast<std::size_t>(tags_.NumberOfTagAt(place))];
  }

 private:
  TagSet tags_;
  std::vector<std::int32_t> positions_;  // per tag; 0 for none yet
  std::vector<DescriptionPlace> descriptions_;  // per tag, or none
};

}  // namespace kx

#endif  // KX_LIST_TAG_INDEX_H_
