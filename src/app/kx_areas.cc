#include "app/kx_areas.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/area_export.h"
#include "run/area_match.h"
#include "run/area_walk.h"
#include "app/console.h"
#include "app/messages.h"
#include "app/options.h"
#include "app/program.h"
#include "app/load_report.h"
#include "app/run_log.h"
#include "run/run_load.h"
#include "list/backbone_list.h"
#include "list/converted_list.h"
#include "list/bytes_stream.h"
#include "suite/area_files.h"
#include "suite/area_records.h"
#include "suite/suite.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

constexpr ProgramOutput kOutput{Stream::kErr, "kx_areas"};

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

// The suite's areas as a list that kx_desc reads: an area line for each
// entry whose record can be read, a comment for one that a list cannot give
// back as it is stored, up to the first bad offset, where a run stops.
// `name` as the export's heading shows it: each control byte as "?", and
// at most kHeadingNameMax characters (its end, after "..."), so that the
// heading stays one line of the list whatever the paths.
std::string HeadingName(std::string_view name) {
  constexpr std::size_t kHeadingNameMax = 70;
  const std::string shown = ShownOnTerminal(name);
  if (shown.size() <= kHeadingNameMax) return shown;
  return "..." + shown.substr(shown.size() - (kHeadingNameMax - 3));
}

// After an export: each area that a run of the export's own list would
// rewrite all the same (with -c, on the suite as it is), named on standard
// error, so that the round trip's exceptions are known.
void NameRewrittenByTheExport(Console& console,
                              const std::vector<AreaIndexEntry>& areas,
                              RandomAccessFile& records,
                              const std::string& lines,
                              const std::vector<bool>& asLine) {
  BytesStream stream(lines);
  const std::optional<BackboneList> list = ReadBackboneList(stream);
  if (!list) return;
  const std::vector<AreaMatch> matches = MatchAreas(areas, list->entries);
  DryRunRecords kept(records);
  // Why each entry would be rewritten; null where it would not.
  std::vector<const char*> why(areas.size(), nullptr);
  std::vector<std::int32_t> written;  // the offsets of the records written
  (void)WalkAreas(areas, WalkPlan{&matches, true, nullptr, -1}, kept,
                  [&](const AreaStep& step) {
                    if (step.outcome != AreaOutcome::kFound || !step.written) {
                      return;
                    }
                    const bool line = asLine[step.number - 1];
                    why[step.number - 1] = line ? kExportBySharedRecord : kExportByTag;
                    written.push_back(step.entry->recordOffset);
                  });
  // An area whose record another entry rewrites is rewritten too, though
  // its own entry was walked while the record still held its text.
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (why[i] == nullptr && std::find(written.begin(), written.end(),
                                       areas[i].recordOffset) != written.end()) {
      why[i] = kExportBySharedRecord;
    }
  }
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (why[i] == nullptr) continue;
    console.Err(kExportWouldRewrite, static_cast<unsigned long>(i + 1),
                areas[i].tag, why[i]);
  }
}

// The export's lines, each ending in CR LF: in code page 437 as the
// suite holds them, or with --to in that character set, each character as
// the set writes it.
class ExportWriter {
 public:
  ExportWriter(Console& console, std::unique_ptr<TextEncoder> encoder)
      : console_(console), encoder_(std::move(encoder)) {}

  [[nodiscard]] bool Encoded() const { return encoder_ != nullptr; }

  // The line (characters of code page 437, no control byte); false, with
  // nothing written, when the set lacks one of them.
  bool AreaLine(const std::string& line) {
    if (!Encoded()) {
      console_.OutCrLf(kExportText, line);
      return true;
    }
    std::string out;
    if (!Encode(line, false, out)) {
      // What was encoded of it is dropped: the set starts the next line
      // from its initial state, as every line does.
      encoder_->Restart();
      return false;
    }
    EndLine(out);
    console_.OutBytes(out);
    return true;
  }

