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
                        const std::string& directory, Access access) {
  auto open = [&](const std::string& name) {
    return access == Access::kReadWrite ? platform.OpenReadWrite(name)
                                        : platform.OpenReadOnly(name);
  };
  AreaFiles files;
  files.index = open(directory + kIndexFileName);
  if (!files.index) {
    console.Out(kCannotOpenIndex, directory.c_str());
    return {};
  }
  files.records = open(directory + kRecordFileName);
  if (!files.records) {
    console.Out(kCannotOpenRecords, directory.c_str());
    return {};
  }
  return files;
}

}  // namespace kx
