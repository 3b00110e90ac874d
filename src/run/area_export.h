#ifndef KX_RUN_AREA_EXPORT_H_
#define KX_RUN_AREA_EXPORT_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "suite/area_files.h"

// The suite's areas written as a list that kx_desc reads back: one area
// line per area, "AREA TAG 0 - DESCRIPTION", the stored bytes as they are.
// An area that the list reader would not give back exactly as it is stored
// is written as a comment instead, with the reason.
namespace kx {

// Why an area is exported as a comment, not as its line.
enum class NotALine {
  kNone,            // it is exported as its line
  kTagTooLong,      // the index gives its tag a length over 20
  kTagNotOneWord,
  kTagExported,     // an earlier line has its tag
  kLengthOver50,    // its description's length byte
  kBreaksLine,      // a line end, a Ctrl-Z or a zero byte
  kEdgeSpace,       // its description begins or ends with a space
  kFewerThanTwoWords,
  kTooLong,         // tag and description past what the reader keeps
  kCleanedAway,     // characters the reader turns into spaces
  kNotReadBack,     // the reader would not give it back as it is stored
  kCharsetLacks,    // a character the character set of the export lacks
};

struct ExportedArea {
  // The area line, without its line end; for a comment, each control byte
  // of it as "?", and "%" is to go before it.
  std::string line;
  NotALine reason = NotALine::kNone;  // why the line is a comment
};

// Keeps the tags exported so far, upper-cased as a run compares them, so
// that an area whose tag is taken already becomes a comment: a run gives
// every area of one tag the description of its first line.
class AreaExport {
 public:

  [[nodiscard]] ExportedArea ExportArea(const AreaIndexEntry& entry,
                                        std::uint8_t storedLength,
                                        std::string_view stored);

  // Takes back the line of `entry` (that could not be written after all),
  // so that a later entry of its tag may have one.
  void TakeBack(const AreaIndexEntry& entry);

 private:
  std::set<std::string> exported_;
};

}  // namespace kx

#endif  // KX_RUN_AREA_EXPORT_H_
