#include "app/console.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/messages.h"

namespace kx {
namespace {

// Standard output that is not a terminal is written out in blocks of this
// size, and at the end.
constexpr std::size_t kBlockSize = 8192;

}  // namespace

std::string ShownOnTerminal(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return result;
}

namespace {

// Appends to a string through a block of its own, so that a message of many
// small parts costs one append of the string.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out) {}
  ~Sink() { Flush(); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void Put(const char* bytes, std::size_t size) {
    if (size == 0) return;  // an empty text may have no bytes at all
    if (size > sizeof block_ - used_) {
      Flush();
      if (size > sizeof block_) {
        out_.append(bytes, size);
        return;
      }
    }
    std::memcpy(block_ + used_, bytes, size);
    used_ += size;
  }
  void Put(char c) {
    if (used_ == sizeof block_) Flush();
    block_[used_++] = c;
  }
  void Pad(std::size_t count) {
    while (count > 0) {
      if (used_ == sizeof block_) Flush();
      const std::size_t n = std::min(count, sizeof block_ - used_);
      std::memset(block_ + used_, ' ', n);
      used_ += n;
      count -= n;
    }
  }

  // `text`, each "\n" as CR LF with `crLf`, and with `terminal` each
  // control byte as "?".
  void Put(std::string_view text, bool crLf, bool terminal) {
    if (terminal) {
      for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        Put(byte < 0x20 || byte == 0x7F ? '?' : c);
      }
      return;
    }
    while (crLf) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos) break;
      Put(text.data(), end);
      Put("\r\n", 2);
      text.remove_prefix(end + 1);
    }
    Put(text.data(), text.size());
  }

  // Moves what it holds into the string.
  void Flush() {
    out_.append(block_, used_);
    used_ = 0;
  }

 private:
  std::string& out_;
  char block_[512];
  std::size_t used_ = 0;
};

}  // namespace

// printf's rules for the conversions the messages use.
Console::Steps Console::Parse(const char* format) {
  Steps steps;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      // The text up to the next conversion or line end, at once.
      const char* end = p;
      while (*end != '\0' && *end != '%' && *end != '\n') ++end;
      if (end > p) {
        Step text;
        text.text = std::string_view(p, static_cast<std::size_t>(end - p));
        steps.push_back(text);
      }
      if (*end == '\n') {
        Step lineEnd;
        lineEnd.kind = Step::kLineEnd;
        steps.push_back(lineEnd);
        p = end;
      } else {
        p = end - 1;
      }
      continue;
    }
    ++p;
    if (*p == '%') {
      Step percent;
      percent.text = std::string_view(p, 1);
      steps.push_back(percent);
      continue;
    }
    Step conversion;
    conversion.kind = Step::kConversion;
    conversion.left = *p == '-';
    if (conversion.left) ++p;
    while (*p >= '0' && *p <= '9') {
      conversion.width = conversion.width * 10 + static_cast<std::size_t>(*p++ - '0');
    }
    if (*p == 'l') ++p;
    if (*p != 's' && *p != 'd' && *p != 'u') break;  // a message's own fault
    conversion.type = *p;
    steps.push_back(conversion);
  }
  return steps;
}

const Console::Steps& Console::StepsOf(const char* format) {
  for (const auto& [known, steps] : parsed_) {
    if (known == format) return steps;
  }
  parsed_.emplace_back(format, Parse(format));
  return parsed_.back().second;
}

// Texts are placed by hand, so that a zero byte in them is written like any
// other.
void Console::Format(const char* format, const Arg* args, std::size_t count,
                     bool terminal, bool crLf, std::string& out,
                     Pieces* pieces) {
  FormatSteps(StepsOf(format), args, count, terminal, crLf, out, pieces);
}

void Console::FormatSteps(const Steps& steps, const Arg* args,
                          std::size_t count, bool terminal, bool crLf,
                          std::string& out, Pieces* pieces) {
  Sink sink(out);
  std::size_t next = 0;
  char digits[24];
  for (const Step& step : steps) {
    if (step.kind == Step::kText) {
      sink.Put(step.text.data(), step.text.size());
      continue;
    }
    if (step.kind == Step::kLineEnd) {
      if (crLf) sink.Put('\r');
      sink.Put('\n');
      continue;
    }
    if (next >= count) break;  // a message's own fault
    const Arg& arg = args[next++];
    std::string_view text;
    if (step.type != 's') {
      const char* end = std::to_chars(digits, digits + sizeof digits, arg.number).ptr;
      text = std::string_view(digits, static_cast<std::size_t>(end - digits));
    } else if (arg.text) {
      text = arg.bytes;
    }
    // Every text as a terminal is to show it.
    const bool shown = terminal && step.type == 's';
    const std::size_t pad = step.width > text.size() ? step.width - text.size() : 0;
    if (!step.left) sink.Pad(pad);
    if (pieces != nullptr && arg.kind == TextKind::kSystem) {
      // A name is a piece of its own, its padding with the text around it.
      sink.Flush();
      pieces->push_back({std::move(out), TextKind::kConsole});
      out.clear();
      std::string name;
      {
        Sink named(name);
        named.Put(text, crLf, shown);
      }
      pieces->push_back({std::move(name), TextKind::kSystem});
    } else {
      sink.Put(text, crLf, shown);
    }
    if (step.left) sink.Pad(pad);
  }
}

