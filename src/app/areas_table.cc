#include "app/areas_table.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/areas_export.h"
#include "app/areas_load.h"
#include "app/kx_areas.h"
#include "app/messages.h"
#include "run/area_match.h"
#include "run/area_walk.h"
#include "run/run_load.h"
#include "suite/area_files.h"
#include "suite/area_records.h"
#include "suite/suite.h"

namespace kx {
namespace {

// One row of the table or the report.
// Its texts are the walk's and the list's, valid while the row is printed.
struct Row {
  std::optional<unsigned> entry;      // none for an area the suite lacks
  std::string_view tag;
  std::optional<std::int32_t> offset;  // none for an area the suite lacks
  const char* status = "";
  std::string_view description;     // as stored now
  std::string_view newDescription;  // what a run would store, for areas found
  bool changes = false;             // a run would store something else
};

// `text` cut to `width` columns, its end replaced by a mark where it was
// cut. Each byte is one column: a character of the console's code page.
std::string Fit(std::string text, std::size_t width) {
  if (text.size() <= width) return text;
  const std::string mark = kAreasCutMark;
  text.resize(width > mark.size() ? width - mark.size() : 0);
  return text + mark.substr(0, width - text.size());
}

// `text` broken into lines of at most `width` columns at its spaces.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    std::string& line = lines.back();
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(word);
    } else {
      line += (line.empty() ? "" : " ") + word;
    }
    at = end + 1;
  }
  for (std::string& line : lines) line = Fit(line, width);
  return lines;
}

class Listing {
 public:
  // `width`: the terminal's, when standard output is one; 0 otherwise.
  Listing(Console& console, bool tsv, bool quiet, std::size_t width)
      : console_(console), tsv_(tsv), quiet_(quiet), width_(width) {
    if (quiet_) return;
    if (tsv_) {
      console_.OutLine(kAreasTsvHeader);
    } else if (width_ > 0) {
      Line(Columns(kColumnEntry, kColumnTag, kColumnOffset, kColumnStatus,
                   kColumnDescription));
    } else {
      console_.Out(kAreasHeading, kColumnEntry, kColumnTag, kColumnOffset,
                   kColumnStatus, kColumnDescription);
    }
  }

  void Print(const Row& row) {
    if (quiet_) return;
    if (tsv_) {
      // One line built in a buffer kept from row to row.
      line_.clear();
      if (row.entry) line_ += std::to_string(*row.entry);
      line_ += '\t';
      AppendTsvField(line_, row.tag);
      line_ += '\t';
      if (row.offset) line_ += std::to_string(*row.offset);
      line_ += '\t';
      line_ += row.status;
      line_ += '\t';
      AppendTsvField(line_, row.description);
      line_ += '\t';
      AppendTsvField(line_, row.newDescription);
      console_.OutLine(line_);
      return;
    }
    if (width_ > 0) {
      const std::string entry =
          row.entry ? std::to_string(*row.entry) : std::string(kNoValue);
      const std::string offset =
          row.offset ? std::to_string(*row.offset) : std::string(kNoValue);
      // A terminal line never wraps: a change shows its new description on
      // a line of its own, under the stored one, and what is too long for
      // the terminal is cut with a mark.
      const std::string_view shown =
          row.entry ? row.description : row.newDescription;
      Line(Columns(entry, row.tag, offset, row.status, shown));
      if (row.changes) {
        Line(std::string(kAreasIndent, ' ') + kAreasChangeArrow +
             ShownOnTerminal(row.newDescription));
      }
      return;
    }
    if (!row.entry) {
      console_.Out(kAreasMissingRow, kNoValue, row.tag, kNoValue, row.status,
                   row.newDescription);
      return;
    }
    const long offset = row.offset.value_or(0);
    if (row.changes) {
      console_.Out(kAreasChangeRow, *row.entry, row.tag, offset, row.status,
                   row.description, row.newDescription);
    } else {
      console_.Out(kAreasRow, *row.entry, row.tag, offset, row.status,
                   row.description);
    }
  }

