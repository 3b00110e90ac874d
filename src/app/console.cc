#include "app/console.h"

#include <cstring>
#include <utility>

namespace kx {
namespace {

// Standard output that is not a terminal is written out in blocks of this
// size, and at the end.
constexpr std::size_t kBlockSize = 8192;

}  // namespace

std::string WithConsoleLineEnds(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 8);
  for (std::size_t from = 0;;) {
    const std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) {
      result.append(text.substr(from));
      return result;
    }
    result.append(text.substr(from, end - from));
    result += "\r\n";
    from = end + 1;
  }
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
// hand, so that a zero byte in them is written like any other.
Console::Pieces Console::Format(const char* format,
                                const std::vector<Arg>& args) {
  Pieces pieces;
  std::string out;
  out.reserve(128);
  std::size_t next = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      // The text up to the next conversion, at once.
      const char* const conversion = std::strchr(p, '%');
      const std::size_t run = conversion != nullptr
                                  ? static_cast<std::size_t>(conversion - p)
                                  : std::strlen(p);
      out.append(p, run);
      p += run - 1;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
      continue;
    }
    const bool left = *p == '-';
    if (left) ++p;
    std::size_t width = 0;
    while (*p >= '0' && *p <= '9') {
      width = width * 10 + static_cast<std::size_t>(*p++ - '0');
    }
    if (*p == 'l') ++p;
    if (std::strchr("sdu", *p) == nullptr || *p == '\0' || next >= args.size()) {
      break;  // a message's own fault
    }
    const Arg& arg = args[next++];
    const std::string number = *p == 's' ? std::string() : std::to_string(arg.number);
    const std::string_view text =
        *p != 's' ? std::string_view(number)
                  : arg.text ? std::string_view(arg.bytes) : std::string_view();
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    if (arg.kind == TextKind::kSystem) {
      // A name is a piece of its own, its padding with the text around it.
      if (!left) out.append(pad, ' ');
      pieces.push_back({out, TextKind::kConsole});
      pieces.push_back({std::string(text), TextKind::kSystem});
      out.assign(left ? pad : 0, ' ');
      continue;
    }
    if (!left) out.append(pad, ' ');
    out += text;
    if (left) out.append(pad, ' ');
  }
  pieces.push_back({std::move(out), TextKind::kConsole});
  return pieces;
}

Console::Pieces Console::Converted(Pieces pieces, LineEnds lineEnds) {
  if (lineEnds == LineEnds::kCrLf) {
    for (Piece& piece : pieces) piece.bytes = WithConsoleLineEnds(piece.bytes);
  }
  return pieces;
}

void Console::WriteOut(const Pieces& pieces) {
  if (outFailed_) return;
  // A terminal shows each message as it comes, each piece as what it is.
  if (platform_.IsTerminal(Stream::kOut)) {
    for (const Piece& piece : pieces) {
      if (piece.bytes.empty()) continue;
      if (!platform_.Write(Stream::kOut, piece.bytes, piece.kind)) {
        outFailed_ = true;
        outReason_ = platform_.WriteReason();
        return;
      }
    }
    return;
  }
  for (const Piece& piece : pieces) pending_ += piece.bytes;
  if (pending_.size() >= kBlockSize) (void)Flush();
}

void Console::WriteErr(const Pieces& pieces) {
  (void)Flush();
  // Standard error that cannot be written leaves nothing to report it on.
  for (const Piece& piece : pieces) {
    if (!piece.bytes.empty()) {
      (void)platform_.Write(Stream::kErr, piece.bytes, piece.kind);
    }
  }
}

bool Console::Flush() {
  if (!outFailed_ && !pending_.empty()) {
    outFailed_ = !platform_.Write(Stream::kOut, pending_, TextKind::kConsole);
    if (outFailed_) outReason_ = platform_.WriteReason();
  }
  pending_.clear();
  return !outFailed_;
}

void Console::Terminal(char c) {
  terminalLineOpen_ = platform_.WriteTerminal(std::string_view(&c, 1)) ||
                      terminalLineOpen_;
}

void Console::EndTerminalLine() {
  if (!terminalLineOpen_ || platform_.TerminalIsStandardOutput()) return;
  (void)platform_.WriteTerminal("\r\n");
  terminalLineOpen_ = false;
}

}  // namespace kx
