/*
 * Prints the suite's areas as a table or as tab-separated rows and, given a list, previews what a
 * run with that list would store. List opens the files, loads the index and reads the list before
 * Listing prints its heading, so an error exit leaves no partial table. One pass over the index
 * entries then reads each record, settles its status and hands a Row to Listing. Areas that only
 * the list names follow at the end.
 */
#include "app/area_listing.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/area_match.h"
#include "app/console.h"
#include "app/messages.h"
#include "app/open_files.h"
#include "app/options.h"
#include "app/program.h"
#include "list/backbone_list.h"
#include "list/text_list.h"
#include "suite/area_files.h"
#include "suite/suite.h"
#include "suite/swept_records.h"

namespace kx {
namespace {

constexpr Reporting kReporting{Stream::kErr, kAreasOpenFailure};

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
      // An area the suite lacks leaves both fields empty, which keeps it apart from one whose
      // offset is 0.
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
    // The table has a single description column, so a change shows as old text, arrow, new text.
    // The tab-separated form has a column for each.
    if (row.changes) shown += kAreasChangeArrow + row.newDescription;
    console_.Out(kAreasRow, *row.entry, row.tag,
                 static_cast<long>(row.offset.value_or(0)), row.status, shown);
  }

 private:
  Console& console_;
  const bool tsv_;
};

// Fails only when a file cannot be opened or the index or list cannot be read. A bad offset or an
// unreadable record becomes the status of its row, and the result is still kSuccess.
ExitCode List(const Options& options, Platform& platform, Console& console) {
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  AreaFiles files = OpenAreaFiles(platform, console, directory,
                                  OpenMode::kReadOnly, kReporting);
  if (!files.records) return ExitCode::kCannotOpen;
  std::unique_ptr<BinaryFile> list;
  std::string shownListName;
  if (options.list) {
    shownListName = UpperCaseName(*options.list);
    list = OpenList(platform, console, *options.list, shownListName,
                    kReporting);
    if (!list) return ExitCode::kCannotOpen;
  }
  const std::optional<AreaIndexTable> table =
      LoadIndexOrReport(*files.index, console, directory);
  if (!table) return ExitCode::kFailure;
  const std::vector<AreaIndexEntry>& entries = table->entries;

  TextListScope textList;
  // Parallel to the index: matches[i] belongs to entries[i]. It stays empty without a list, so the
  // loop tests `list` before it looks in here.
  std::vector<AreaMatch> matches;
  if (list) {
    const bool read =
        ReadBackboneList(*list, [&](long number, const char* text) {
          console.Err(kInvalidLine, number, text);
        });
    if (!read) {
      console.Err(kListReadError, shownListName);
      return ExitCode::kFailure;
    }
    matches = MatchAreas(entries);
  }

  Listing listing(console, options.tsv);
  SweptRecords records(*files.records, entries);
  struct {
    long change = 0, same = 0, unlisted = 0, noRecord = 0, badOffset = 0,
         notReached = 0;
  } counts;
  bool stopped = false;  // a run would have stopped at a bad offset
  std::uint8_t record[kRecordSize];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const AreaIndexEntry& entry = entries[i];
    Row row;
    row.entry = static_cast<unsigned>(i + 1);
    row.tag = entry.tag;
    row.offset = entry.recordOffset;
    row.status = kStatusOk;
    // After a stop the short circuit keeps the file from being touched again. With a list and a
    // bad offset in entry 3 of 5, entries 4 and 5 are shown as not reached; without a list they
    // are still read.
    const bool positioned = !stopped && records.Seek(entry.recordOffset);
    // The read happens only after a successful Seek. A record cut short by the end of the file
    // counts as no record, so `record` is used only when all its bytes are fresh.
    const bool whole = positioned && [&] {
      const ReadResult got = records.Read(record, kRecordSize);
      return !got.failed && got.size == kRecordSize;
    }();
    if (stopped) {
      row.status = kStatusNotReached;
      ++counts.notReached;
    } else if (!positioned) {
      row.status = kStatusBadOffset;
      ++counts.badOffset;
      // kx_desc ends its run here; without a list this is only a listing.
      stopped = list != nullptr;
    } else if (!whole) {
      row.status = kStatusNoRecord;
      ++counts.noRecord;
    } else {
      row.description = StoredDescription(record);
      if (!list) {
        // The length byte claims more characters than the field can hold. This is reported only
        // without a list, since with one the status tells what a run would do.
        if (record[kDescriptionAt] > kDescriptionMax) row.status = kStatusTooLong;
      } else if (!matches[i].listed) {
        row.status = kStatusUnlisted;
        ++counts.unlisted;
      } else {
        const bool same = HoldsDescription(record, matches[i].description);
        row.status = same ? kStatusSame : kStatusChange;
        row.newDescription = matches[i].description;
        row.changes = !same;
        // The conditional yields the counter itself, not a copy. With a list each entry adds to
        // exactly one counter, so the six add up to the number of entries.
        ++(same ? counts.same : counts.change);
      }
    }
    listing.Print(row);
  }
  if (list) {
    const std::vector<ListedArea> missing = AreasMissingFromSuite(entries);
    for (const ListedArea& area : missing) {
      // Entry and offset stay unset, which is how Print recognises an area the suite lacks.
      Row row;
      row.tag = area.tag;
      row.status = kStatusMissing;
      row.newDescription = area.description;
      listing.Print(row);
    }
    // The tab-separated form ends without a summary, so that every line after its header is a row.
    if (!options.tsv) {
      console.Out(kAreasSummary, static_cast<long>(entries.size()),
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

// Escapes what would break a row: a tab becomes \t, a line end \n, and any other control byte its
// hex value, as 0x0D becomes \x0D. A backslash is doubled, so an escape cannot be confused with
// the same characters in the text. Bytes from 0x80 on pass unchanged.
std::string TsvField(const std::string& field) {
  std::string result;
  result.reserve(field.size());
  for (const char c : field) {
    // Where char is signed, a byte from 0x80 on would be negative and pass for a control byte.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      result += "\\t";
    } else if (c == '\n') {
      result += "\\n";
    } else if (c == '\\') {
      result += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      // Backslash, x, two hex digits and the terminator.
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
  const Options options = ParseOptions(Program::kKxAreas, args);
  // The table is what kx_areas is for: one it could not write is a failure.
  return RunProgram(platform, console, options,
                    {kAreasUsage, kAreasHelp, kAreasVersion},
                    [&] { return List(options, platform, console); });
}

}  // namespace kx
