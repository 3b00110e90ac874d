#ifndef KX_APP_SUITE_H_
#define KX_APP_SUITE_H_

#include <memory>
#include <string>
#include <utility>

#include "app/console.h"
#include "platform/platform.h"

// Where the suite's files are and how their names are formed.
namespace kx {

inline constexpr char kSuiteVariable[] = "KESTRIX";
inline constexpr char kIndexFileName[] = "AREAFILE.KXX";
inline constexpr char kRecordFileName[] = "AREAFILE.KX";
inline constexpr char kDefaultListName[] = "FILEBONE.NA";

// The suite directory for the value of KESTRIX: empty for an empty value
// (the current directory), otherwise the value ending in a backslash.
//   EXPECT_EQ(SuiteDirectory("/srv/suite"), "/srv/suite\\");
//   EXPECT_EQ(SuiteDirectory("C:\\SUITE\\"), "C:\\SUITE\\");
[[nodiscard]] std::string SuiteDirectory(const std::string& value);

// `name` with the letters a to z in capitals and every other byte unchanged.
//   EXPECT_EQ(UpperCaseName("filebone.na"), "FILEBONE.NA");
[[nodiscard]] std::string UpperCaseName(std::string name);

enum class Access { kReadOnly, kReadWrite };

struct AreaFiles {
  std::unique_ptr<BinaryFile> index;    // AREAFILE.KXX
  std::unique_ptr<BinaryFile> records;  // AREAFILE.KX
};

// Opens `name` in `mode`. When it cannot be opened, writes `failureFormat`
// to standard error with the name as the system has it and the system's
// reason, and returns null; the caller has its own message to print first,
// in `announce`.
template <typename Announce>
[[nodiscard]] std::unique_ptr<BinaryFile> OpenOrReport(
    Platform& platform, Console& console, const std::string& name,
    OpenMode mode, const char* failureFormat, Announce announce) {
  OpenResult opened = platform.Open(name, mode);
  if (!opened.file) {
    announce();
    console.Err(failureFormat, opened.name, opened.reason);
  }
  return std::move(opened.file);
}

// Opens AREAFILE.KXX, then AREAFILE.KX, in `directory`. When one cannot be
// opened, reports it (on standard output, and the reason with
// `failureFormat` on standard error) and returns no files: nothing opened
// stays open.
[[nodiscard]] AreaFiles OpenAreaFiles(Platform& platform, Console& console,
                                      const std::string& directory,
                                      Access access,
                                      const char* failureFormat);

}  // namespace kx

#endif  // KX_APP_SUITE_H_
