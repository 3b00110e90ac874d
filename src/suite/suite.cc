#include "suite/suite.h"

namespace kx {

std::string SuiteDirectory(const std::string& value) {
  // Only the backslash counts as a separator here; a value ending in "/"
  // gets one too, and the file layer opens both as the same directory.
  if (value.empty() || value.back() == '\\') return value;
  return value + '\\';
}

std::string FolderOf(const std::string& name) {
  std::string path = name;
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
    path.pop_back();
  }
  const std::size_t at = path.find_last_of("/\\");
  if (at == std::string::npos) return ".";
  return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

std::string LastName(const std::string& name) {
  const std::size_t at = name.find_last_of("/\\");
  return at == std::string::npos ? name : name.substr(at + 1);
}

}  // namespace kx
