#ifndef KX_APP_RUN_LOG_H_
#define KX_APP_RUN_LOG_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

// The text log of kx_desc --log: a line for each record a run writes, as
// soon as it is written, and one line for the run, written last. Each line
// begins with the local time in ISO 8601 with its offset; it is UTF-8 with
// LF line ends, its texts shown as a UTF-8 terminal shows them (no control
// byte), and it is appended in one write, so that a stopped run's log holds
// every change it made and the lines of runs appending at once never mix.
//   2026-12-25T03:00:00+01:00 kx_desc wrote entry 2 GAMES "Games" -> "Games for all"
//   2026-12-25T03:00:00+01:00 kx_desc ended: list "FILEBONE.NA", 1 written, 1 changed, backup none, exit 0
namespace kx {

class RunLog {
 public:
  RunLog(Platform& platform, std::unique_ptr<AppendFile> file, std::string name)
      : platform_(platform), file_(std::move(file)), name_(std::move(name)) {}

  // The record of entry `number` was written: `stored` (characters of code
  // page 437) is what it held, `written` what it holds now.
  void Wrote(std::size_t number, std::string_view tag, std::string_view stored,
             std::string_view written, bool changed);

  // What the run read its descriptions from ("list" or "restore from",
  // and the name as given), and the backup it made.
  void From(const char* what, std::string name);
  void BackupMade(std::string name) { backup_ = std::move(name); }
  void DryRun() { dryRun_ = true; }

  // The run's own line, last: how it ended, "exit N" or "stopped by
  // SIGTERM". True when every line reached the log.
  bool Ended(const std::string& how);

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const OpenedFile& File() const { return *file_; }
  // The system's reason for the first line that could not be written.
  [[nodiscard]] const std::string& FailureReason() const { return reason_; }

 private:
  void Append(const std::string& text);

  Platform& platform_;
  std::unique_ptr<AppendFile> file_;
  const std::string name_;
  const char* from_ = "list";
  std::string source_;
  std::string backup_;
  bool dryRun_ = false;
  long written_ = 0;
  long changed_ = 0;
  bool failed_ = false;
  std::string reason_;
};

// `name`, as the system gives it, with each control byte as "?": a name
// in a line of the log.
[[nodiscard]] std::string LoggedName(std::string_view name);

}  // namespace kx

#endif  // KX_APP_RUN_LOG_H_
