#include "run/area_walk.h"

#include <csignal>
#include <cstring>
#include <optional>
#include <utility>

namespace kx {
namespace {

// Whether an interrupt that a walk looks for has come, asked before each
// entry and each write: the platform's flag, found once, is read; where
// there is none (yet), the platform is asked.
class InterruptWatch {
 public:
  explicit InterruptWatch(Platform* platform)
      : flag_(platform != nullptr ? platform->InterruptFlag() : nullptr),
        platform_(platform) {}

  [[nodiscard]] bool operator()() const {
    if (flag_ != nullptr) return *flag_ != 0;
    return platform_ != nullptr && platform_->Interruption() != nullptr;
  }

 private:
  const volatile std::sig_atomic_t* flag_;
  Platform* platform_;
};

// Gives `record`, read for a found area, the description (or the whole
// field) that `match` holds, and writes it back at `offset` unless
// `plan.changedOnly` leaves it as it is. Each record is written through at
// once, so a failure is known here, before the next area is touched, and
// never counted or shown as a change. `before` keeps the description as it
// was read, for the step. Gives where the walk ends, when it ends here.
template <typename Records>
std::optional<WalkEnd> Rewrite(const AreaMatch& match, const WalkPlan& plan,
                               const InterruptWatch& interrupted,
                               std::int32_t offset, std::uint8_t* record,
                               char* before, Records& records,
                               AreaStep& step, WalkResult& result) {
  step.outcome = AreaOutcome::kFound;
  const DescriptionField* const field = match.field();
  if (field != nullptr) {
    step.description = FieldText(*field);
    step.same = FieldOf(record) == *field;
  } else {
    step.description = match.description();
    step.same = HoldsDescription(record, step.description);
  }
  step.written = !(plan.changedOnly && step.same);
  if (!step.written) return std::nullopt;
  // The step shows the description as it was read, not as stored now.
  // The field's whole 50 characters are copied, a fixed size the compiler
  // copies in a few moves; they lie in the record whatever its length byte.
  static_assert(kDescriptionAt + 1 + kDescriptionMax <= kRecordSize,
                "the field lies in the record");
  std::memcpy(before, record + kDescriptionAt + 1, kDescriptionMax);
  step.stored = std::string_view(before, step.stored.size());
  if (field != nullptr) {
    StoreField(record, *field);
  } else {
    StoreDescription(record, step.description);
  }
  // A stop asked for while the records were readied (a backup made) comes
  // before the write.
  if (!records.MayWrite()) return WalkEnd::kWriteFailed;
  if (interrupted()) return WalkEnd::kStopped;
  if (!step.same && plan.changeLimit >= 0 &&
      result.changed >= plan.changeLimit) {
    return WalkEnd::kLimit;
  }
  if (Status written = records.WriteRecord(offset, record); !written.ok()) {
    result.writeFailure = std::move(written);
    return WalkEnd::kWriteFailed;
  }
  ++result.found;
  result.changed += !step.same;
  return std::nullopt;
}

// `result` ended with `end` at entry `number`.
WalkResult& EndedAt(WalkResult& result, WalkEnd end, std::size_t number) {
  result.end = end;
  result.stoppedAt = number;
  return result;
}

// The walk, over `Records` itself: a run's RecordFile is called without a
// virtual call for each record.
template <typename Records>
WalkResult Walk(const std::vector<AreaIndexEntry>& entries,
                const WalkPlan& plan, Records& records,
                const AreaVisitor& visit) {
  const std::vector<AreaMatch>* matches = plan.matches;
  const InterruptWatch interrupted(plan.interrupts);
  WalkResult result;
  std::uint8_t record[kRecordSize];
  char before[kDescriptionMax];
  bool stopped = false;
  const std::size_t count = entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    AreaStep step;
    step.number = i + 1;
    step.entry = &entries[i];
    const std::int32_t offset = entries[i].recordOffset;
    if (stopped) {
      step.outcome = AreaOutcome::kNotReached;
      visit(step);
      continue;
    }
    if (interrupted()) {
      return EndedAt(result, WalkEnd::kStopped, step.number);
    }
    // A file has no position before its start: positioning there fails, on
    // every system, and a run ends at the first such entry.
    if (offset < 0) {
      step.outcome = AreaOutcome::kBadOffset;
      visit(step);
      if (matches != nullptr) {
        (void)EndedAt(result, WalkEnd::kBadOffset, step.number);
        stopped = true;
      }
      continue;
    }
    // A record cut short by the end of the file, or by a read error, is
    // never written back: the write would come from bytes that were not read.
    const Result<RecordState> read = records.ReadRecord(offset, record);
    if (!read.ok() || *read != RecordState::kWhole) {
      step.outcome = AreaOutcome::kNoRecord;
      if (!read.ok()) {
        step.readFailure = &read.failure();
        ++result.readFailures;
      }
      visit(step);
      continue;
    }
    step.storedLength = record[kDescriptionAt];
    step.stored = StoredDescription(record);
    if (matches == nullptr || !(*matches)[i].listed()) {
      if (matches == nullptr) {
        step.outcome = AreaOutcome::kRecord;
        visit(step);
      } else if (plan.visitUnlisted) {
        step.outcome = AreaOutcome::kUnlisted;
        visit(step);
      }
      continue;
    }
    if (const std::optional<WalkEnd> end =
            Rewrite((*matches)[i], plan, interrupted, offset, record, before,
                    records, step, result)) {
      return EndedAt(result, *end, step.number);
    }
    visit(step);
  }
  return result;
}

}  // namespace

WalkResult WalkAreas(const std::vector<AreaIndexEntry>& entries,
                     const WalkPlan& plan, AreaRecords& records,
                     const AreaVisitor& visit) {
  if (auto* file = dynamic_cast<RecordFile*>(&records)) {
    return Walk(entries, plan, *file, visit);
  }
  return Walk(entries, plan, records, visit);
}

}  // namespace kx
