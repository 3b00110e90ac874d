#include "app/area_listing.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "app/area_files.h"
#include "app/console.h"
#include "app/messages.h"
#include "app/suite.h"

namespace kx {
namespace {

constexpr char kHeading[] = "%5s  %-20s  %11s  %s\n";
constexpr char kRow[] = "%5u  %-20s  %11ld  %s\n";
constexpr char kNoRecord[] = "(no whole record at this offset)";
constexpr char kBadLength[] = "(description length %u is over 50)";

ExitCode List(Platform& platform, Console& console) {
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  AreaFiles files = OpenAreaFiles(platform, console, directory,
                                  Access::kReadOnly, kAreasOpenFailure);
  if (!files.records) return ExitCode::kCannotOpen;
  const IndexLoad index = LoadAreaIndex(*files.index);
  if (index.readFailed) {
    console.Err(kIndexReadError, directory);
    return ExitCode::kFailure;
  }
  if (index.overflow) console.Err(kTooManyAreas);

  console.Out(kHeading, "Entry", "Tag", "Offset", "Description");
  std::uint8_t record[kRecordSize];
  char badLength[64];
  for (std::uint16_t i = 1; i <= IndexEntryCount(); ++i) {
    std::uint8_t* entry = IndexEntry(i);
    CountedToText(entry + kTagAt, kTagMax);
    const char* tag = reinterpret_cast<const char*>(entry + kTagAt);
    const std::int32_t offset = RecordOffset(entry);
    const char* description = kNoRecord;
    const bool whole = files.records->Seek(offset) && [&] {
      const ReadResult got = files.records->Read(record, kRecordSize);
      return !got.failed && got.size == kRecordSize;
    }();
    if (whole) {
      std::uint8_t* field = record + kDescriptionAt;
      if (field[0] > kDescriptionMax) {
        (void)std::snprintf(badLength, sizeof badLength, kBadLength,
                            static_cast<unsigned>(field[0]));
        description = badLength;
      } else {
        CountedToText(field, kDescriptionMax);
        description = reinterpret_cast<const char*>(field);
      }
    }
    console.Out(kRow, static_cast<unsigned>(i), tag, static_cast<long>(offset),
                static_cast<const char*>(description));
  }
  (void)files.records->Close();
  return ExitCode::kSuccess;
}

}  // namespace

ExitCode RunKxAreas(const std::vector<std::string>& /*args*/,
                    Platform& platform) {
  Console console(platform, LineEnds::kLf);
  ExitCode code = ExitCode::kFailure;
  try {
    code = List(platform, console);
  } catch (const std::bad_alloc&) {
    console.Err(kOutOfMemory);
  }
  // The table is what kx_areas is for: one it could not write is a failure.
  if (!platform.FlushStandardOutput()) {
    console.Err(kOutputError);
    if (code == ExitCode::kSuccess) code = ExitCode::kFailure;
  }
  return code;
}

}  // namespace kx
