#ifndef KX_APP_CONSOLE_H_
#define KX_APP_CONSOLE_H_

#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/message.h"
#include "platform/platform.h"

// The console as both programs write it: printf-style messages to standard
// output and standard error, line ends as the program's console wrote them,
// the progress dots straight to the terminal, and what reaches a terminal
// shown in its own characters.
namespace kx {

// Hears each error that a console writes (a message that says a run
// failed or was refused), as its text on one line: the reason that a log
// gives for a night that did not run.
class ErrorWitness {
 public:
  virtual ~ErrorWitness() = default;
  virtual void Error(std::string_view text) = 0;
};

enum class LineEnds {
  kCrLf,  // every "\n" written out as CR LF, as the console platform did
  kLf,    // the host's own line ends
};

// The console streams with printf-style formatting and the chosen line ends.
// Standard output is written out at each call on a terminal and in blocks
// otherwise; standard error at once, after what standard output holds. Once
// a write of standard output has failed, nothing more is written to it, and
// Flush says so at the end.
// Text arguments are data that the program echoes (a line of the list, a
// tag, a name, a description): on a terminal each control byte in them is
// shown as "?", so that no file can send the terminal a control sequence.
// Elsewhere they go out as they are.
class Console {
 public:
  Console(ConsoleStreams& streams, LineEnds lineEnds)
      : streams_(streams), lineEnds_(lineEnds) {}
  ~Console() { (void)Flush(); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // `message` with `args`, which its conversions must take. A text
  // argument may hold zero bytes: it is written whole. The message is one
  // of the program's constants: its format is read once, and known by its
  // place.
  template <typename... Kinds, typename... Args>
  void Out(const Message<Kinds...>& message, const Args&... args) {
    Send(Stream::kOut, lineEnds_, message, args...);
  }

  // The same with CR LF line ends, whatever the console's own: for a file
  // that is to be the same on every system.
  template <typename... Kinds, typename... Args>
  void OutCrLf(const Message<Kinds...>& message, const Args&... args) {
    Send(Stream::kOut, LineEnds::kCrLf, message, args...);
  }

  template <typename... Kinds, typename... Args>
  void Err(const Message<Kinds...>& message, const Args&... args) {
    Send(Stream::kErr, lineEnds_, message, args...);
  }

  // The same for a message that here says why the work is refused, though
  // elsewhere it only warns: in the journal and to the witness of errors,
  // it is an error.
  template <typename... Kinds, typename... Args>
  void ErrRefusal(const Message<Kinds...>& message, const Args&... args) {
    Message<Kinds...>::template CheckArguments<Args...>();
    const std::array<Arg, sizeof...(Args)> list{Argument(args)...};
    Write(Stream::kErr, message.Format(), list.data(), list.size(), lineEnds_,
          true);
  }

  // `message` with `args` as a text that goes elsewhere (a problem, a
  // line of the log, a heading), each "\n" as CR LF with `lineEnds`
  // kCrLf, with no console: its format is read at each call.
  template <typename... Kinds, typename... Args>
  [[nodiscard]] static std::string Text(LineEnds lineEnds,
                                        const Message<Kinds...>& message,
                                        const Args&... args) {
    Message<Kinds...>::template CheckArguments<Args...>();
    const std::array<Arg, sizeof...(Args)> list{Argument(args)...};
    std::string text;
    FormatSteps(Parse(message.Format()), list.data(), list.size(), false,
                lineEnds == LineEnds::kCrLf, text, nullptr);
    return text;
  }

  // The same with the line feed as it is.
  template <typename... Kinds, typename... Args>
  [[nodiscard]] static std::string Text(const Message<Kinds...>& message,
                                        const Args&... args) {
    return Text(LineEnds::kLf, message, args...);
  }

  // `bytes` to standard output as they are: no formatting and no conversion
  // of line ends.
  void OutBytes(std::string_view bytes) { WriteOutBytes(bytes, ""); }

  // `bytes` as they are, then the console's line end.
  void OutLine(std::string_view bytes) {
    WriteOutBytes(bytes, lineEnds_ == LineEnds::kCrLf ? "\r\n" : "\n");
  }

  // One character straight to the terminal; none once one found no
  // terminal to take it. Inline: a night's run without a terminal asks once,
  // and then does no more than this test for each of its records.
  void Terminal(char c) {
    if (!noTerminal_) TerminalOn(c);
  }

  // Ends the line of characters written straight to the terminal, where that
  // terminal is not standard output (whose next message ends the line).
  void EndTerminalLine();

  // Writes out what standard output holds; the failure of the first write
  // of it that failed, from then on.
  Status Flush();

  // Writes out what standard output holds and closes it; the failure of
  // the first write of it, or of its close, that failed. Nothing more goes
  // to it then.
  Status Close();

  // From now on, each error written is told to `witness` too (null: to
  // none).
  void HearErrors(ErrorWitness* witness) { witness_ = witness; }


 private:
  template <typename... Kinds, typename... Args>
  void Send(Stream stream, LineEnds lineEnds, const Message<Kinds...>& message,
            const Args&... args) {
    Message<Kinds...>::template CheckArguments<Args...>();
    const std::array<Arg, sizeof...(Args)> list{Argument(args)...};
    Write(stream, message.Format(), list.data(), list.size(), lineEnds, false);
  }


  // An argument of a message: a text, valid while the message is written,
  // or a number.
  struct Arg {
    bool text = false;
    TextKind kind = TextKind::kConsole;
    std::string_view bytes;
    long long number = 0;
  };

  // A run of a message's bytes that are all of one kind.
  struct Piece {
    std::string bytes;
    TextKind kind;
  };
  using Pieces = std::vector<Piece>;

  static Arg Argument(std::string_view text) {
    Arg arg;
    arg.text = true;
    arg.bytes = text;
    return arg;
  }
  static Arg Argument(SystemText name) {
    Arg arg = Argument(name.text);
    arg.kind = TextKind::kSystem;
    return arg;
  }
  static Arg Argument(const char* text) {
    return Argument(std::string_view(text));
  }
  static Arg Argument(const std::string& text) {
    return Argument(std::string_view(text));
  }
  template <typename Number,
            typename = std::enable_if_t<std::is_integral_v<Number>>>
  static Arg Argument(Number value) {
    Arg arg;
    arg.number = static_cast<long long>(value);
    return arg;
  }

  // `format` with `args` appended to `out`, each "\n" as CR LF with
  // `crLf`, and each echoed text as a terminal is to show it with
  // `terminal`. With `pieces`, a name as the system gives it is a piece of
  // its own: what `out` holds before it becomes a piece, and `out` holds
  // what follows it.
  void Format(const char* format, const Arg* args, std::size_t count,
              bool terminal, bool crLf, std::string& out, Pieces* pieces);
  struct Step;
  using Steps = std::vector<Step>;
  static void FormatSteps(const Steps& steps, const Arg* args,
                          std::size_t count, bool terminal, bool crLf,
                          std::string& out, Pieces* pieces);

  // A format taken apart once, as printf reads it: runs of its text, its
  // line ends and its conversions, up to the first conversion that is none
  // of those the messages use.
  struct Step {
    enum Kind : unsigned char { kText, kLineEnd, kConversion };
    Kind kind = kText;
    bool left = false;      // a conversion's "-" flag
    char type = 's';        // a conversion's 's', 'd' or 'u'
    std::size_t width = 0;  // a conversion's width
    std::string_view text;  // a run of text
  };
  [[nodiscard]] static Steps Parse(const char* format);
  // The steps of `format`, parsed at its first use: the messages are a few
  // texts written over and over.
  [[nodiscard]] const Steps& StepsOf(const char* format);

  // Writes the message to `stream`: to a terminal piece by piece, each as
  // what it is; elsewhere, standard output into its block and standard
  // error at once.
  void Write(Stream stream, const char* format, const Arg* args,
             std::size_t count, LineEnds lineEnds, bool error);
  // `bytes`, then `end`, to standard output as they are.
  void WriteOutBytes(std::string_view bytes, std::string_view end);
  // For the journal: each line of `pieces` begun with `priority` ("<3>"),
  // its carriage returns left out, so that each line is one entry of the
  // journal with that priority.
  void MarkLines(Stream stream, const char* priority, Pieces& pieces);
  // Terminal's character, while a terminal has taken each one.
  void TerminalOn(char c);

  ConsoleStreams& streams_;
  const LineEnds lineEnds_;
  ErrorWitness* witness_ = nullptr;
  std::string pending_;  // standard output not yet written out
  // The first write (or the close) of standard output that failed: nothing
  // more is written to it then.
  Status outFailure_;
  bool closed_ = false;  // standard output is closed: nothing more goes to it
  bool terminalLineOpen_ = false;  // characters since the terminal's line end
  bool noTerminal_ = false;  // a character for the terminal found none
  // Whether the next byte to the journal, on standard output and on
  // standard error, begins a line.
  bool journalLineStart_[2] = {true, true};
  std::vector<std::pair<const char*, Steps>> parsed_;  // by the format's place
  // Whether each format seen is an error's, by its place: the messages
  // are a few texts written over and over.
  [[nodiscard]] bool IsError(const char* format);
  std::vector<std::pair<const char*, bool>> errors_;
};

// `text` as a terminal is shown it: each control byte (0x00 to 0x1F, 0x7F)
// as "?".
//   EXPECT_EQ(ShownOnTerminal("A\x1b[2J"), "A?[2J");
[[nodiscard]] std::string ShownOnTerminal(std::string_view text);

}  // namespace kx

#endif  // KX_APP_CONSOLE_H_
