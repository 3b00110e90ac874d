/*
 * Pairs the suite's areas with the entries of the text list, whose first word is the tag and whose
 * other words are the description. MatchAreas goes from the index to the list,
 * AreasMissingFromSuite from the list to the index, and both cut descriptions to what a record
 * holds. The list must be filled before either is called.
 */
#include "app/area_match.h"

#include <cstdint>
#include <set>

#include "strings/string_routines.h"

namespace kx {
namespace {

// Words 2 to the last of a stored entry, inner spacing kept.
std::string DescriptionOf(const char* entry) {
  char description[256];
  const int words = WordCount(entry);
  // "GAMES Disk tools" has three words, so two are taken from word 2 on: "Disk tools".
  return ExtractWords(description, 2, static_cast<std::uint8_t>(words - 1),
                      entry);
}

// A description as the record takes it: its first 50 characters.
std::string Cut(std::string description) {
  if (description.size() > static_cast<std::size_t>(kDescriptionMax)) {
    description.resize(kDescriptionMax);
  }
  return description;
}

}  // namespace

// No value means the tag is not listed, which differs from a listed area with an empty
// description. The text is returned uncut.
std::optional<std::string> FindAreaDescription(const TagIndex& index,
                                               const TextList& list,
                                               std::string_view tag) {
  if (list.count() == 0) return std::nullopt;
  const std::int32_t n = index.Find(tag);
  if (n == 0) return std::nullopt;
  return DescriptionOf(list.ListText(n));
}

std::vector<AreaMatch> MatchAreas(const std::vector<AreaIndexEntry>& entries,
                                  const TextList& list) {
  std::vector<std::string> tags;
  tags.reserve(entries.size());
  for (const AreaIndexEntry& entry : entries) tags.push_back(entry.tag);
  const TagIndex index(tags, list);
  std::vector<AreaMatch> matches;
  matches.reserve(entries.size());
  for (const AreaIndexEntry& entry : entries) {
    AreaMatch match;
    if (std::optional<std::string> found = FindAreaDescription(index, list, entry.tag)) {
      match.listed = true;
      match.description = Cut(std::move(*found));
    }
    // Unlisted entries get a match too, so that positions agree with `entries`.
    matches.push_back(std::move(match));
  }
  return matches;
}

std::vector<ListedArea> AreasMissingFromSuite(
    const std::vector<AreaIndexEntry>& entries, const TextList& list) {
  std::set<std::string> known;
  for (const AreaIndexEntry& entry : entries) known.insert(UpperCased(entry.tag));
  std::vector<ListedArea> missing;
  std::set<std::string> shown;
  char tag[256];
  for (std::int32_t n = 1; n <= list.count(); ++n) {
    const char* entry = list.ListText(n);
    const std::string word = ExtractWords(tag, 1, 1, entry);
    const std::string upper = UpperCased(word);
    // Tags compare without regard to case, and the first of several equal ones wins: of "Tools a"
    // and "TOOLS b" only "Tools a" is returned, in the list's own spelling.
    if (known.count(upper) != 0 || !shown.insert(upper).second) continue;
    missing.push_back({word, Cut(DescriptionOf(entry))});
  }
  return missing;
}

}  // namespace kx
