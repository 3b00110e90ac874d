#ifndef KX_SUITE_SUITE_H_
#define KX_SUITE_SUITE_H_

#include <string>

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

}  // namespace kx

#endif  // KX_SUITE_SUITE_H_
