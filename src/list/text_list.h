#ifndef KX_LIST_TEXT_LIST_H_
#define KX_LIST_TEXT_LIST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A text list: short terminated texts held in the order in which they were
// appended, reached by position (counted from 1). A new list is empty; it is
// filled with Append and read with Text as often as needed.
namespace kx {

// The longest text an entry holds; longer texts keep their first 75.
inline constexpr int kListTextMax = 75;

class TextList {
 public:
  TextList() = default;
  // A list moved from is empty, and takes its own blocks again.
  TextList(TextList&& other) noexcept { *this = std::move(other); }
  TextList& operator=(TextList&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    entries_ = std::move(other.entries_);
    block_ = std::exchange(other.block_, nullptr);
    blockRoom_ = std::exchange(other.blockRoom_, 0);
    blockUsed_ = std::exchange(other.blockUsed_, 0);
    reserved_ = std::exchange(other.reserved_, nullptr);
    other.blocks_.clear();
    other.entries_.clear();
    return *this;
  }
  TextList(const TextList&) = delete;
  TextList& operator=(const TextList&) = delete;

  // Stores a copy of `text` as the next entry.
  void Append(const char* text);

  // The same for a text whose length is known: `length` characters at
  // `text`, which hold no zero byte.
  void Append(const char* text, std::size_t length);

  // Room for a text of up to `maximum` characters (at most kListTextMax)
  // and its terminator, to be written where it stands and then stored by
  // Commit, with no copy; the room is the list's until the next Reserve or
  // Append.
  [[nodiscard]] char* Reserve(std::size_t maximum) {
    // Positions are 32-bit; a list that would outgrow them is refused like
    // one that outgrows memory (in ReserveInNewBlock).
    if (blockRoom_ - blockUsed_ < maximum + 1 ||
        entries_.size() >= static_cast<std::size_t>(INT32_MAX)) {
      return ReserveInNewBlock(maximum);
    }
    reserved_ = block_ + blockUsed_;
    return reserved_;
  }

  // Stores as the next entry the first `length` characters (no zero byte
  // among them) written in the room that Reserve gave last, and
  // terminates them.
  void Commit(std::size_t length) {
    reserved_[length] = '\0';
    // The entry counts only once its position is stored, so a failed
    // allocation leaves the list as it was.
    entries_.push_back(reserved_);
    blockUsed_ += length + 1;
  }

  // Entry `n` itself, valid while the list holds it; "" for a position
  // outside 1 to size().
  //   TextList list; list.Append("TOOLS Disk tools");
  //   list.Text(1) == "TOOLS Disk tools";  list.Text(2) == ""
  [[nodiscard]] const char* Text(std::int32_t n) const {
    if (n < 1 || n > size()) return "";
    return entries_[static_cast<std::size_t>(n) - 1];
  }

  // The number of entries stored.
  [[nodiscard]] std::int32_t size() const {
    return static_cast<std::int32_t>(entries_.size());
  }

 private:
  // Reserve, where the last block has no room left (or there is none).
  char* ReserveInNewBlock(std::size_t maximum);

  // Entries are stored end to end, each with its terminator, in blocks that
  // never move once allocated, and are reached through a table of their
  // starts. So a fetch by position costs the same for every position, an
  // entry costs no allocation of its own, and the list never copies what it
  // already holds as it grows.
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_ = nullptr;       // the last block
  std::size_t blockRoom_ = 0;  // its size; 0 while there is none
  std::size_t blockUsed_ = 0;  // bytes used in the last block
  char* reserved_ = nullptr;   // the room Reserve gave last
  std::vector<const char*> entries_;
};

}  // namespace kx

#endif  // KX_LIST_TEXT_LIST_H_
