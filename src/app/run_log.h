#ifndef KX_APP_RUN_LOG_H_
#define KX_APP_RUN_LOG_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // The log of `program` ("kx_desc", "kx_areas"), which each line names.
  RunLog(Platform& platform, const char* program,
         std::unique_ptr<AppendFile> file, std::string name)
      : platform_(platform),
        program_(program),
        file_(std::move(file)),
        name_(std::move(name)) {}

  // The record of entry `number` was written: `stored` (characters of code
  // page 437) is what it held, `written` what it holds now.
  void Wrote(std::size_t number, std::string_view tag, std::string_view stored,
             std::string_view written, bool changed);

  // What the run read its descriptions from ("list" or "restore from",
  // and the name as given), and the backup it made.
  void From(const char* what, std::string name);
  void BackupMade(std::string name) { backup_ = std::move(name); }
  void DryRun() { dryRun_ = true; }

  // The old backups that --keep removed, named in the run's own line.
  void Removed(const std::vector<std::string>& folders);

  // The run's own line, last: how it ended, "exit N" or "stopped by
  // SIGTERM", after what else the run did and whether a line before it
  // was lost. The failure of the first line that did not reach the log.
  Status Ended(const std::string& how);

  // kx_areas --check: the one line of a night it refused, with the first
  // reason it gave (the console's text) and its exit status; the failure
  // of the first line that did not reach the log.
  Status Refused(std::string_view reason, int status);

  // The run was stopped while it waited for the lock.
  void StoppedWaiting() { waiting_ = true; }
  [[nodiscard]] bool WasWaiting() const { return waiting_; }

  // The failure of the first line that did not reach the log so far, for
  // the run to say before it does more.
  [[nodiscard]] const Status& FirstLost() const { return lost_; }

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const OpenedFile& File() const { return *file_; }

 private:
  void Append(const std::string& text);

  Platform& platform_;
  const char* const program_;
  std::unique_ptr<AppendFile> file_;
  const std::string name_;
  const char* from_ = "list";
  std::string source_;
  std::string backup_;
  std::string removed_;
  bool dryRun_ = false;
  bool waiting_ = false;
  long written_ = 0;
  long changed_ = 0;
  Status lost_;
};

class Console;

// Opens the log `name` of `program` ("kx_desc", "kx_areas") into `log`,
// to append to (made when missing); false when it cannot be opened, having
// said why on `console`.
[[nodiscard]] bool OpenRunLog(Platform& platform, Console& console,
                              const char* program, const std::string& name,
                              std::optional<RunLog>& log);

// `name`, as the system gives it (or a text made UTF-8), as a quoted text
// of the log: its UTF-8 as it is, each control byte as "?", each byte that
// is no part of UTF-8 as "\xNN" (two lower-case hex digits), each `"` as
// `\"` and each backslash as `\\`, so that the log is UTF-8 whatever the
// name and the quotes around it end it.
//   EXPECT_EQ(LoggedName("caf\xE9.na"), "caf\\xe9.na");
//   EXPECT_EQ(LoggedName("say \"hi\""), "say \\\"hi\\\"");
[[nodiscard]] std::string LoggedName(std::string_view name);

}  // namespace kx

#endif  // KX_APP_RUN_LOG_H_
