#include "suite/suite.h"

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

}  // namespace kx
