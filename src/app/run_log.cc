#include "app/run_log.h"

#include <utility>

#include "app/console.h"
#include "list/converted_list.h"

namespace kx {

std::string LoggedName(std::string_view name) { return ShownOnTerminal(name); }

void RunLog::Wrote(std::size_t number, std::string_view tag,
                   std::string_view stored, std::string_view written,
                   bool changed) {
  ++written_;
  changed_ += changed;
  Append("wrote entry " + std::to_string(number) + " " +
         CodePage437ToUtf8(tag) + " \"" + CodePage437ToUtf8(stored) +
         "\" -> \"" + CodePage437ToUtf8(written) + "\"");
}

void RunLog::From(const char* what, std::string name) {
  from_ = what;
  source_ = std::move(name);
}

bool RunLog::Ended(const std::string& how) {
  std::string line = std::string("ended: ") + (dryRun_ ? "dry run, " : "") +
                     from_ + " \"" + LoggedName(source_) + "\", " +
                     std::to_string(written_) + " written, " +
                     std::to_string(changed_) + " changed, backup " +
                     (backup_.empty() ? "none" : "\"" + LoggedName(backup_) + "\"") +
                     ", " + how;
  Append(line);
  return !failed_;
}

void RunLog::Append(const std::string& text) {
  const std::string line = platform_.LocalTimestamp() + " kx_desc " + text + "\n";
  Done appended = file_->Append(line);
  if (!appended && !failed_) {
    failed_ = true;
    reason_ = std::move(appended.reason);
  }
}

}  // namespace kx
