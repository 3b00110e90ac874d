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
// error as the program's.
namespace kx {

struct ProgramOutput {
  Stream messages;      // where "Cannot open ..." and invalid lines go
  const char* program;  // whose lines on standard error give the reason
};

class ConsoleLoadReport : public LoadReport {
 public:
  ConsoleLoadReport(Console& console, ProgramOutput output)
      : console_(console), output_(output) {}

  void CannotOpen(const OpenFailure& failure) override;
  void IndexUnreadable(const std::string& directory, const std::string& name,
                       const std::string& reason) override;
  void InvalidLine(long number, const char* text) override;
  void InvalidText(long number, const std::string& charset) override;
  void ListUnreadable(const std::string& shown,
                      const std::string& reason) override;
  void ListLooks(ListLook look) override;
  void BackupUnreadable(const std::string& backup, const std::string& name,
                        const std::string& reason) override;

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
  void SayReason(const std::string& name, const std::string& reason) {
    console_.Err(kSystemReason, output_.program, SystemText{name},
                 SystemText{reason});
  }

  Console& console_;
  const ProgramOutput output_;
};

// The code a program ends with where loading its run ended early.
[[nodiscard]] constexpr ExitCode ExitFor(LoadFailure failure) {
  return failure == LoadFailure::kCannotOpen ? ExitCode::kCannotOpen
                                             : ExitCode::kFailure;
}

}  // namespace kx

#endif  // KX_APP_LOAD_REPORT_H_
