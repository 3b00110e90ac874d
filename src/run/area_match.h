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

struct AreaMatch {
  // The description a run stores, at most 50 characters, held by the list
  // the match was made from; none (a null view) where the list does not
  // name the area's tag.
  std::string_view description;
  // For a restore: the whole field a run puts back as it is, in place of
  // `description`, held by the backup's fields the match was made from.
  const DescriptionField* field = nullptr;

  // Whether the list (or the backup) names the area.
  [[nodiscard]] bool listed() const {
    return description.data() != nullptr || field != nullptr;
  }
};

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
