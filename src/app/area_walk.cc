#include "app/area_walk.h"

#include <cstring>

namespace kx {

WalkResult WalkAreas(const std::vector<AreaIndexEntry>& entries,
                     const WalkPlan& plan, AreaRecords& records,
                     const AreaVisitor& visit) {
  const std::vector<AreaMatch>* matches = plan.matches;
  WalkResult result;
  std::uint8_t record[kRecordSize];
  bool stopped = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    AreaStep step;
    step.number = i + 1;
    step.entry = &entries[i];
    const std::int32_t offset = entries[i].recordOffset;
    if (stopped) {
      step.outcome = AreaOutcome::kNotReached;
      visit(step);
      continue;
    }
    if (plan.stopRequested && plan.stopRequested()) {
      result.end = WalkEnd::kStopped;
      result.stoppedAt = step.number;
      return result;
    }
    // A file has no position before its start: positioning there fails, on
    // every system, and a run ends at the first such entry.
    if (offset < 0) {
      step.outcome = AreaOutcome::kBadOffset;
      visit(step);
      if (matches != nullptr) {
        result.end = WalkEnd::kBadOffset;
        result.stoppedAt = step.number;
        stopped = true;
      }
      continue;
    }
    // A record cut short by the end of the file, or by a read error, is
    // never written back: the write would come from bytes that were not read.
    const RecordRead read = records.ReadRecord(offset, record);
    if (read != RecordRead::kWhole) {
      step.outcome = AreaOutcome::kNoRecord;
      step.readFailed = read == RecordRead::kFailed;
      result.readFailures += step.readFailed;
      visit(step);
      continue;
    }
    step.storedLength = record[kDescriptionAt];
    step.stored = StoredDescription(record);
    if (matches == nullptr) {
      step.outcome = AreaOutcome::kRecord;
      visit(step);
      continue;
    }
    const AreaMatch& match = (*matches)[i];
    if (!match.listed) {
      step.outcome = AreaOutcome::kUnlisted;
      visit(step);
      continue;
    }
    step.outcome = AreaOutcome::kFound;
    if (match.field) {
      step.description = FieldText(*match.field);
      step.same = FieldOf(record) == *match.field;
    } else {
      step.description = match.description;
      step.same = HoldsDescription(record, match.description);
    }
    step.written = !(plan.changedOnly && step.same);
    char before[kDescriptionMax];
    if (step.written) {
      // The step shows the description as it was read, not as stored now.
      std::memcpy(before, step.stored.data(), step.stored.size());
      step.stored = std::string_view(before, step.stored.size());
      if (match.field) {
        StoreField(record, *match.field);
      } else {
        StoreDescription(record, match.description);
      }
      // Each record is written through at once, so a failure is known here,
      // before the next area is touched, and never counted or shown as a
      // change. A stop asked for while the records were readied (a backup
      // made) comes before the write.
      if (!records.ReadyToWrite()) {
        result.end = WalkEnd::kWriteFailed;
        result.stoppedAt = step.number;
        return result;
      }
      if (plan.stopRequested && plan.stopRequested()) {
        result.end = WalkEnd::kStopped;
        result.stoppedAt = step.number;
        return result;
      }
      if (!step.same && plan.changeLimit >= 0 &&
          result.changed >= plan.changeLimit) {
        result.end = WalkEnd::kLimit;
        result.stoppedAt = step.number;
        return result;
      }
      if (!records.WriteRecord(offset, record)) {
        result.end = WalkEnd::kWriteFailed;
        result.stoppedAt = step.number;
        return result;
      }
      ++result.found;
      result.changed += !step.same;
    }
    visit(step);
  }
  return result;
}

}  // namespace kx
