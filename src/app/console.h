#ifndef KX_APP_CONSOLE_H_
#define KX_APP_CONSOLE_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kx {

enum class LineEnds {
  kCrLf,  // every "\n" written out as CR LF, as the console platform did
  kLf,    // the host's own line ends
};

// The console streams with printf-style formatting and the chosen line ends.
class Console {
 public:
  Console(Platform& platform, LineEnds lineEnds)
      : platform_(platform), lineEnds_(lineEnds) {}

  [[gnu::format(printf, 2, 3)]] void Out(const char* format, ...);
  [[gnu::format(printf, 2, 3)]] void Err(const char* format, ...);

  // One character straight to the terminal.
  void Terminal(char c) { platform_.WriteTerminal(c); }

 private:
  [[nodiscard]] std::string Converted(const std::string& text) const;

  Platform& platform_;
  const LineEnds lineEnds_;
};

// `text` with each "\n" turned into CR LF.
//   EXPECT_EQ(WithConsoleLineEnds("A\nB"), "A\r\nB");
[[nodiscard]] std::string WithConsoleLineEnds(std::string_view text);

}  // namespace kx

#endif  // KX_APP_CONSOLE_H_
