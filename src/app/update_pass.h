#ifndef KX_APP_UPDATE_PASS_H_
#define KX_APP_UPDATE_PASS_H_

#include <cstdint>

#include "app/console.h"
#include "platform/platform.h"

namespace kx {

enum class UpdateStatus {
  kDone,
  kSeekFailed,   // positioning before a record read failed
  kWriteFailed,  // positioning before a write, or the write, failed
};

struct UpdateResult {
  UpdateStatus status;
  std::int32_t found;  // areas found and rewritten before the pass ended
};

// Looks `tag` up among the entries of the text list, upper-casing `tag` in
// place. The first entry whose first word equals the tag, ignoring the case
// of a to z, wins; its words from the second on, as stored, are then placed
// in the line buffer. The list must have been indexed for the tag
// (TagIndexBuild).
//   entries "TOOLS Disk  tools", "tools Other"
//   FindAreaDescription("Tools") is true, LineBuffer() == "Disk  tools"
[[nodiscard]] bool FindAreaDescription(char* tag);

// Indexes the text list for the tags of the index table, then walks the
// table from its first entry to its last, reading each area's record from
// `records` (in one sweep where they lie close together) and rewriting, in
// place, the description of every area that the text list names, with one
// progress dot per area found. A record that cannot be read whole is reported
// on standard error and left alone. The pass stops at the first positioning
// or write that fails.
[[nodiscard]] UpdateResult RunUpdatePass(BinaryFile& records,
                                         Console& console);

}  // namespace kx

#endif  // KX_APP_UPDATE_PASS_H_