  // The summary, wrapped at spaces on a terminal.
  void Summary(const std::string& text) {
    if (quiet_ || tsv_) return;
    console_.OutLine("");
    if (width_ == 0) {
      console_.OutLine(text);
      return;
    }
    for (const std::string& line : Wrapped(text, width_)) Line(line);
  }

 private:
  // The columns of a row as the table lays them out, echoed texts shown as
  // a terminal shows them.
  static std::string Columns(const std::string& entry, std::string_view tag,
                             const std::string& offset, const char* status,
                             std::string_view description) {
    auto right = [](const std::string& text, std::size_t width) {
      return std::string(width > text.size() ? width - text.size() : 0, ' ') +
             text;
    };
    auto left = [](const std::string& text, std::size_t width) {
      return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
    };
    return right(entry, 5) + "  " + left(Fit(ShownOnTerminal(tag), 20), 20) +
           "  " + right(offset, 11) + "  " + left(status, 11) + "  " +
           ShownOnTerminal(description);
  }

  void Line(const std::string& text) {
    std::string line = Fit(text, width_);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    console_.OutLine(line);
  }

  Console& console_;
  std::string line_;  // a row of the tab-separated form
  const bool tsv_;
  const bool quiet_;
  const std::size_t width_;
};

// How many rows of each kind the table holds.
struct Counts {
  long change = 0, same = 0, unlisted = 0, noRecord = 0, badOffset = 0,
       notReached = 0;
  long readFailed = 0;  // of the no-record rows, those the system failed
};

// The row of `step`, counted in `counts`; with `check`, an entry a run
// could not rewrite is named on standard error. With -q no row is printed,
// and none is made but its status.
Row RowOf(const AreaStep& step, const Options& options, Console& console,
          Counts& counts) {
  Row row;
  if (!options.quiet) {
    row.entry = static_cast<unsigned>(step.number);
    row.tag = step.entry->tag;
    row.offset = step.entry->recordOffset;
    row.description = step.stored;
  }
  const std::string_view tag = step.entry->tag;
  const unsigned long number = step.number;
  const long offset = step.entry->recordOffset;
  switch (step.outcome) {
    case AreaOutcome::kRecord:
      row.status =
          step.storedLength > kDescriptionMax ? kStatusTooLong : kStatusOk;
      break;
    case AreaOutcome::kFound:
      row.status = step.same ? kStatusSame : kStatusChange;
      if (!options.quiet) row.newDescription = step.description;
      row.changes = !step.same;
      ++(step.same ? counts.same : counts.change);
      break;
    case AreaOutcome::kUnlisted:
      row.status = kStatusUnlisted;
      ++counts.unlisted;
      break;
    case AreaOutcome::kNoRecord:
      row.status = kStatusNoRecord;
      ++counts.noRecord;
      if (step.readFailure != nullptr) ++counts.readFailed;
      if (options.check && options.records.empty()) {
        console.Err(kCheckNoRecord, number, tag, offset);
      } else if (options.check) {
        console.Err(kCheckNoRecordIn, number, tag, offset,
                    SystemText{options.records});
      }
      break;
    case AreaOutcome::kBadOffset:
      row.status = kStatusBadOffset;
      ++counts.badOffset;
      if (options.check) console.Err(kCheckBadOffset, number, tag, offset);
      break;
    case AreaOutcome::kNotReached:
      row.status = kStatusNotReached;
      ++counts.notReached;
      break;
  }
  return row;
}

// The rows of the areas that the list names and the suite lacks, then the
// summary of the whole table.
void PrintMissingAndSummary(Listing& listing, const LoadedRun& run,
                            const Counts& counts) {
  const long absent = ForEachAreaMissingFromSuite(
      run.index.entries, run.fromList.entries,
      [&](std::string_view tag, std::string_view description) {
        Row row;
        row.tag = tag;
        row.status = kStatusMissing;
        row.newDescription = description;
        listing.Print(row);
      });
  const long suite = static_cast<long>(run.index.entries.size());
  listing.Summary(Console::Text(
      kAreasSummary, suite, AreaWord(suite), counts.change,
      counts.same, counts.unlisted, counts.noRecord, counts.badOffset,
      counts.notReached, absent, AreaWord(absent)));
}

