#ifndef KX_LIST_TAG_INDEX_H_
#define KX_LIST_TAG_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "list/text_list.h"

namespace kx {

// A set of tags, compared ignoring the case of a to z: each distinct tag
// has a number, 0 to size() - 1, in the order first given. Looking a word up
// costs the same however many tags there are.
//   TagSet set({"Tools", "TOOLS", "games"});
//   set.size() == 2, set.Find("tools") == 0, set.Find("GAMES") == 1,
//   set.Find("tool") == -1
class TagSet {
 public:
  explicit TagSet(const std::vector<std::string>& tags);

  // The number of `word`'s tag, or -1 when it is none of them.
  [[nodiscard]] int Find(std::string_view word) const;

  [[nodiscard]] std::size_t size() const { return tags_.size(); }

 private:
  // Open addressing with linear probing, at most half full. A slot holds a
  // tag's hash, so that most probes are settled without comparing bytes.
  struct Slot {
    std::int32_t tag = -1;  // index into tags_; -1 marks an empty slot
    std::uint32_t hash = 0;
  };

  [[nodiscard]] std::size_t Probe(std::string_view word,
                                  std::uint32_t hash) const;

  // A bit for each length, first and last letter that a tag has, ignoring
  // case: most words that are no tag are told so by it, without a hash.
  [[nodiscard]] static std::size_t QuickBit(std::string_view word);

  std::vector<std::string> tags_;  // upper-cased, one per distinct tag
  std::vector<Slot> slots_;
  std::vector<bool> quick_;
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
  TagIndex(const std::vector<std::string>& tags, const TextList& list);

  // The position of the first entry whose upper-cased first word is exactly
  // `tag` upper-cased, or 0 when no entry has it. Only the tags the index
  // was built for are known; any other gives 0.
  [[nodiscard]] std::int32_t Find(std::string_view tag) const;

 private:
  TagSet tags_;
  std::vector<std::int32_t> positions_;  // per tag; 0 for none yet
};

}  // namespace kx

#endif  // KX_LIST_TAG_INDEX_H_
