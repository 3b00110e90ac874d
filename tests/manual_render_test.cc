// The manual pages as a reader sees them: every DIAGNOSTICS item of the
// rendered page is the message the program prints, placeholders apart, and
// no placeholder runs into a name.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/messages.h"
#include "manual_page.h"

namespace kx::test {
namespace {

// The page as mandoc renders it for a terminal wide enough that no item's
// head wraps, bold and underline taken off; "" when mandoc is not there.
std::string Rendered(const std::string& page) {
  const std::string command = "mandoc -T utf8 -O width=400 " +
                              std::string(KX_MANUAL_DIR) + "/" + page +
                              " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    text.append(buffer, n);
  }
  if (::pclose(pipe) != 0) return "";
  std::string plain;
  for (const char c : text) {
    if (c == '\b') {
      if (!plain.empty()) plain.pop_back();
      // The overstruck character of a UTF-8 sequence goes whole.
      while (!plain.empty() && (plain.back() & 0xC0) == 0x80) plain.pop_back();
      if (!plain.empty() && (plain.back() & 0x80) != 0) plain.pop_back();
      continue;
    }
    plain += c;
  }
  return plain;
}

// Whether `text` is `form` (a message as the page writes it, "%" for each
// conversion) as rendered: its text as it stands, the bullet as the
// character it is, and each conversion any placeholder; a placeholder
// that a name follows ("%AREAFILE.KX") must end in a sign of its own
// ("dir\\"), not run into the name.
bool RendersAs(const std::string& text, std::size_t at, const std::string& form,
               std::size_t from) {
  if (from == form.size()) return at == text.size();
  const char c = form[from];
  if (c == '%') {
    const bool named = from + 1 < form.size() &&
                       std::isalnum(static_cast<unsigned char>(form[from + 1]));
    for (std::size_t end = at + 1; end <= text.size(); ++end) {
      if (named && std::isalnum(static_cast<unsigned char>(text[end - 1]))) continue;
      if (RendersAs(text, end, form, from + 1)) return true;
    }
    return false;
  }
  if (c == '\xFE') {
    return text.compare(at, 3, "\xE2\x96\xA0") == 0 &&
           RendersAs(text, at + 3, form, from + 1);
  }
  return at < text.size() && text[at] == c && RendersAs(text, at + 1, form, from + 1);
}

// Every message of a program, in order, is the head of an item of the
// rendered DIAGNOSTICS: what a reader of the page sees is what the
// program prints, placeholders apart.
void ExpectRenderedDiagnostics(const std::string& page,
                               const std::vector<const char*>& messages) {
  const std::string text = Rendered(page);
  if (text.empty()) GTEST_SKIP() << "mandoc is not installed";
  const std::size_t begin = text.find("\nDIAGNOSTICS\n");
  ASSERT_NE(begin, std::string::npos);
  std::vector<std::string> heads;  // the items' first lines, indented 5
  std::istringstream lines(text.substr(begin + 13));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != ' ') break;  // the next section
    if (line.rfind("     ", 0) == 0 && line.size() > 5 && line[5] != ' ') {
      heads.push_back(line.substr(5));
    }
  }
  std::size_t at = 0;
  for (const char* message : messages) {
    const std::string form = PageForm(message);
    std::size_t found = at;
    while (found < heads.size() && !RendersAs(heads[found], 0, form, 0)) ++found;
    EXPECT_LT(found, heads.size()) << "not rendered as written: " << PageForm(message);
    if (found < heads.size()) at = found + 1;
  }
}

TEST(Manual, KxDescDiagnosticsRenderAsTheProgramPrintsThem) {
  ExpectRenderedDiagnostics("kx_desc.1", {std::begin(kMessageTable),
                                          std::end(kMessageTable)});
}

TEST(Manual, KxAreasDiagnosticsRenderAsTheProgramPrintsThem) {
  ExpectRenderedDiagnostics("kx_areas.1", {std::begin(kAreasMessageTable),
                                           std::end(kAreasMessageTable)});
}

}  // namespace
}  // namespace kx::test
