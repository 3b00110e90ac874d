#ifndef KX_RUN_AREA_MATCH_H_
#define KX_RUN_AREA_MATCH_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "list/tag_index.h"
#include "list/text_list.h"
#include "suite/area_files.h"

// Deciding, apart from doing: which areas of the index the list names and
// the description each would be given. A run, a dry run and kx_areas's
// report all take their answer from here, so they cannot disagree.
namespace kx {

// What a run gives one area: none, a description from a list, or a whole
// field from a backup. Sixteen bytes, one for each of the index's entries.
class AreaMatch {
 public:
  // The list does not name the area.
  AreaMatch() = default;

  // `description`, at most 50 characters, held by the list the match is
  // made from (a null view: not named).
  static AreaMatch Described(std::string_view description) {
    AreaMatch match;
    match.at_ = description.data();
    match.size_ = static_cast<std::uint8_t>(description.size());
    return match;
  }

  // `field`, held by the backup's fields the match is made from.
  static AreaMatch Whole(const DescriptionField& field) {
    AreaMatch match;
    match.at_ = &field;
    match.whole_ = true;
    return match;
  }

  // Whether the list (or the backup) names the area.
  [[nodiscard]] bool listed() const { return at_ != nullptr; }

  // The description a run stores; none (a null view) for a whole field or
  // an area not named.
  [[nodiscard]] std::string_view description() const {
    if (at_ == nullptr || whole_) return {};
    return {static_cast<const char*>(at_), size_};
  }

  // For a restore: the whole field a run puts back as it is, in place of
  // a description; null otherwise.
  [[nodiscard]] const DescriptionField* field() const {
    return whole_ ? static_cast<const DescriptionField*>(at_) : nullptr;
  }

 private:
  const void* at_ = nullptr;
  std::uint8_t size_ = 0;
  bool whole_ = false;
};
static_assert(sizeof(AreaMatch) <= 16, "a match per entry stays small");

// For each entry of `entries`, in order, its match against `list`.
[[nodiscard]] std::vector<AreaMatch> MatchAreas(
    const std::vector<AreaIndexEntry>& entries, const TextList& list);

// The same, with `index` made already for the entries' tags, in the
// entries' order (TagsOf), and `list`.
[[nodiscard]] std::vector<AreaMatch> MatchAreas(
    const std::vector<AreaIndexEntry>& entries, const TextList& list,
    const TagIndex& index);

// The set of the entries' tags, read where they stand in `entries`, which
// must outlive it.
[[nodiscard]] TagSet TagsOf(const std::vector<AreaIndexEntry>& entries);

// Whether `matches` are those of a suite that has areas and a list that
// names none of them: most likely not the suite's list, or no list at all.
[[nodiscard]] bool NamesNoArea(const std::vector<AreaMatch>& matches);

// Calls `missing` for each area that `list` names and no entry of `entries`
// has, in list order, each tag once (its first line counting), with the
// tag as the list writes it and the description as a run would store it
// (at most 50 characters), both held by `list`; returns how many there are.
long ForEachAreaMissingFromSuite(
    const std::vector<AreaIndexEntry>& entries, const TextList& list,
    const std::function<void(std::string_view tag,
                             std::string_view description)>& missing);

}  // namespace kx

#endif  // KX_RUN_AREA_MATCH_H_
