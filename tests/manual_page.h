#ifndef KX_TESTS_MANUAL_PAGE_H_
#define KX_TESTS_MANUAL_PAGE_H_

#include <fstream>
#include <sstream>
#include <string>

// The manual pages as the tests read them.
namespace kx::test {

// The source of the page `name` (KX_MANUAL_DIR names their folder).
inline std::string ReadManual(const std::string& name) {
  std::ifstream in(std::string(KX_MANUAL_DIR) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A message of the program as the page writes it: without the empty lines
// around it, each conversion as "%".
inline std::string PageForm(std::string message) {
  while (!message.empty() && message.front() == '\n') message.erase(0, 1);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  for (const char* conversion : {"%lu", "%ld", "%d", "%s"}) {
    for (std::size_t at; (at = message.find(conversion)) != std::string::npos;) {
      message.replace(at, std::string(conversion).size(), "%");
    }
  }
  return message;
}

}  // namespace kx::test

#endif  // KX_TESTS_MANUAL_PAGE_H_