  // A comment (without its "%"), its control bytes shown as "?"; what the
  // set lacks as "?" too.
  void Comment(const std::string& line) {
    if (!Encoded()) {
      console_.OutCrLf(kExportComment, line);
      return;
    }
    std::string out;
    (void)Encode("%" + ShownOnTerminal(line), true, out);
    EndLine(out);
    console_.OutBytes(out);
  }

  // The heading of an export in another set, a line without its end.
  void Heading(const std::string& text) {
    std::string out;
    (void)Encode(text, true, out);
    EndLine(out);
    console_.OutBytes(out);
  }

 private:
  // Ends a line in the set's initial state, so that a reader that takes
  // each line by itself (a comment, an area line) reads it as written.
  void EndLine(std::string& out) {
    encoder_->EndShift(out);
    (void)Encode("\r\n", false, out);
  }

  bool Encode(const std::string& text, bool replace, std::string& out) {
    for (const char c : text) {
      const char32_t code = CodePage437Character(static_cast<unsigned char>(c));
      if (encoder_->Encode(code, out)) continue;
      if (!replace || !encoder_->Encode(U'?', out)) return false;
    }
    return true;
  }

  Console& console_;
  std::unique_ptr<TextEncoder> encoder_;
};

// The first line of an export with --to: where the suite is and its
// records were read from, which version made it when, in what set.
std::string ExportHeading(Platform& platform, const std::string& directory,
                          const std::string& recordsName, const std::string& to) {
  std::string dir = HeadingName(directory.empty() ? platform.CurrentDirectory()
                                                  : directory);
  std::string from = HeadingName(recordsName);
  // Names as the system gives them are no code page 437: only their ASCII
  // goes into a heading written in another set.
  for (std::string* name : {&dir, &from}) {
    for (char& c : *name) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
  }
  std::string heading = Console::Text(LineEnds::kLf, kExportHeadingIn, dir,
                                      from, KX_VERSION, HeadingName(to),
                                      platform.LocalTime());
  heading.pop_back();  // its line end is the writer's
  return heading;
}

// False when a record could not be read (the system's error), having
// said so.
bool Export(Platform& platform, Console& console, const std::string& directory,
            const std::string& recordsName, const std::string& to,
            const std::vector<AreaIndexEntry>& areas, RandomAccessFile& records) {
  bool whole = true;
  ExportWriter writer(console, to.empty() ? nullptr : platform.OpenEncoder(to));
  if (writer.Encoded()) {
    writer.Heading(ExportHeading(platform, directory, recordsName, to));
  } else {
    const std::string here = platform.CurrentDirectory();
    console.OutCrLf(kExportHeading,
                    SystemText{HeadingName(directory.empty() ? here : directory)},
                    SystemText{HeadingName(recordsName)}, KX_VERSION,
                    platform.LocalTime());
  }
  // A walk without a list writes nothing: the records are read as they are.
  DryRunRecords read(records);
  AreaExport exported;
  std::string lines;  // the area lines exported, as a run reads them
  std::vector<bool> asLine(areas.size(), false);
  bool stopped = false;
  (void)WalkAreas(
      areas, WalkPlan{nullptr, false, nullptr, -1}, read, [&](const AreaStep& step) {
        const unsigned long number = step.number;
        const long offset = step.entry->recordOffset;
        if (stopped) return;
        switch (step.outcome) {
          case AreaOutcome::kRecord: {
            ExportedArea area =
                exported.ExportArea(*step.entry, step.storedLength, step.stored);
            if (area.reason == NotALine::kNone && writer.AreaLine(area.line)) {
              lines += area.line + "\r\n";
              asLine[number - 1] = true;
              break;
            }
            if (area.reason == NotALine::kNone) {
              exported.TakeBack(*step.entry);
              area.reason = NotALine::kCharsetLacks;
            }
            writer.Comment(area.line);
            console.Err(kExportCommented, number, step.entry->tag,
                        ExportReason(area.reason));
            break;
          }
          case AreaOutcome::kNoRecord:
            console.Err(kExportNotRead, number, step.entry->tag, offset);
            if (step.readFailed) {
              console.Err(kSystemReason, "kx_areas", SystemText{recordsName},
                          SystemText{step.readFailure});
              whole = false;
            }
            break;
          case AreaOutcome::kBadOffset:
            console.Err(kExportBadOffset, number, step.entry->tag, offset,
                        static_cast<unsigned long>(areas.size() - step.number));
            stopped = true;
            break;
          default:
            break;
        }
      });
  NameRewrittenByTheExport(console, areas, records, lines, asLine);
  return whole;
}

