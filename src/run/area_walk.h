#ifndef KX_RUN_AREA_WALK_H_
#define KX_RUN_AREA_WALK_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "run/area_match.h"
#include "suite/area_files.h"
#include "suite/area_records.h"

// The one walk of the index that a run, a dry run and kx_areas's report
// share: the entries in order, each record read as it is when its entry is
// reached, and for each entry what a run does there. The run writes the
// records to the file; the others keep them in memory (DryRunRecords), so
// that an entry naming a record that an earlier entry rewrote sees it as the
// run would.
namespace kx {

enum class AreaOutcome {
  kRecord,      // the record was read; no list was given
  kFound,       // the list names the area: its record is rewritten
  kUnlisted,    // the list does not name the area: its record stays
  kNoRecord,    // fewer than a whole record could be read at its offset
  kBadOffset,   // its offset cannot be positioned to: a run stops here
  kNotReached,  // after a bad offset, where a run has stopped
};

// What the walk found at one entry of the index. The texts are valid while
// the step is being visited.
struct AreaStep {
  std::size_t number = 0;  // entry number, from 1
  const AreaIndexEntry* entry = nullptr;
  AreaOutcome outcome = AreaOutcome::kRecord;
  // For a record read whole: its description length byte and its
  // description as found (at most 50 characters).
  std::uint8_t storedLength = 0;
  std::string_view stored;
  // For kFound: the description written, and whether the counted string
  // stored already was exactly that one.
  std::string_view description;
  bool same = false;
  bool written = false;  // the walk writes the record back
  // For kNoRecord: the read's failure; null when the file ended before the
  // record's end.
  const Status* readFailure = nullptr;
};

enum class WalkEnd {
  kDone,         // every entry was handled
  kBadOffset,    // stopped at an offset that cannot be positioned to
  kWriteFailed,  // stopped at a record that could not be written
  kStopped,      // stopped before an entry, by an interrupt noted
  kLimit,        // stopped before a change past `changeLimit`
};

struct WalkResult {
  WalkEnd end = WalkEnd::kDone;
  std::int32_t found = 0;  // records rewritten (found and written)
  std::int32_t changed = 0;  // of those, the ones given a new description
  std::size_t stoppedAt = 0;  // the entry number it stopped at, from 1
  long readFailures = 0;  // records whose read the system failed
  Status writeFailure;  // for kWriteFailed: the write's failure
};

// What hears each step of a walk: a reference to any callable that takes a
// step, which must outlive the walk (a lambda written in the call does).
// One indirect call a step, with no copy of the callable and no check.
class AreaVisitor {
 public:
  template <typename Visit,
            typename = std::enable_if_t<
                !std::is_same_v<std::decay_t<Visit>, AreaVisitor>>>
  AreaVisitor(Visit&& visit)  // NOLINT(google-explicit-constructor)
      : callable_(const_cast<void*>(
            static_cast<const void*>(std::addressof(visit)))),
        call_([](void* callable, const AreaStep& step) {
          (*static_cast<std::remove_reference_t<Visit>*>(callable))(step);
        }) {}

  void operator()(const AreaStep& step) const { call_(callable_, step); }

 private:
  void* callable_;
  void (*call_)(void*, const AreaStep&);
};

struct WalkPlan {
  // One per entry; none for a listing without a list.
  const std::vector<AreaMatch>* matches = nullptr;
  // A found record whose counted description is already the new one is
  // left as it is, not written.
  bool changedOnly = false;
  // Asked before each entry is read, and before each write: an interrupt
  // it has noted stops the walk there, before anything more is read or
  // written. None: nothing stops it.
  Platform* interrupts = nullptr;
  // The most records the walk gives a new description; it stops before the
  // next one. Negative: no limit.
  long changeLimit = -1;
  // Whether `visit` sees the areas that the list does not name; a run that
  // shows only what it rewrote need not hear of them.
  bool visitUnlisted = true;
};

// Walks `entries` in order against `plan.matches`, reading each record from
// `records` when its entry is reached. A found area's record gets its new
// description and is written back at once, before `visit` sees the step
// and before the next entry is read; a record that could not be written
// ends the walk unvisited, and so does a stop requested. A match with a
// whole field puts that field back as it is, and is the same only when
// the record holds it byte for byte. A bad offset stops the walk as
// it stops a run: `visit` then sees each entry after it as kNotReached, and
// nothing more is read or written.
// Without matches (a listing without a list), no record is written and a
// bad offset does not stop the walk.
[[nodiscard]] WalkResult WalkAreas(const std::vector<AreaIndexEntry>& entries,
                                   const WalkPlan& plan, AreaRecords& records,
                                   const AreaVisitor& visit);

}  // namespace kx

#endif  // KX_RUN_AREA_WALK_H_