namespace {

// Whether `format` is one of the formats of `table`, by its text: a
// format's address is not the same in every part of the program (string
// literals are merged only where the compiler chooses to).
template <typename Table>
bool Among(const Table& table, const char* format) {
  const std::string_view text(format);
  return std::any_of(std::begin(table), std::end(table),
                     [text](const char* known) { return text == known; });
}

// The syslog priority that the journal is to give each line of the
// message of `format` on `stream`, an error's or not: "" for none.
const char* JournalPriority(Stream stream, const char* format, bool error) {
  if (error) return "<3>";
  if (stream == Stream::kOut) return "";
  return Among(kNoticeMessages, format) ? "<5>" : "<4>";
}

}  // namespace

bool Console::IsError(const char* format) {
  for (const auto& [known, error] : errors_) {
    if (known == format) return error;
  }
  errors_.emplace_back(format, Among(kErrorMessages, format));
  return errors_.back().second;
}

void Console::MarkLines(Stream stream, const char* priority, Pieces& pieces) {
  bool& lineStart = journalLineStart_[stream == Stream::kOut ? 0 : 1];
  for (Piece& piece : pieces) {
    std::string marked;
    marked.reserve(piece.bytes.size() + 8);
    for (const char c : piece.bytes) {
      if (c == '\r') continue;  // the journal's lines end in LF alone
      if (lineStart && c != '\n') marked += priority;
      marked += c;
      lineStart = c == '\n';
    }
    piece.bytes = std::move(marked);
  }
}

void Console::Write(Stream stream, const char* format, const Arg* args,
                    std::size_t count, LineEnds lineEnds, bool error) {
  const bool journal = streams_.IsJournal(stream);
  // Whether it is an error is asked only where someone listens.
  error = error || ((witness_ != nullptr || journal) && IsError(format));
  if (witness_ != nullptr && error) {
    // One line: its line ends as spaces, and none at its edges.
    std::string text;
    Format(format, args, count, false, false, text, nullptr);
    for (char& c : text) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    const std::size_t from = text.find_first_not_of(' ');
    const std::size_t to = text.find_last_not_of(' ');
    if (from != std::string::npos) witness_->Error(text.substr(from, to - from + 1));
  }
  const bool crLf = lineEnds == LineEnds::kCrLf && !journal;
  const bool terminal = streams_.IsTerminal(stream) || journal;
  if (stream == Stream::kOut && (!outFailure_.ok() || closed_)) return;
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
    if (!bytes.empty()) (void)streams_.Write(stream, bytes, TextKind::kConsole);
    return;
  }
  // A terminal shows each message as it comes, each piece as what it is.
  Pieces pieces;
  std::string last;
  Format(format, args, count, true, crLf, last, &pieces);
  pieces.push_back({std::move(last), TextKind::kConsole});
  if (journal) {
    MarkLines(stream, JournalPriority(stream, format, error), pieces);
  }
  if (stream == Stream::kErr) (void)Flush();
  for (const Piece& piece : pieces) {
    if (piece.bytes.empty()) continue;
    Status written = streams_.Write(stream, piece.bytes, piece.kind);
    if (!written.ok() && stream == Stream::kOut) {
      outFailure_ = std::move(written);
      return;
    }
  }
}

void Console::WriteOutBytes(std::string_view bytes, std::string_view end) {
  if (!outFailure_.ok() || closed_) return;
  const bool journal = streams_.IsJournal(Stream::kOut);
  if (!journal && !streams_.IsTerminal(Stream::kOut)) {
    pending_.append(bytes);
    pending_.append(end);
    if (pending_.size() >= kBlockSize) (void)Flush();
    return;
  }
  Pieces pieces{{std::string(bytes).append(end), TextKind::kConsole}};
  if (journal) MarkLines(Stream::kOut, "", pieces);
  const std::string& line = pieces[0].bytes;
  if (line.empty()) return;
  outFailure_ = streams_.Write(Stream::kOut, line, TextKind::kConsole);
}

Status Console::Flush() {
  if (outFailure_.ok() && !pending_.empty()) {
    outFailure_ = streams_.Write(Stream::kOut, pending_, TextKind::kConsole);
  }
  pending_.clear();
  return outFailure_;
}

Status Console::Close() {
  if (!Flush().ok() || closed_) return outFailure_;
  closed_ = true;
  outFailure_ = streams_.CloseStandardOutput();
  return outFailure_;
}

// A run without a terminal (a night's job) asks for one once: the progress
// is then not shown, and not asked for at every record.
void Console::TerminalOn(char c) {
  if (streams_.WriteTerminal(std::string_view(&c, 1))) {
    terminalLineOpen_ = true;
  } else {
    noTerminal_ = true;
  }
}

void Console::EndTerminalLine() {
  if (!terminalLineOpen_ || streams_.TerminalIsStandardOutput()) return;
  (void)streams_.WriteTerminal("\r\n");
  terminalLineOpen_ = false;
}

}  // namespace kx
