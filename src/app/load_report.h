#ifndef KX_APP_LOAD_REPORT_H_
#define KX_APP_LOAD_REPORT_H_

#include <string>

#include "app/console.h"
#include "app/exit_codes.h"
#include "app/messages.h"
#include "platform/platform.h"
#include "run/run_load.h"

// What loading a run has to say, as both programs say it: each message on
// the stream the program gives them, then the system's reason on standard
// error as the program's; and how a load that failed failed.
namespace kx {

struct ProgramOutput {
  Stream messages;      // where "Cannot open ..." and invalid lines go
  const char* program;  // whose lines on standard error give the reason
};

class ConsoleLoadReport : public LoadReport {
 public:
  ConsoleLoadReport(Console& console, ProgramOutput output)
      : console_(console), output_(output) {}

  void InvalidLine(long number, const char* text) override;
  void InvalidText(long number, const std::string& charset) override;
  void ListLooks(ListLooksLike look) override;

  // Says how loading the run failed; the code the program ends with.
  [[nodiscard]] ExitCode Failed(const LoadFailure& failure);

 private:
  // Writes `message` with `args` to the stream of the program's messages.
  template <typename... Kinds, typename... Args>
  void Say(const Message<Kinds...>& message, const Args&... args) {
    if (output_.messages == Stream::kOut) {
      console_.Out(message, args...);
    } else {
      console_.Err(message, args...);
    }
  }

  // The name as the system has it and the system's reason, on standard
  // error as the program's.
  void SayReason(const Status& failure) {
    console_.Err(kSystemReason, output_.program, SystemText{failure.name()},
                 SystemText{failure.text()});
  }

  void CannotOpen(const LoadFailure& failure);

  Console& console_;
  const ProgramOutput output_;
};

}  // namespace kx

#endif  // KX_APP_LOAD_REPORT_H_
