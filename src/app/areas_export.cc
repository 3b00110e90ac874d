#include "app/areas_export.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/messages.h"
#include "list/backbone_list.h"
#include "list/bytes_stream.h"
#include "list/converted_list.h"
#include "run/area_export.h"
#include "run/area_match.h"
#include "run/area_walk.h"
#include "suite/area_records.h"

namespace kx {
namespace {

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
  const Result<BackboneList> list = ReadBackboneList(stream);
  if (!list.ok()) return;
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

}  // namespace

// False when a record could not be read (the system's error), having
// said so.
bool ExportAreas(Platform& platform, Console& console,
                 const std::string& directory,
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
            if (step.readFailure != nullptr) {
              console.Err(kSystemReason, "kx_areas", SystemText{recordsName},
                          SystemText{step.readFailure->text()});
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

}  // namespace kx
