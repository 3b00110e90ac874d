#include "app/kx_areas.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/area_match.h"
#include "app/area_walk.h"
#include "app/console.h"
#include "app/messages.h"
#include "app/open_files.h"
#include "app/options.h"
#include "app/program.h"
#include "list/backbone_list.h"
#include "suite/area_files.h"
#include "suite/area_records.h"
#include "suite/suite.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

constexpr Reporting kReporting{Stream::kErr, kAreasOpenFailure,
                               kAreasOpenFailureHere,
                               kAreasOpenFailureNoSuite};

// One row of the table or the report.
struct Row {
  std::optional<unsigned> entry;      // none for an area the suite lacks
  std::string tag;
  std::optional<std::int32_t> offset;  // none for an area the suite lacks
  const char* status;
  std::string description;  // as stored now
  std::string newDescription;  // what a run would store, for areas found
  bool changes = false;        // a run would store something else
};

class Listing {
 public:
  Listing(Console& console, bool tsv) : console_(console), tsv_(tsv) {
    if (tsv_) {
      console_.OutBytes(kAreasTsvHeader);
    } else {
      console_.Out(kAreasHeading, "Entry", "Tag", "Offset", "Status",
                   "Description");
    }
  }

  void Print(const Row& row) {
    if (tsv_) {
      const std::string entry = row.entry ? std::to_string(*row.entry) : "";
      const std::string offset = row.offset ? std::to_string(*row.offset) : "";
      console_.OutBytes(entry + '\t' + TsvField(row.tag) + '\t' + offset +
                        '\t' + row.status + '\t' + TsvField(row.description) +
                        '\t' + TsvField(row.newDescription) + '\n');
      return;
    }
    if (!row.entry) {
      console_.Out(kAreasMissingRow, "-", row.tag, "-", row.status,
                   row.newDescription);
      return;
    }
    std::string shown = row.description;
    if (row.changes) shown += kAreasChangeArrow + row.newDescription;
    console_.Out(kAreasRow, *row.entry, row.tag,
                 static_cast<long>(row.offset.value_or(0)), row.status, shown);
  }

 private:
  Console& console_;
  const bool tsv_;
};

ExitCode List(const Options& options, Platform& platform, Console& console) {
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  AreaFiles files = OpenAreaFiles(platform, console, directory,
                                  OpenMode::kReadOnly, kReporting);
  if (!files.records) return ExitCode::kCannotOpen;
  std::unique_ptr<BinaryFile> list;
  std::string shownListName;
  if (options.list) {
    shownListName = UpperCased(*options.list);
    list = OpenList(platform, console, *options.list, shownListName,
                    kReporting);
    if (!list) return ExitCode::kCannotOpen;
  }
  const std::optional<AreaIndexTable> table =
      LoadIndexOrReport(*files.index, console, directory);
  if (!table) return ExitCode::kFailure;
  const std::vector<AreaIndexEntry>& areas = table->entries;

  std::optional<TextList> entries;
  std::vector<AreaMatch> matches;
  if (list) {
    entries = ReadBackboneList(*list, [&](long number, const char* text) {
      console.Err(kInvalidLine, number, text);
    });
    if (!entries) {
      console.Err(kListReadError, shownListName);
      return ExitCode::kFailure;
    }
    matches = MatchAreas(areas, *entries);
  }

  // The report is a dry run's walk: records the run would rewrite are kept
  // in memory, so that every row says what the run would find there.
  Listing listing(console, options.tsv);
  KeptRecords records(*files.records);
  struct {
    long change = 0, same = 0, unlisted = 0, noRecord = 0, badOffset = 0,
         notReached = 0;
  } counts;
  // How a run would end shows in the rows; the report itself goes on.
  (void)WalkAreas(
      areas, list ? &matches : nullptr, records,
      [&](const AreaStep& step) {
        Row row;
        row.entry = static_cast<unsigned>(step.number);
        row.tag = step.entry->tag;
        row.offset = step.entry->recordOffset;
        row.description = std::string(step.stored);
        switch (step.outcome) {
          case AreaOutcome::kRecord:
            row.status = step.storedLength > kDescriptionMax ? kStatusTooLong
                                                             : kStatusOk;
            break;
          case AreaOutcome::kFound:
            row.status = step.same ? kStatusSame : kStatusChange;
            row.newDescription = std::string(step.description);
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
            break;
          case AreaOutcome::kBadOffset:
            row.status = kStatusBadOffset;
            ++counts.badOffset;
            break;
          case AreaOutcome::kNotReached:
            row.status = kStatusNotReached;
            ++counts.notReached;
            break;
        }
        listing.Print(row);
      });
  if (list) {
    const std::vector<ListedArea> missing =
        AreasMissingFromSuite(areas, *entries);
    for (const ListedArea& area : missing) {
      Row row;
      row.tag = area.tag;
      row.status = kStatusMissing;
      row.newDescription = area.description;
      listing.Print(row);
    }
    if (!options.tsv) {
      console.Out(kAreasSummary, static_cast<long>(areas.size()),
                  counts.change, counts.same, counts.unlisted, counts.noRecord,
                  counts.badOffset, counts.notReached,
                  static_cast<long>(missing.size()));
    }
  }
  (void)files.records->Close();
  if (list) (void)list->Close();
  return ExitCode::kSuccess;
}

}  // namespace

std::string TsvField(const std::string& field) {
  std::string result;
  result.reserve(field.size());
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      result += "\\t";
    } else if (c == '\n') {
      result += "\\n";
    } else if (c == '\\') {
      result += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[5];
      (void)std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      result += escape;
    } else {
      result += c;
    }
  }
  return result;
}

ExitCode RunKxAreas(const std::vector<std::string>& args, Platform& platform) {
  Console console(platform, LineEnds::kLf);
  const Options options =
      ParseOptions(Program::kKxAreas, args, Conventions().slashHelp);
  // The table is what kx_areas is for: one it could not write is a failure.
  return RunCommandLine(console, options,
                        {"kx_areas", kAreasUsage, kAreasHelp, kAreasVersion},
                        [&] { return List(options, platform, console); });
}

}  // namespace kx
