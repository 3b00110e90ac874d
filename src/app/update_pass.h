#ifndef KX_APP_UPDATE_PASS_H_
#define KX_APP_UPDATE_PASS_H_

#include <cstdint>
#include <vector>

#include "app/area_match.h"
#include "app/console.h"
#include "platform/platform.h"
#include "suite/area_files.h"

namespace kx {

enum class UpdateStatus {
  kDone,
  kSeekFailed,   // positioning before a record read failed
  kWriteFailed,  // positioning before a write, or the write, failed
};

struct UpdateResult {
  UpdateStatus status;
  std::int32_t found;  // areas found (and rewritten) before the pass ended
};

enum class PassMode {
  kRewrite,  // each area found gets a progress dot and its record rewritten
  kPreview,  // each area found gets a line saying what a run would store
};

// Walks `entries` from the first to the last, reading each area's record
// from `records` (in one sweep where they lie close together), and for every
// area that `matches` (one per entry) says the list names, rewrites the
// description in place or, in a preview, says what it would become. A record
// that cannot be read whole is reported on standard error and left alone.
// The pass stops at the first positioning or write that fails.
[[nodiscard]] UpdateResult RunUpdatePass(
    const std::vector<AreaIndexEntry>& entries,
    const std::vector<AreaMatch>& matches, BinaryFile& records,
    Console& console, PassMode mode);

}  // namespace kx

#endif  // KX_APP_UPDATE_PASS_H_