// What a diff found at one entry of the suite.
struct DiffRow {
  unsigned long entry = 0;
  const AreaIndexEntry* area = nullptr;
  DescriptionField now{};
  DescriptionField backup{};
};

// Prints the rows of a diff, as a table or as TSV.
void PrintDiffRow(Console& console, bool tsv, const DiffRow& row,
                  std::string& line) {
  const std::string_view now = FieldText(row.now);
  const std::string_view backup = FieldText(row.backup);
  const bool text = row.now[0] != row.backup[0] || now != backup;
  const char* differs = text ? kDiffText : kDiffAfterText;
  if (!tsv) {
    console.Out(kDiffRow, static_cast<unsigned>(row.entry), row.area->tag,
                differs, now, backup);
    return;
  }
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

// kx_areas --diff: each entry whose description field differs between the
// suite now and the backup. kFailure when one differs; kCannotOpen for any
// failure, having said what it was.
// Opens the files of `plan` and loads the index, saying when it holds
// more entries than are shown.
Made<LoadedRun, LoadFailure> OpenAndIndex(Platform& platform, Console& console,
                                          LoadReport& report,
                                          const LoadPlan& plan) {
  Made<OpenedRun> opened = OpenRun(platform, report, plan);
  if (!opened) return opened.Ended();
  LoadedRun run(std::move(*opened));
  Made<AreaIndexTable> index = LoadIndex(report, run, plan, nullptr);
  if (!index) return index.Ended();
  run.index = std::move(*index);
  if (run.index.overflow) {
    console.Err(kAreasTooManyAreas,
                static_cast<unsigned long>(run.index.fileEntries));
  }
  return run;
}

// Loads the suite and the backup of --diff, each field of the backup read.
Made<LoadedRun, LoadFailure> LoadDiff(const Options& options,
                                      Platform& platform, Console& console) {
  LoadPlan plan;
  plan.directory = SuiteDirectory(platform.Environment(kSuiteVariable));
  plan.backup = options.diff;
  ConsoleLoadReport report(console, kOutput);
  Made<LoadedRun, LoadFailure> run =
      OpenAndIndex(platform, console, report, plan);
  if (!run) return run;
  if (const auto ended = ReadListOrBackup(platform, report, *run, plan)) {
    return *ended;
  }
  return run;
}

ExitCode Diff(const Options& options, Platform& platform, Console& console) {
  Made<LoadedRun, LoadFailure> loaded = LoadDiff(options, platform, console);
  if (!loaded) return ExitCode::kCannotOpen;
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
    const std::optional<DescriptionField>& backup = run.backupFields.fields[i];
    if (!backup) {
      console.Err(kDiffNotCovered, row.entry, row.area->tag,
                  SystemText{options.diff});
      ++uncovered;
      continue;
    }
    std::uint8_t record[kRecordSize];
    const ReadResult got =
        row.area->recordOffset < 0
            ? ReadResult{}
            : run.files.records->ReadAt(row.area->recordOffset, record,
                                        kRecordSize);
    if (got.failed) {
      console.Err(kSystemReason, "kx_areas", SystemText{run.files.recordsName},
                  SystemText{got.reason});
      return ExitCode::kCannotOpen;
    }
    if (got.size != kRecordSize) {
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
  if (compared == 0 && !entries.empty() && uncovered > 0) {
    console.Err(kDiffCoversNone, SystemText{options.diff});
    return ExitCode::kCannotOpen;
  }
  if (!options.tsv) {
    console.OutLine("");
    console.Out(kDiffSummary, differ, compared, AreaWord(compared),
                SystemText{options.diff}, uncovered);
  }
  (void)run.files.records->Close();
  return differ > 0 ? ExitCode::kFailure : ExitCode::kSuccess;
}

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
  const std::string& tag = step.entry->tag;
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
      if (step.readFailed) ++counts.readFailed;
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
      run.index.entries, run.entries,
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
Made<LoadedRun, ExitCode> LoadListing(const Options& options, Platform& platform,
                            Console& console, const std::string& directory,
                            bool& runCouldOpen) {
  LoadPlan plan;
  plan.directory = directory;
  plan.recordsName = options.records;
  plan.list = options.list;
  plan.charset = options.from;
  // Without rows, no area missing from the suite is shown: only the lines
  // that can change a record are kept, as a run keeps them.
  plan.suiteTagsOnly = options.quiet;
  ConsoleLoadReport report(console, kOutput);
  Made<LoadedRun, LoadFailure> loaded =
      OpenAndIndex(platform, console, report, plan);
  if (!loaded) return ExitFor(loaded.Ended());
  LoadedRun& run = *loaded;
  // The gate foresees a run that could not even open the suite's files.
  if (options.check && !options.exportList) {
    for (const auto& [name, reason] : RefusedToARun(platform, directory)) {
      console.Err(kCheckRefused, SystemText{name}, SystemText{reason});
      runCouldOpen = false;
    }
  }
  if (const std::optional<LoadFailure> ended =
          ReadListOrBackup(platform, report, run, plan)) {
    return ExitFor(*ended);
  }
  return std::move(run);
}

// kx_areas without --diff: the table, the gate or the export.
ExitCode TableGateOrExport(const Options& options, Platform& platform,
                           Console& console) {
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  bool runCouldOpen = true;
  Made<LoadedRun, ExitCode> loaded =
      LoadListing(options, platform, console, directory, runCouldOpen);
  if (!loaded) return loaded.Ended();
  LoadedRun& run = *loaded;
  if (options.exportList) {
    const bool whole =
        Export(platform, console, directory,
               options.records.empty() ? directory + kRecordFileName
                                       : options.records,
               options.to, run.index.entries, *run.files.records);
    (void)run.files.records->Close();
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
  DryRunRecords records(*run.files.records);
  Counts counts;
  const bool listed = run.list != nullptr;
  // How a run would end shows in the rows; the report itself goes on.
  (void)WalkAreas(run.index.entries,
                  WalkPlan{listed ? &run.matches : nullptr, false, nullptr, -1}, records,
                  [&](const AreaStep& step) {
                    listing.Print(RowOf(step, options, console, counts));
                    if (step.readFailed) {
                      console.Err(kSystemReason, "kx_areas",
                                  SystemText{run.files.recordsName},
                                  SystemText{step.readFailure});
                    }
                  });
  // The areas the suite lacks, and the summary, are for the table alone.
  if (listed && !options.quiet) PrintMissingAndSummary(listing, run, counts);
  bool clean = runCouldOpen && counts.noRecord == 0 && counts.badOffset == 0 &&
               !run.noList;
  const std::optional<long> limit =
      ChangeLimit(options, run.index.entries.size());
  if (options.check && limit && counts.change > *limit) {
    console.Err(kCheckTooManyChanges, counts.change, AreaWord(counts.change),
                *limit);
    clean = false;
  }
  if (listed && NamesNoArea(run.matches)) {
    if (options.check) console.ErrRefusal(kNothingListed, "kx_areas");
    clean = false;
  }
  (void)run.files.records->Close();
  if (listed) (void)run.list->Close();
  // A record the system could not read makes the table a failure, as an
  // index or a list that could not be read does.
  if (counts.readFailed > 0) return ExitCode::kFailure;
  return options.check && !clean ? ExitCode::kFailure : ExitCode::kSuccess;
}

// kx_areas --check --log: the log, opened before anything is read, unless
// it is one of the files the gate reads, which its line would be appended
// to. kFailure when it cannot be opened, having said why.
std::optional<ExitCode> OpenGateLog(const Options& options, Platform& platform,
                                    Console& console, std::optional<RunLog>& log) {
  if (options.log.empty()) return std::nullopt;
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  if (const std::optional<FileIdentity> identity =
          platform.IdentityOf(options.log)) {
    const std::string list = options.list.value_or("");
    const struct {
      std::string name;
      const char* what;
    } read[] = {{directory + kRecordFileName, kSuiteRecordsFile},
                {directory + kIndexFileName, kSuiteIndexFile},
                {list == "-" ? "" : list, kTheList},
                {options.records, kTheRecordsRead}};
    for (const auto& file : read) {
      if (!file.name.empty() && platform.IdentityOf(file.name) == identity) {
        console.Err(kLogIsRunFile, "kx_areas", SystemText{options.log},
                    file.what);
        return ExitCode::kFailure;
      }
    }
  }
  if (!OpenRunLog(platform, console, "kx_areas", options.log, log)) {
    return ExitCode::kFailure;
  }
  return std::nullopt;
}

// The first error kx_areas gave, without the program's name before it: the
// reason its log gives for a night it refused.
class FirstError : public ErrorWitness {
 public:
  void Error(std::string_view text) override {
    if (!text_.empty()) return;
    constexpr std::string_view kOwnName = "kx_areas: ";
    if (text.substr(0, kOwnName.size()) == kOwnName) {
      text.remove_prefix(kOwnName.size());
    }
    text_ = std::string(text);
  }
  [[nodiscard]] const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

std::string TsvField(const std::string& field) {
  std::string result;
  AppendTsvField(result, field);
  return result;
}

void AppendTsvField(std::string& result, std::string_view field) {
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
}

ExitCode RunKxAreas(const std::vector<std::string>& args, Platform& platform) {
  // Text files end their lines as the system's own do.
  Console console(platform,
                  Conventions().crLfLines ? LineEnds::kCrLf : LineEnds::kLf);
  Options options =
      ParseOptions(Program::kKxAreas, args, Conventions().slashOptions);
  const std::string problem = CharsetProblem(options, platform);
  if (!problem.empty()) options = UsageError(problem);
  // The table is what kx_areas is for: one it could not write is a failure.
  if (options.diff.empty()) {
    // With --check --log, a night that the gate refuses is logged too, with
    // its first reason, so that the log holds every night.
    std::optional<RunLog> log;
    FirstError first;
    console.HearErrors(&first);
    const ExitCode code = RunCommandLine(
        console, options,
        {"kx_areas", kAreasUsage, kAreasHelp, kAreasVersion, kAreasSlashHelp},
        [&] {
          if (const auto refused = OpenGateLog(options, platform, console, log)) {
            return *refused;
          }
          return TableGateOrExport(options, platform, console);
        });
    if (log && code != ExitCode::kSuccess &&
        !log->Refused(first.Text(), static_cast<int>(code))) {
      console.Err(kLogWriteFailed, "kx_areas", SystemText{log->Name()},
                  SystemText{log->FailureReason()});
    }
    return code;
  }
  // A diff's 1 says that something differs, so every failure is 255: a
  // script that restores on 1 never restores on the strength of a failure.
  bool compared = false;
  const ExitCode code = RunCommandLine(
      console, options, {"kx_areas", kAreasUsage, kAreasHelp, kAreasVersion, kAreasSlashHelp},
      [&] {
        const ExitCode diff = Diff(options, platform, console);
        compared = diff != ExitCode::kCannotOpen;
        return diff;
      });
  if (options.action != Action::kRun) return code;
  return compared && console.Flush() ? code : ExitCode::kCannotOpen;
}

}  // namespace kx
