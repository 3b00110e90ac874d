/*
 * Builds the lines of a run's log and appends them to its file one by one. Wrote counts the
 * records as it logs them. Ended puts those counts, with what From, BackupMade and DryRun left,
 * into the closing line, so they must be called before it. A failed append stops nothing and is
 * remembered for Ended to return.
 */
#include "app/run_log.h"

#include <utility>

#include "app/console.h"
#include "app/messages.h"
#include "list/converted_list.h"

namespace kx {

std::string LoggedName(std::string_view name) { return ShownOnTerminal(name); }

void RunLog::Wrote(std::size_t number, std::string_view tag,
                   std::string_view stored, std::string_view written,
                   bool changed) {
  ++written_;
  changed_ += changed;
  Append(Console::Text(kLogWrote, number, CodePage437ToUtf8(tag),
                       CodePage437ToUtf8(stored), CodePage437ToUtf8(written)));
}

void RunLog::From(const char* what, std::string name) {
  from_ = what;
  source_ = std::move(name);
}

bool RunLog::Ended(const std::string& how) {
  const std::string backup =
      backup_.empty() ? Console::Text(kLogNoBackup)
                      : Console::Text(kLogQuoted, LoggedName(backup_));
  Append(Console::Text(kLogEnded, dryRun_ ? kLogDryRun : "", from_,
                       LoggedName(source_), written_, changed_, backup, how));
  // Read after the append above, so losing the closing line counts too.
  return !failed_;
}

void RunLog::Append(const std::string& text) {
  const std::string line =
      Console::Text(kLogLine, platform_.LocalTimestamp(), text);
  Done appended = file_->Append(line);
  if (!appended && !failed_) {
    failed_ = true;
    reason_ = std::move(appended.reason);
  }
}

}  // namespace kx
