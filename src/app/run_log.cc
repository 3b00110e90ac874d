/*
 * Turns a run's events into lines of a log opened for appending. Record lines go out as they
 * happen, while the source, backup and removed folders are only held in members until the closing
 * line gathers them, so those must be set before it is written. Each line passes through one
 * append step, which remembers the first failure for the closing calls to return.
 */
#include "app/run_log.h"

#include <utility>

#include "app/console.h"
#include "app/messages.h"
#include "list/converted_list.h"
#include "strings/utf8.h"

namespace kx {

std::string LoggedName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string logged;
  logged.reserve(name.size());
  while (!name.empty()) {
    char32_t code = 0;
    const std::size_t length = Utf8Sequence(name, code);
    if (length == 0 || length > name.size()) {
      const auto byte = static_cast<unsigned char>(name.front());
      logged += "\\x";
      logged.push_back(kHex[byte >> 4]);
      logged.push_back(kHex[byte & 0xF]);
    } else if (length > 1) {
      logged.append(name.substr(0, length));
    } else if (code < 0x20 || code == 0x7F) {
      logged.push_back('?');
    } else {
      // Escaping the backslash too keeps a name that spells out `\xe9` (logged as `\\xe9`) apart
      // from a lone byte E9 (logged as `\xe9`).
      if (code == '"' || code == '\\') logged.push_back('\\');
      logged.push_back(static_cast<char>(code));
    }
    // A byte that starts no whole sequence is dropped alone: the loop still advances, and the
    // bytes after it are examined afresh.
    name.remove_prefix(length == 0 || length > name.size() ? 1 : length);
  }
  return logged;
}

bool OpenRunLog(Platform& platform, Console& console, const char* program,
                const std::string& name, std::optional<RunLog>& log) {
  auto opened = platform.OpenAppend(name);
  if (!opened.ok()) {
    console.Err(kLogCannotOpen, program, SystemText{opened.failure().name()},
                SystemText{opened.failure().text()});
    return false;
  }
  // `log` is filled only here, so a failed open leaves it as it was.
  log.emplace(platform, program, std::move(*opened), platform.SystemName(name));
  return true;
}

void RunLog::Wrote(std::size_t number, std::string_view tag,
                   std::string_view stored, std::string_view written,
                   bool changed) {
  ++written_;
  // Adds 1 or 0, so a record rewritten with the same text counts as written but not as changed.
  changed_ += changed;
  Append(Console::Text(kLogWrote, number, CodePage437ToUtf8(tag),
                       LoggedName(CodePage437ToUtf8(stored)),
                       LoggedName(CodePage437ToUtf8(written))));
}

void RunLog::From(const char* what, std::string name) {
  from_ = what;
  source_ = std::move(name);
}

void RunLog::Removed(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    removed_ += Console::Text(kLogQuoted, LoggedName(folder));
    removed_ += ' ';
  }
  // Drops the space after the last folder; the check is needed because pop_back on an empty string
  // is undefined.
  if (!removed_.empty()) removed_.pop_back();
}

Status RunLog::Ended(const std::string& how) {
  const std::string backup =
      backup_.empty() ? Console::Text(kLogNoBackup)
                      : Console::Text(kLogQuoted, LoggedName(backup_));
  std::string notes;
  if (!removed_.empty()) notes += Console::Text(kLogRemoved, removed_);
  // This sees only losses before the closing line; if that line itself fails, only the returned
  // status tells.
  if (!lost_.ok()) notes += Console::Text(kLogLineLost);
  Append(Console::Text(kLogEnded, dryRun_ ? kLogDryRun : "", from_,
                       LoggedName(source_), written_, changed_, backup, notes,
                       how));
  return lost_;
}

Status RunLog::Refused(std::string_view reason, int status) {
  Append(Console::Text(kLogRefused,
                       reason.empty() ? std::string(kLogNoReason)
                                      : LoggedName(reason),
                       status));
  return lost_;
}

void RunLog::Append(const std::string& text) {
  const std::string line =
      Console::Text(kLogLine, platform_.LocalTimestamp(), program_, text);
  Status appended = file_->Append(line);
  // Later failures do not replace the first, and later lines are still attempted.
  if (!appended.ok() && lost_.ok()) lost_ = std::move(appended);
}

}  // namespace kx
