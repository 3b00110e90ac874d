#include "app/suite.h"

#include "app/messages.h"
#include "strings/string_routines.h"

namespace kx {

std::string SuiteDirectory(const std::string& value) {
  // Only the backslash counts as a separator here; a value ending in "/"
  // gets one too, and the file layer opens both as the same directory.
  if (value.empty() || value.back() == '\\') return value;
  return value + '\\';
}

std::string UpperCaseName(std::string name) {
  for (char& c : name) c = UpperCaseChar(c);
  return name;
}

AreaFiles OpenAreaFiles(Platform& platform, Console& console,
                        const std::string& directory, Access access,
                        const char* failureFormat) {
  const OpenMode mode =
      access == Access::kReadWrite ? OpenMode::kReadWrite : OpenMode::kReadOnly;
  AreaFiles files;
  files.index = OpenOrReport(
      platform, console, directory + kIndexFileName, mode, failureFormat,
      [&] { console.Out(kCannotOpenIndex, directory); });
  if (!files.index) return {};
  files.records = OpenOrReport(
      platform, console, directory + kRecordFileName, mode, failureFormat,
      [&] { console.Out(kCannotOpenRecords, directory); });
  if (!files.records) return {};
  return files;
}

}  // namespace kx
