#include "app/console.h"

#include <cstdio>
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

namespace {

// Appends `text` to `out`, each "\n" as CR LF with `crLf`, and with
// `terminal` each control byte as "?".
void Append(std::string& out, std::string_view text, bool crLf, bool terminal) {
  if (!crLf && !terminal) {
    out.append(text);
    return;
  }
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (terminal && (byte < 0x20 || byte == 0x7F)) {
      out += '?';
    } else if (c == '\n' && crLf) {
      out += "\r\n";
    } else {
      out += c;
    }
  }
}

}  // namespace

// printf's rules for the conversions the messages use. Texts are placed by
// hand, so that a zero byte in them is written like any other.
void Console::Format(const char* format, const Arg* args, std::size_t count,
                     bool terminal, bool crLf, std::string& out,
                     Pieces* pieces) {
  std::size_t next = 0;
  char digits[24];
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      // The text up to the next conversion, at once.
      const char* const conversion = std::strchr(p, '%');
      const std::size_t run = conversion != nullptr
                                  ? static_cast<std::size_t>(conversion - p)
                                  : std::strlen(p);
      Append(out, std::string_view(p, run), crLf, false);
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
    if (std::strchr("sdu", *p) == nullptr || *p == '\0' || next >= count) {
      break;  // a message's own fault
    }
    const Arg& arg = args[next++];
    std::string_view text;
    if (*p != 's') {
      const int size = std::snprintf(digits, sizeof digits, "%lld", arg.number);
      text = std::string_view(digits, size > 0 ? static_cast<std::size_t>(size) : 0);
    } else if (arg.text) {
      text = arg.bytes;
    }
    // Every text as a terminal is to show it.
    const bool shown = terminal && *p == 's';
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    if (!left) out.append(pad, ' ');
    if (pieces != nullptr && arg.kind == TextKind::kSystem) {
      // A name is a piece of its own, its padding with the text around it.
      pieces->push_back({std::move(out), TextKind::kConsole});
      out.clear();
      std::string name;
      Append(name, text, crLf, shown);
      pieces->push_back({std::move(name), TextKind::kSystem});
    } else {
      Append(out, text, crLf, shown);
    }
    if (left) out.append(pad, ' ');
  }
}

void Console::Write(Stream stream, const char* format, const Arg* args,
                    std::size_t count, LineEnds lineEnds) {
  const bool crLf = lineEnds == LineEnds::kCrLf;
  const bool terminal = platform_.IsTerminal(stream);
  if (stream == Stream::kOut && outFailed_) return;
  if (!terminal) {
    // Bytes as they are: standard output into its block, standard error at
    // once, after what standard output holds.
    if (stream == Stream::kOut) {
      Format(format, args, count, false, crLf, pending_, nullptr);
      if (pending_.size() >= kBlockSize) (void)Flush();
      return;
    }
    std::string bytes;
    Format(format, args, count, false, crLf, bytes, nullptr);
    (void)Flush();
    // Standard error that cannot be written leaves nothing to report it on.
    if (!bytes.empty()) (void)platform_.Write(stream, bytes, TextKind::kConsole);
    return;
  }
  // A terminal shows each message as it comes, each piece as what it is.
  Pieces pieces;
  std::string last;
  Format(format, args, count, true, crLf, last, &pieces);
  pieces.push_back({std::move(last), TextKind::kConsole});
  if (stream == Stream::kErr) (void)Flush();
  for (const Piece& piece : pieces) {
    if (piece.bytes.empty()) continue;
    if (!platform_.Write(stream, piece.bytes, piece.kind) &&
        stream == Stream::kOut) {
      outFailed_ = true;
      outReason_ = platform_.WriteReason();
      return;
    }
  }
}

void Console::WriteOutBytes(std::string_view bytes, std::string_view end) {
  if (outFailed_) return;
  if (!platform_.IsTerminal(Stream::kOut)) {
    pending_.append(bytes);
    pending_.append(end);
    if (pending_.size() >= kBlockSize) (void)Flush();
    return;
  }
  std::string line(bytes);
  line.append(end);
  if (!line.empty() && !platform_.Write(Stream::kOut, line, TextKind::kConsole)) {
    outFailed_ = true;
    outReason_ = platform_.WriteReason();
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
