#include "run/area_export.h"

#include <cstring>
#include <optional>
#include <vector>

#include "run/area_match.h"
#include "list/backbone_list.h"
#include "list/bytes_stream.h"
#include "list/text_list.h"
#include "strings/entry_cleaning.h"
#include "strings/string_routines.h"

namespace kx {
namespace {

// The list reader cleans an entry from this position on (counted from 0).
constexpr std::size_t kCleanedFrom = 16;

// A byte that would end or cut the line as the list reader reads it.
bool BreaksLine(char c) {
  return c == '\r' || c == '\n' || c == '\x1A' || c == '\0';
}

// Whether a run with the list of `line` alone would give `entry` exactly
// `stored`.
bool ReadsBack(const std::string& line, const AreaIndexEntry& entry,
               std::string_view stored) {
  BytesStream stream(line + "\r\n");
  const Result<BackboneList> list = ReadBackboneList(stream);
  if (!list.ok() || list->areaLines != 1) return false;
  const std::vector<AreaMatch> matches = MatchAreas({entry}, list->entries);
  return matches.size() == 1 && matches[0].listed() &&
         matches[0].description() == stored;
}

// Why `entry` with `stored` cannot be an area line; kNone when it can.
NotALine WhyNotALine(const AreaIndexEntry& entry, std::uint8_t storedLength,
                     std::string_view stored, bool tagTaken) {
  const std::string tag = entry.tag.str();
  if (entry.tagTooLong) return NotALine::kTagTooLong;
  if (tag.empty() || tag.find(' ') != std::string::npos) {
    return NotALine::kTagNotOneWord;
  }
  if (tagTaken) return NotALine::kTagExported;
  if (storedLength > kDescriptionMax) {
    return NotALine::kLengthOver50;
  }
  for (const char c : tag + std::string(stored)) {
    if (BreaksLine(c)) return NotALine::kBreaksLine;
  }
  if (!stored.empty() && (stored.front() == ' ' || stored.back() == ' ')) {
    return NotALine::kEdgeSpace;
  }
  if (stored.find_first_not_of(' ') == std::string_view::npos ||
      stored.find(' ') == std::string_view::npos) {
    return NotALine::kFewerThanTwoWords;
  }
  const std::string entryText = tag + " " + std::string(stored);
  if (entryText.size() > static_cast<std::size_t>(kEntryMax)) {
    return NotALine::kTooLong;
  }
  for (std::size_t i = kCleanedFrom; i < entryText.size(); ++i) {
    if (CleanedAway(static_cast<unsigned char>(entryText[i]))) {
      return NotALine::kCleanedAway;
    }
  }
  return NotALine::kNone;
}

}  // namespace

ExportedArea AreaExport::ExportArea(const AreaIndexEntry& entry,
                                    std::uint8_t storedLength,
                                    std::string_view stored) {
  const std::string key = UpperCased(entry.tag);
  ExportedArea area;
  area.line = "AREA " + entry.tag.str() + " 0 - " + std::string(stored);
  area.reason = WhyNotALine(entry, storedLength, stored, exported_.count(key) != 0);
  // The reader itself has the last word: what it would not give back is
  // not exported, whatever the rules above let through.
  if (area.reason == NotALine::kNone && !ReadsBack(area.line, entry, stored)) {
    area.reason = NotALine::kNotReadBack;
  }
  if (area.reason == NotALine::kNone) {
    exported_.insert(key);
    return area;
  }
  // A comment of one line that the reader skips whole: no byte of it may
  // end the line early.
  for (char& c : area.line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return area;
}

void AreaExport::TakeBack(const AreaIndexEntry& entry) {
  exported_.erase(UpperCased(entry.tag));
}

}  // namespace kx
