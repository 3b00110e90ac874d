#include "suite/suite.h"

namespace kx {

std::string SuiteDirectory(const std::string& value) {
  // Only the backslash counts as a separator here; a value ending in "/"
  // gets one too, and the file layer opens both as the same directory.
  if (value.empty() || value.back() == '\\') return value;
  return value + '\\';
}

}  // namespace kx
