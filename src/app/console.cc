#include "app/console.h"

#include <cstdarg>
#include <cstdio>

namespace kx {
namespace {

// Names in messages are not bounded, so the text is sized before it is
// formatted.
std::string FormatV(const char* format, std::va_list args) {
  std::va_list sizing;
  va_copy(sizing, args);
  const int size = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  if (size <= 0) return "";
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  (void)std::vsnprintf(&text[0], text.size(), format, args);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

}  // namespace

std::string WithConsoleLineEnds(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

std::string Console::Converted(const std::string& text) const {
  return lineEnds_ == LineEnds::kCrLf ? WithConsoleLineEnds(text) : text;
}

void Console::Out(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  platform_.WriteStandardOutput(Converted(text));
}

void Console::Err(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  platform_.WriteStandardError(Converted(text));
}

}  // namespace kx