// Loads the run that kx_areas reports on, with `runCouldOpen` set to
// whether a run could open the suite's files where --check asks.
Result<LoadedRun, ExitCode> LoadListing(const Options& options,
                                        Platform& platform, Console& console,
                                        const std::string& directory,
                                        bool& runCouldOpen) {
  LoadPlan plan;
  plan.directory = directory;
  plan.recordsName = options.records;
  plan.list = options.list;
  plan.charset = options.from;
  // Without rows, no area missing from the suite is shown: only the lines
  // that can change a record are kept, as a run keeps them.
  plan.suiteTagsOnly = options.quiet;
  ConsoleLoadReport report(console, kAreasOutput);
  Result<LoadedRun, ExitCode> loaded =
      OpenAndIndex(platform, console, report, plan);
  if (!loaded.ok()) return loaded;
  LoadedRun& run = *loaded;
  // The gate foresees a run that could not even open the suite's files.
  if (options.check && !options.exportList) {
    for (const Status& refused : RefusedToARun(platform, directory)) {
      console.Err(kCheckRefused, SystemText{refused.name()},
                  SystemText{refused.text()});
      runCouldOpen = false;
    }
  }
  if (const std::optional<LoadFailure> ended =
          ReadListOrBackup(platform, report, run, plan)) {
    return report.Failed(*ended);
  }
  return loaded;
}

}  // namespace

ExitCode TableGateOrExport(const Options& options, Platform& platform,
                           Console& console) {
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  bool runCouldOpen = true;
  Result<LoadedRun, ExitCode> loaded =
      LoadListing(options, platform, console, directory, runCouldOpen);
  if (!loaded.ok()) return loaded.failure();
  LoadedRun& run = *loaded;
  if (options.exportList) {
    const bool whole =
        ExportAreas(platform, console, directory,
               options.records.empty() ? directory + kRecordFileName
                                       : options.records,
               options.to, run.index.entries, run.files.records());
    (void)run.files.records().Close();
    return whole ? ExitCode::kSuccess : ExitCode::kFailure;
  }

  // The report is a dry run's walk: records the run would rewrite are kept
  // in memory, so that every row says what the run would find there.
  std::size_t width = 0;
  if (!options.tsv && platform.IsTerminal(Stream::kOut)) {
    width = platform.TerminalWidth();
    if (width == 0) width = kAreasDefaultWidth;
  }
  Listing listing(console, options.tsv, options.quiet, width);
  DryRunRecords records(run.files.records());
  Counts counts;
  const bool listed = run.list != nullptr;
  // How a run would end shows in the rows; the report itself goes on.
  (void)WalkAreas(run.index.entries,
                  WalkPlan{listed ? &run.fromList.matches : nullptr, false,
                           nullptr, -1},
                  records, [&](const AreaStep& step) {
                    listing.Print(RowOf(step, options, console, counts));
                    if (step.readFailure != nullptr) {
                      console.Err(kSystemReason, "kx_areas",
                                  SystemText{run.files.recordsName},
                                  SystemText{step.readFailure->text()});
                    }
                  });
  // The areas the suite lacks, and the summary, are for the table alone.
  if (listed && !options.quiet) PrintMissingAndSummary(listing, run, counts);
  bool clean = runCouldOpen && counts.noRecord == 0 && counts.badOffset == 0 &&
               !run.fromList.noList;
  const std::optional<long> limit =
      ChangeLimit(options, run.index.entries.size());
  if (options.check && limit && counts.change > *limit) {
    console.Err(kCheckTooManyChanges, counts.change, AreaWord(counts.change),
                *limit);
    clean = false;
  }
  if (listed && NamesNoArea(run.fromList.matches)) {
    if (options.check) console.ErrRefusal(kNothingListed, "kx_areas");
    clean = false;
  }
  (void)run.files.records().Close();
  if (listed) (void)run.list->Close();
  // A record the system could not read makes the table a failure, as an
  // index or a list that could not be read does.
  if (counts.readFailed > 0) return ExitCode::kFailure;
  return options.check && !clean ? ExitCode::kFailure : ExitCode::kSuccess;
}

}  // namespace kx
