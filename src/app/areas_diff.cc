/*
 * Compares the description field of each suite entry with the one a backup holds for it, and turns
 * the outcome into an exit code. LoadDiff first opens the suite and reads the backup's fields into
 * memory; DiffWithBackup then walks the index in order, reading one record at a time. Rows for
 * differing fields go to standard output through PrintDiffRow, while entries that cannot be
 * compared are named on standard error. Nothing is written to the suite.
 */
#include "app/areas_diff.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/areas_load.h"
#include "app/kx_areas.h"
#include "app/messages.h"
#include "run/run_load.h"
#include "suite/area_files.h"
#include "suite/suite.h"

namespace kx {
namespace {

// What a diff found at one entry of the suite.
struct DiffRow {
  unsigned long entry = 0;
  // Points into the loaded index, so a row must not outlive the run it came from.
  const AreaIndexEntry* area = nullptr;
  DescriptionField now{};
  DescriptionField backup{};
};

// Prints the rows of a diff, as a table or as TSV.
void PrintDiffRow(Console& console, bool tsv, const DiffRow& row,
                  std::string& line) {
  const std::string_view now = FieldText(row.now);
  const std::string_view backup = FieldText(row.backup);
  // The caller passes only fields that differ somewhere. If length byte and text both agree, the
  // difference lies in the bytes behind the text: two fields of length 2 reading "AB", with other
  // bytes after the B, give kDiffAfterText.
  const bool text = row.now[0] != row.backup[0] || now != backup;
  const char* differs = text ? kDiffText : kDiffAfterText;
  if (!tsv) {
    console.Out(kDiffRow, static_cast<unsigned>(row.entry), row.area->tag,
                differs, now, backup);
    return;
  }
  // Assigning here discards the previous row, as the caller passes the same string each time.
  line = std::to_string(row.entry);
  line += '\t';
  AppendTsvField(line, row.area->tag);
  line += '\t';
  line += differs;
  line += '\t';
  AppendTsvField(line, now);
  line += '\t';
  AppendTsvField(line, backup);
  console.OutLine(line);
}


// Loads the suite and the backup of --diff, each field of the backup read;
// false when that failed, having said how.
Result<LoadedRun, ExitCode> LoadDiff(const Options& options,
                                     Platform& platform, Console& console) {
  LoadPlan plan;
  plan.directory = SuiteDirectory(platform.Environment(kSuiteVariable));
  plan.backup = options.diff;
  ConsoleLoadReport report(console, kAreasOutput);
  Result<LoadedRun, ExitCode> run =
      OpenAndIndex(platform, console, report, plan);
  if (!run.ok()) return run;
  // A value here means failure, the reverse of the Result above: an empty optional lets the run
  // through.
  if (const auto ended = ReadListOrBackup(platform, report, *run, plan)) {
    return report.Failed(*ended);
  }
  return run;
}

}  // namespace

ExitCode DiffWithBackup(const Options& options, Platform& platform,
                        Console& console) {
  Result<LoadedRun, ExitCode> loaded = LoadDiff(options, platform, console);
  if (!loaded.ok()) return ExitCode::kCannotOpen;
  LoadedRun& run = *loaded;
  if (options.tsv) {
    console.OutLine(kDiffTsvHeader);
  } else {
    console.Out(kDiffHeading, kColumnEntry, kColumnTag, kColumnDiffers,
                kColumnNowBackup);
  }
  const std::vector<AreaIndexEntry>& entries = run.index.entries;
  long differ = 0, compared = 0, uncovered = 0;
  std::string line;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    DiffRow row;
    row.entry = i + 1;
    row.area = &entries[i];
    // backupFields runs parallel to the index entries; an empty element means the backup has
    // nothing for that entry.
    const std::optional<DescriptionField>& backup = run.backupFields[i];
    if (!backup) {
      console.Err(kDiffNotCovered, row.entry, row.area->tag,
                  SystemText{options.diff});
      ++uncovered;
      continue;
    }
    std::uint8_t record[kRecordSize];
    // A negative offset counts as zero bytes read, without touching the file, so it is reported
    // below as a missing record and not as a system error.
    const Result<std::size_t> got =
        row.area->recordOffset < 0
            ? std::size_t{0}
            : run.files.records().ReadAt(row.area->recordOffset, record,
                                         kRecordSize);
    // A read error ends the diff at once, without a summary; a record cut short only skips its
    // entry, which then counts as neither compared nor uncovered.
    if (!got.ok()) {
      console.Err(kSystemReason, "kx_areas", SystemText{run.files.recordsName},
                  SystemText{got.failure().text()});
      return ExitCode::kCannotOpen;
    }
    if (*got != kRecordSize) {
      console.Err(kDiffNoRecord, row.entry, row.area->tag,
                  static_cast<long>(row.area->recordOffset));
      continue;
    }
    ++compared;
    row.now = FieldOf(record);
    row.backup = *backup;
    if (row.now == row.backup) continue;
    ++differ;
    PrintDiffRow(console, options.tsv, row, line);
  }
  // A backup that covers none of three entries must not pass as "no differences". An empty index
  // does, with zero compared and kSuccess.
  if (compared == 0 && !entries.empty() && uncovered > 0) {
    console.Err(kDiffCoversNone, SystemText{options.diff});
    return ExitCode::kCannotOpen;
  }
  // TSV output stays a header and rows, with no summary for a parser to skip.
  if (!options.tsv) {
    console.OutLine("");
    console.Out(kDiffSummary, differ, compared, AreaWord(compared),
                SystemText{options.diff}, uncovered);
  }
  (void)run.files.records().Close();
  // Skipped entries do not affect the code: four equal and one uncovered still give kSuccess.
  return differ > 0 ? ExitCode::kFailure : ExitCode::kSuccess;
}

}  // namespace kx
