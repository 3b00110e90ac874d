#ifndef KX_APP_TAG_INDEX_H_
#define KX_APP_TAG_INDEX_H_

#include <cstdint>
#include <string_view>
#include <vector>

// An index from tags to the entries of the text list that name them: for
// each tag it is built for, the position of the first entry whose first word,
// upper-cased (a to z only), is exactly that tag. It is filled in one pass
// over the list, so looking a tag up afterwards costs the same however long
// the list is, and its size follows the number of tags, not of entries.
namespace kx {

// Indexes the text list, as it stands, for `upperTags` (already upper-cased;
// repeats are allowed). The views must stay valid until the next build.
void TagIndexBuild(const std::vector<std::string_view>& upperTags);

// The position of the first entry whose upper-cased first word is exactly
// `upperTag`, or 0 when no entry has it. Only the tags of the last build are
// known; any other gives 0.
//   entries "TOOLS Disk tools", "tools Other"; built for {"TOOLS", "TOOL"}
//   TagIndexFind("TOOLS") == 1, TagIndexFind("TOOL") == 0
[[nodiscard]] std::int32_t TagIndexFind(std::string_view upperTag);

}  // namespace kx

#endif  // KX_APP_TAG_INDEX_H_
