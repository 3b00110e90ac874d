#include "app/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

Console::Arg Console::Argument(std::string_view text, bool terminal) {
  Arg arg;
  arg.text = true;
  arg.bytes = terminal ? ShownOnTerminal(text) : std::string(text);
  return arg;
}

// printf's rules for the conversions the messages use. Texts are placed by
// hand, so that a zero byte in them is written like any other; numbers go
// through snprintf one conversion at a time.
std::string Console::Format(const char* format, const std::vector<Arg>& args) {
  std::string out;
  std::size_t next = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      ++p;
      continue;
    }
    const char* begin = p++;
    bool left = false;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) left |= *p++ == '-';
    std::size_t width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + static_cast<std::size_t>(*p++ - '0');
    int precision = -1;
    if (*p == '.') {
      precision = 0;
      while (*++p >= '0' && *p <= '9') precision = precision * 10 + (*p - '0');
    }
    while (*p != '\0' && std::strchr("hlLqjzt", *p) != nullptr) ++p;
    if (*p == '\0' || next >= args.size()) break;  // a message's own fault
    const std::string conversion(begin, static_cast<std::size_t>(p - begin));
    const Arg& arg = args[next++];
    if (*p == 's') {
      std::string text = arg.text ? arg.bytes : std::string();
      if (precision >= 0 && text.size() > static_cast<std::size_t>(precision)) {
        text.resize(static_cast<std::size_t>(precision));
      }
      const std::string pad(width > text.size() ? width - text.size() : 0, ' ');
      out += left ? text + pad : pad + text;
      continue;
    }
    // The number in the widest form of its conversion.
    std::string numeric = conversion;
    while (!numeric.empty() &&
           std::strchr("hlLqjzt", numeric.back()) != nullptr) {
      numeric.pop_back();
    }
    numeric += "ll";
    numeric += *p;
    char buffer[64];
    const int size =
        arg.isUnsigned || std::strchr("uxXo", *p) != nullptr
            ? std::snprintf(buffer, sizeof buffer, numeric.c_str(),
                            arg.isUnsigned ? arg.unsignedNumber
                                           : static_cast<unsigned long long>(arg.number))
            : std::snprintf(buffer, sizeof buffer, numeric.c_str(),
                            arg.isUnsigned ? static_cast<long long>(arg.unsignedNumber)
                                           : arg.number);
    if (size > 0) out.append(buffer, std::min<std::size_t>(size, sizeof buffer - 1));
  }
  return out;
}

std::string Console::Converted(const std::string& text) const {
  return lineEnds_ == LineEnds::kCrLf ? WithConsoleLineEnds(text) : text;
}

}  // namespace kx
