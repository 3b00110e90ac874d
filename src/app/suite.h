#ifndef KX_APP_SUITE_H_
#define KX_APP_SUITE_H_

#include <memory>
#include <string>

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

// Opens AREAFILE.KXX, then AREAFILE.KX, in `directory`. When one cannot be
// opened, reports it on standard output and returns no files: nothing opened
// stays open.
[[nodiscard]] AreaFiles OpenAreaFiles(Platform& platform, Console& console,
                                      const std::string& directory,
                                      Access access);

}  // namespace kx

#endif  // KX_APP_SUITE_H_
