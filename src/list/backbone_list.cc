#include "list/backbone_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <new>
#include <utility>
#include <vector>

#include "list/tag_index.h"
#include "list/text_mode.h"
#include "strings/eight_bytes.h"
#include "strings/entry_cleaning.h"
#include "strings/sixteen_bytes.h"

namespace kx {
namespace {

enum class LineKind { kSkipped, kInvalid, kArea };

// An area line's parts, as pointers into the line.
struct AreaLine {
  const char* tag = nullptr;  // word 2
  const char* tagEnd = nullptr;
  const char* description = nullptr;  // word 5
  const char* end = nullptr;  // after the last word
};

// The first space or zero byte from `p` on, looked for eight bytes at a
// time; eight bytes must be readable from each position before it.
const char* WordEnd(const char* p) {
  for (;; p += 8) {
    const std::uint64_t marks = eight::WordEndMarks(eight::Load(p));
    if (marks != 0) return p + eight::LowestMarked(marks);
  }
}

const char* SkipSpaces(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Past the word at `p` and the spaces after it.
const char* NextWord(const char* p) { return SkipSpaces(WordEnd(p)); }

// How many of a line's first characters one mask of its spaces covers.
constexpr std::size_t kMasked = 64;

// What ClassifyLine gives, found from a bit for each space among the
// line's first kMasked characters (taken sixteen at a time), which tells
// where each word starts and ends there with no scan of a word byte by
// byte; the comment mark the caller has looked at. False for a longer
// line whose first six words do not all start among them (ClassifyLine
// then scans it).
bool ClassifyMasked(const char* line, std::size_t length, AreaLine& area,
                    LineKind& kind) {
  const std::size_t masked = std::min(length, kMasked);
  // All four pieces, whatever the length: the line is padded, and the
  // bits past it are cleared below.
  static_assert(kMasked <= kReadPast, "the masked characters are readable");
  const std::uint64_t spaces =
      std::uint64_t{sixteen::SpaceBits(line)} |
      std::uint64_t{sixteen::SpaceBits(line + 16)} << 16 |
      std::uint64_t{sixteen::SpaceBits(line + 32)} << 32 |
      std::uint64_t{sixteen::SpaceBits(line + 48)} << 48;
  const std::uint64_t inLine =
      masked == kMasked ? ~std::uint64_t{0} : (std::uint64_t{1} << masked) - 1;
  const std::uint64_t word = ~spaces & inLine;
  // The first character of each word, and the last. A line's last masked
  // character may be a last that is none, when its word goes on past
  // them: only the tag's last is taken, and when the sixth word starts
  // among them, the tag, before it, ends among them.
  std::uint64_t starts = word & ~(word << 1);
  const std::uint64_t lasts = word & ~(word >> 1);
  const bool whole = length <= kMasked;
  if (starts == 0) {
    if (!whole) return false;
    kind = LineKind::kSkipped;  // blank
    return true;
  }
  kind = LineKind::kInvalid;
  starts &= starts - 1;  // past the first word
  if (starts == 0) return whole;
  const std::size_t tag = TrailingZeroBits(starts);
  area.tag = line + tag;
  area.tagEnd = line + TrailingZeroBits(lasts >> tag << tag) + 1;
  for (int n = 3; n <= 5; ++n) {  // past words 2 to 4
    starts &= starts - 1;
    if (starts == 0) return whole;
  }
  area.description = line + TrailingZeroBits(starts);
  starts &= starts - 1;
  if (starts == 0) return whole;  // fewer than six words
  area.end = line + length;
  while (area.end[-1] == ' ') --area.end;
  kind = LineKind::kArea;
  return true;
}

// Classifies `line`, and for an area line finds its parts. This gives what
// the word routines give (LeftStr for the comment mark, StripChar for blank
// lines, WordCount, then ExtractWords (2, 1) and (5, words - 4)) in one scan
// that stops at the start of the sixth word, the first that makes an area
// line. `line` holds `length` characters, none of them a zero byte, and a
// zero byte after them, which ends every scan; eight bytes must be readable
// from each position up to that zero byte.
LineKind ClassifyLine(const char* line, std::size_t length, AreaLine& area) {
  if (line[0] == '%') return LineKind::kSkipped;
  if (LineKind kind; ClassifyMasked(line, length, area, kind)) return kind;
  const char* p = SkipSpaces(line);
  if (*p == '\0') return LineKind::kSkipped;
  // A zero byte after a word and its spaces: fewer than six words.
  p = NextWord(p);
  if (*p == '\0') return LineKind::kInvalid;
  area.tag = p;
  area.tagEnd = WordEnd(p);
  p = SkipSpaces(area.tagEnd);
  if (*p == '\0') return LineKind::kInvalid;
  p = NextWord(p);
  if (*p == '\0') return LineKind::kInvalid;
  p = NextWord(p);
  if (*p == '\0') return LineKind::kInvalid;
  area.description = p;
  p = NextWord(p);
  if (*p == '\0') return LineKind::kInvalid;
  // The last word's end is found from the end.
  area.end = line + length;
  while (area.end[-1] == ' ') --area.end;
  return LineKind::kArea;
}

// How many bytes CopyPart copies, whatever the part's length.
constexpr std::size_t kCopied = 64;

// The room an entry is composed in: kEntryMax characters and a terminator,
// and the bytes that a copy writes past them.
constexpr std::size_t kEntryRoom = kEntryMax + 1 + kCopied;

// Copies the kCopied bytes from `from` to `to`, in four sixteen-byte
// pieces with no loop: a part of a line (at most kEntryMax characters,
// fewer than kCopied) with the bytes after it, which a later copy or the
// terminator writes over. The line is padded with kReadPast bytes, so that
// they are readable from any of its characters, and an entry's room has
// the bytes past its last.
static_assert(kCopied <= kReadPast && kEntryMax < kCopied,
              "a part is copied whole, from bytes that are readable");
void CopyPart(char* to, const char* from) {
  std::memcpy(to, from, 16);
  std::memcpy(to + 16, from + 16, 16);
  std::memcpy(to + 32, from + 32, 16);
  std::memcpy(to + 48, from + 48, 16);
}

// The entry of an area line: the tag, one space, the description with
// each control character as a space, cleaned (CleanEntry with
// kEntryMax), composed in `entry`, of kEntryRoom bytes. Only the first
// kEntryMax characters are composed, as the cleaning drops the rest.
std::size_t ComposeEntry(const AreaLine& area, char* entry) {
  constexpr auto kMax = static_cast<std::size_t>(kEntryMax);
  const auto tagLength = static_cast<std::size_t>(area.tagEnd - area.tag);
  std::size_t n = std::min(tagLength, kMax);
  CopyPart(entry, area.tag);
  if (n < kMax) entry[n++] = ' ';
  const std::size_t descriptionLength = std::min(
      static_cast<std::size_t>(area.end - area.description), kMax - n);
  CopyPart(entry + n, area.description);
  // No control character of the description reaches a record, where the
  // suite's other programs would show it to everyone who lists the areas:
  // the cleaning takes them from the 17th character on, and here they go
  // before it too. The tag stays as the list writes it.
  const std::size_t uncleaned =
      std::min(n + descriptionLength, kFirstCleanedPosition - 1);
  // Most descriptions hold none: the entry's first sixteen bytes are
  // looked at together, and only where one is are they replaced.
  static_assert(kFirstCleanedPosition - 1 <= 16, "one look covers them");
  if (uncleaned > n) {
    std::uint32_t controls = sixteen::ControlBits(entry) &
                             ((std::uint32_t{1} << uncleaned) - 1) &
                             ~((std::uint32_t{1} << n) - 1);
    for (; controls != 0; controls &= controls - 1) {
      entry[TrailingZeroBits(controls)] = ' ';
    }
  }
  return CleanEntry(entry, n + descriptionLength, kMax);
}

// The first word of the entry of an area line, found without composing the
// entry: the tag, cut where the cleaning, from the 17th character on, puts
// a space into it, and at kEntryMax characters.
std::string_view EntryTag(const AreaLine& area) {
  const std::size_t length = std::min(
      static_cast<std::size_t>(area.tagEnd - area.tag),
      static_cast<std::size_t>(kEntryMax));
  std::size_t cut = kFirstCleanedPosition - 1;
  while (cut < length && !kCleanedAway[area.tag[cut]]) ++cut;
  return {area.tag, std::min(cut, length)};
}

}  // namespace

Result<BackboneList> ReadBackboneList(ByteStream& list) {
  ListReporter silent;
  return ReadBackboneList(list, silent);
}

Result<BackboneList> ReadBackboneList(ByteStream& list,
                                     ListReporter& reporter,
                                     const ListReadOptions& options) {
  const TagSet* const keep = options.keep;
  TextList entries;
  // For each tag kept, its entry's position; 0 while it has none.
  std::vector<std::int32_t> kept(keep != nullptr ? keep->size() : 0, 0);
  std::vector<DescriptionPlace> described(kept.size());
  // The entries a list of every line would hold, for its limit.
  std::int64_t accepted = 0;
  TextModeReader reader(list);
  // The line buffer: at most 255 characters of a line and the terminator,
  // and room to look at the last of them eight at a time.
  constexpr std::size_t kLineBufferSize = 256;
  PaddedBlock lineBlock(kLineBufferSize);
  char* const line = lineBlock.data();
  long lineNumber = 0;
  const bool hearsEachLine = reporter.HearsEachLine();
  long areas = 0;
  bool heldZero = false;
  for (;;) {
    // Most lines are read where they stand in the block; the others are
    // copied, with every rule of text mode applied.
    const char* text = nullptr;
    std::size_t length = 0;
    if (!reader.PlainLine(kLineBufferSize, text, length)) {
      Result<std::size_t> read = reader.ReadLine(line, kLineBufferSize);
      if (!read.ok()) return std::move(read).TakeStatus();
      length = *read;
      if (length == 0) break;
      // The only line end a read can hold is its last character; a zero
      // byte before it ends the text there.
      if (line[length - 1] == '\n') line[--length] = '\0';
      if (reader.LineHeldZero()) {
        heldZero = true;
        length = std::strlen(line);
      }
      text = line;
    }
    ++lineNumber;
    if (hearsEachLine) reporter.LineRead(lineNumber, reader.Position());
    AreaLine area;
    switch (ClassifyLine(text, length, area)) {
      case LineKind::kSkipped:
        break;
      case LineKind::kInvalid:
        reporter.InvalidLine(lineNumber, text);
        break;
      case LineKind::kArea:
        ++areas;
        // An entry that is not kept is not even composed: its first word,
        // by which it would be looked up, comes from the line.
        int first = -1;  // the tag whose first entry this is
        std::size_t tagSize = 0;
        if (keep != nullptr) {
          if (++accepted > INT32_MAX) throw std::bad_alloc();
          const std::string_view tag = EntryTag(area);
          tagSize = tag.size();
          // The line is padded: eight bytes are readable from its tag on.
          const int found = keep->FindPadded(tag);
          if (found < 0 || kept[static_cast<std::size_t>(found)] != 0) {
            if (!options.keepAll) break;
          } else {
            first = found;
            kept[static_cast<std::size_t>(first)] = entries.size() + 1;
          }
        }
        // Composed where the list keeps it.
        char* const entry = entries.Reserve(kEntryRoom - 1);
        const std::size_t size = ComposeEntry(area, entry);
        entries.Commit(size);
        if (first >= 0) {
          // The entry's first word is the tag as EntryTag cut it; the
          // description starts past the spaces after it.
          std::size_t at = tagSize;
          while (at < size && entry[at] == ' ') ++at;
          described[static_cast<std::size_t>(first)] = {
              static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(size - at)};
        }
        break;
    }
  }
  return BackboneList{std::move(entries), std::move(kept), std::move(described),
                      areas, heldZero};
}

}  // namespace kx
