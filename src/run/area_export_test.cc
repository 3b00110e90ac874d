/*
 * Checks which areas are exported as a list line and which become a comment, and for what reason.
 * A table runs one area per case through an exporter of its own, while the length byte is tried
 * apart from the text. The last test keeps one exporter through all its calls, because the tags
 * already taken live in it.
 */
#include "run/area_export.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

AreaIndexEntry Entry(const std::string& tag, bool tooLong = false) {
  AreaIndexEntry entry;
  entry.tag = tag;
  // The flag alone decides kTagTooLong, so a short tag such as "JunK" can stand for one cut from a
  // longer.
  entry.tagTooLong = tooLong;
  return entry;
}

// Each reason an area cannot be its own line, by the first rule it breaks;
// a comment's control bytes are shown as "?".
TEST(AreaExport, AnAreaThatCannotComeBackIsAComment) {
  const struct {
    const char* what;
    AreaIndexEntry entry;
    // A std::string keeps all ten bytes of the case with a zero byte inside.
    std::string stored;
    NotALine reason;
  } cases[] = {
      {"a line", Entry("TOOLS"), "Disk tools", NotALine::kNone},
      {"a tag over 20", Entry("JunK", true), "Disk tools", NotALine::kTagTooLong},
      {"a tag of two words", Entry("TW O"), "Disk tools", NotALine::kTagNotOneWord},
      {"a line end", Entry("CR"), "Disk\rtools", NotALine::kBreaksLine},
      {"a Ctrl-Z", Entry("CZ"), "Disk\x1Atools", NotALine::kBreaksLine},
      {"a zero byte", Entry("ZERO"), std::string("Disk\0tools", 10),
       NotALine::kBreaksLine},
      {"a space at its end", Entry("EDGE"), "Disk tools ", NotALine::kEdgeSpace},
      {"one word", Entry("ONE"), "Tools", NotALine::kFewerThanTwoWords},
      {"past 59 characters", Entry("LONGTAGOFTWENTYCHARS"),
       "a description of forty characters or so", NotALine::kTooLong},
      {"cleaned from the 17th character", Entry("TOOLS"),
       "Disk tools and \x01 more", NotALine::kCleanedAway},
  };
  for (const auto& c : cases) {
    // Made anew for each case: TOOLS comes twice, and a shared exporter would answer kTagExported
    // the second time.
    AreaExport exported;
    const ExportedArea area = exported.ExportArea(
        c.entry, static_cast<std::uint8_t>(c.stored.size()), c.stored);
    EXPECT_EQ(area.reason, c.reason) << c.what;
    if (c.reason == NotALine::kNone) {
      EXPECT_EQ(area.line, "AREA " + c.entry.tag.str() + " 0 - " + c.stored);
    } else {
      // The length 5 is given because a plain literal would end at its zero byte and leave \x01
      // unsearched.
      EXPECT_EQ(area.line.find_first_of(std::string("\r\n\x1A\0\x01", 5)),
                std::string::npos)
          << c.what;
    }
  }
  AreaExport exported;
  // The length byte, 51, is judged by itself, though the text has only ten characters.
  EXPECT_EQ(exported.ExportArea(Entry("LONG"), 51, "Disk tools").reason,
            NotALine::kLengthOver50);
}

// A tag is exported once, whatever its case; a line taken back leaves the
// tag to the next entry of it.
TEST(AreaExport, ATagHasOneLineUnlessItIsTakenBack) {
  AreaExport exported;
  EXPECT_EQ(exported.ExportArea(Entry("TOOLS"), 10, "Disk tools").reason,
            NotALine::kNone);
  EXPECT_EQ(exported.ExportArea(Entry("tools"), 11, "Other tools").reason,
            NotALine::kTagExported);
  // The key is upper-cased here too, so "Tools" frees what "TOOLS" took; the refused "tools" had
  // added nothing.
  exported.TakeBack(Entry("Tools"));
  EXPECT_EQ(exported.ExportArea(Entry("tools"), 11, "Other tools").reason,
            NotALine::kNone);
}

}  // namespace
}  // namespace kx
