// The manual pages and the programs must agree: every message in a page's
// DIAGNOSTICS is one the program prints, in the same order, and the version
// that the build gives the package is the one the banner shows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/messages.h"
#include "manual_page.h"

namespace kx {
namespace {

using test::PageForm;
using test::ReadManual;

// The words of an mdoc line, a quoted string counting as one word.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    std::string word;
    if (line[i] == '"') {
      const std::size_t end = line.find('"', i + 1);
      word = line.substr(i + 1, end - i - 1);
      i = end == std::string::npos ? line.size() : end + 1;
    } else {
      const std::size_t end = line.find(' ', i);
      word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? line.size() : end;
    }
    words.push_back(word);
  }
  return words;
}

std::string Unescape(std::string word) {
  const std::pair<std::string, std::string> escapes[] = {
      {"\\[u25A0]", "\xFE"}, {"\\e", "\\"}, {"\\&", ""}, {"\\(dq", "\""}};
  for (const auto& [from, to] : escapes) {
    for (std::size_t at; (at = word.find(from)) != std::string::npos;) {
      word.replace(at, from.size(), to);
    }
  }
  return word;
}

// The message an item of the DIAGNOSTICS list stands for, with each
// argument (Ar) written as "%". Ns joins two words; a closing delimiter
// joins the word before it, as mdoc sets them.
std::string ItemText(const std::string& line) {
  const std::vector<std::string> words = Words(line.substr(4));  // ".It "
  std::string text;
  bool join = true;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "Ns") {
      join = true;
      continue;
    }
    if (word == "No") continue;
    std::string piece = word == "Ar" ? (++i, "%") : Unescape(word);
    const bool delimiter = piece.size() == 1 &&
                           std::string(".,:;)]?!").find(piece) != std::string::npos;
    if (!text.empty() && !join && !delimiter) text += ' ';
    text += piece;
    join = false;
  }
  return text;
}

std::vector<std::string> Diagnostics(const std::string& page) {
  std::istringstream lines(ReadManual(page));
  std::vector<std::string> items;
  bool inSection = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".Sh ", 0) == 0) inSection = line == ".Sh DIAGNOSTICS";
    if (inSection && line.rfind(".It ", 0) == 0) items.push_back(ItemText(line));
  }
  return items;
}

TEST(Manual, KxDescDiagnosticsListEveryMessageInOrder) {
  std::vector<std::string> program;
  for (const char* message : kMessageTable) program.push_back(PageForm(message));
  EXPECT_EQ(Diagnostics("kx_desc.1"), program);
}

TEST(Manual, KxAreasDiagnosticsListEveryMessageInOrder) {
  std::vector<std::string> program;
  for (const char* message : kAreasMessageTable) {
    program.push_back(PageForm(message));
  }
  EXPECT_EQ(Diagnostics("kx_areas.1"), program);
}

// The literals of the pages are set as written: no macro name opens one
// unescaped, which mdoc would take for the macro (".Ql No space" shows
// "space").
TEST(Manual, LiteralsAreNotReadAsMacros) {
  const std::string macros[] = {"No", "Ns", "Ar", "Fl", "Pa", "Ql", "Dq",
                                "Xr", "Ev", "Sx", "Op", "Pq", "Em", "Sy"};
  for (const char* page : {"kx_desc.1", "kx_areas.1"}) {
    std::istringstream lines(ReadManual(page));
    for (std::string line; std::getline(lines, line);) {
      for (const char* literal : {".Ql ", ".Dq "}) {
        if (line.rfind(literal, 0) != 0) continue;
        const std::string first = line.substr(4, line.find(' ', 4) - 4);
        for (const std::string& macro : macros) {
          EXPECT_NE(first, macro) << page << ": " << line;
        }
      }
    }
  }
}

TEST(Version, BannerShowsTheBuildVersion) {
  const std::string banner = kBanner.Format();
  EXPECT_NE(banner.find(std::string(" v") + KX_VERSION + " "), std::string::npos)
      << "banner: " << banner << "build version: " << KX_VERSION;
}

}  // namespace
}  // namespace kx
