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

// The folder `name` stands in: what precedes its last separator ("/" or
// "\\"), or the current directory (".").
//   EXPECT_EQ(FolderOf("bk/20261224-020000Z/AREAFILE.KX"), "bk/20261224-020000Z");
[[nodiscard]] std::string FolderOf(const std::string& name);

// The last name of the path `name`: what follows its last separator.
//   EXPECT_EQ(LastName("bk\\AREAFILE.KX"), "AREAFILE.KX");
[[nodiscard]] std::string LastName(const std::string& name);


}  // namespace kx

#endif  // KX_SUITE_SUITE_H_
