#include "run/area_match.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "strings/string_routines.h"

namespace kx {
namespace {

// Words 2 to the last of a stored entry, inner spacing kept: what
// ExtractWords gives from word 2 with the word count less one, found in
// one scan.
std::string_view DescriptionIn(const char* entry) {
  const char* p = entry;
  while (*p == ' ') ++p;
  while (*p != '\0' && *p != ' ') ++p;  // the first word
  while (*p == ' ') ++p;
  const char* end = p + std::strlen(p);
  while (end > p && end[-1] == ' ') --end;
  return std::string_view(p, static_cast<std::size_t>(end - p));
}


}  // namespace

TagSet TagsOf(const std::vector<AreaIndexEntry>& entries) {
  std::vector<std::string_view> tags;
  tags.reserve(entries.size());
  for (const AreaIndexEntry& entry : entries) tags.push_back(entry.tag);
  // An index entry holds kTagMax bytes for its tag, whatever its length.
  static_assert(kTagMax >= 8, "eight bytes of a tag are readable");
  return TagSet(std::move(tags), WordHasher(), TagSet::Reach::kEightBytes);
}

std::vector<AreaMatch> MatchAreas(const std::vector<AreaIndexEntry>& entries,
                                  const TextList& list) {
  return MatchAreas(entries, list, TagIndex(TagsOf(entries), list));
}

std::vector<AreaMatch> MatchAreas(const std::vector<AreaIndexEntry>& entries,
                                  const TextList& list, const TagIndex& index) {
  // The index was made for the entries' tags in their order: each entry's
  // tag is known by its place, and not looked up again.
  // Each match is made where it goes, none cleared first.
  std::vector<AreaMatch> matches;
  const std::size_t count = entries.size();
  matches.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t n = index.FindTagAt(i);
    if (n == 0) {
      matches.emplace_back();
      continue;
    }
    const char* const entry = list.Text(n);
    const DescriptionPlace* const place = index.DescriptionOfTagAt(i);
    const std::string_view found =
        place != nullptr ? std::string_view(entry + place->at, place->size)
                         : DescriptionIn(entry);
    // As the record takes it: its first 50 characters.
    matches.push_back(AreaMatch::Described(found.substr(0, kDescriptionMax)));
  }
  return matches;
}

bool NamesNoArea(const std::vector<AreaMatch>& matches) {
  return !matches.empty() &&
         std::none_of(matches.begin(), matches.end(),
                      [](const AreaMatch& match) { return match.listed(); });
}

long ForEachAreaMissingFromSuite(
    const std::vector<AreaIndexEntry>& entries, const TextList& list,
    const std::function<void(std::string_view tag,
                             std::string_view description)>& missing) {
  // Both looked up by hash, with no copy of a word: a list may hold
  // hundreds of thousands of areas.
  const TagSet known = TagsOf(entries);
  WordSet shown;
  long count = 0;
  for (std::int32_t n = 1; n <= list.size(); ++n) {
    const char* entry = list.Text(n);
    const std::string_view word = FirstWord(entry);
    if (known.Find(word) >= 0 || !shown.Insert(word)) continue;
    const std::string_view description = DescriptionIn(entry);
    missing(word, description.substr(0, kDescriptionMax));
    ++count;
  }
  return count;
}

}  // namespace kx
