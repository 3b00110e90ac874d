#include "app/console.h"

#include <cstdarg>
#include <cstdio>

namespace kx {

std::string WithConsoleLineEnds(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

std::string ShownOnTerminal(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return result;
}

std::string Console::Shown(std::string_view text, bool terminal) {
  return terminal ? ShownOnTerminal(text) : std::string(text);
}

// Names in messages are not bounded, so the text is sized before it is
// formatted.
std::string Console::Format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list sizing;
  va_copy(sizing, args);
  const int size = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  std::string text;
  if (size > 0) {
    text.assign(static_cast<std::size_t>(size) + 1, '\0');
    (void)std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(size));
  }
  va_end(args);
  return text;
}

std::string Console::Converted(const std::string& text) const {
  return lineEnds_ == LineEnds::kCrLf ? WithConsoleLineEnds(text) : text;
}

}  // namespace kx
