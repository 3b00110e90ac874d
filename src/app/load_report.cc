/*
 * Turns the outcome of loading a run into console messages and, for a failed load, an exit code.
 * Failed words the message by the step that failed and leaves unopened files to CannotOpen. Say
 * follows the program's chosen stream; direct console_.Err calls ignore it.
 */
#include "app/load_report.h"

#include "app/messages.h"

namespace kx {

ExitCode ConsoleLoadReport::Failed(const LoadFailure& failure) {
  const SystemText shown{failure.shown};
  switch (failure.step) {
    case LoadStep::kOpen:
      // Returns without reaching SayReason below, since CannotOpen gives the reason itself and a
      // break would print it twice.
      CannotOpen(failure);
      return ExitCode::kCannotOpen;
    case LoadStep::kIndexRead:
      console_.Err(kIndexReadError, shown);
      break;
    case LoadStep::kListRead:
      console_.Err(kListReadError, shown);
      break;
    case LoadStep::kBackupRead:
      console_.Err(kBackupReadError, shown);
      break;
  }
  SayReason(failure.status);
  return ExitCode::kFailure;
}

void ConsoleLoadReport::CannotOpen(const LoadFailure& failure) {
  const SystemText shown{failure.shown};
  switch (failure.file) {
    case RunFile::kIndex: Say(kCannotOpenIndex, shown); break;
    case RunFile::kRecords: Say(kCannotOpenRecords, shown); break;
    case RunFile::kNamedRecords: Say(kAreasCannotOpenNamed, shown); break;
    case RunFile::kList: Say(kCannotFindList, shown); break;
  }
  if (failure.searchedFolder.empty()) {
    SayReason(failure.status);
  } else {
    // This one line carries both the reason and the searched folder, so SayReason is not called as
    // well.
    console_.Err(failure.suiteUnnamed ? kOpenFailureNoSuite : kOpenFailureHere,
                 output_.program, SystemText{failure.status.name()},
                 SystemText{failure.status.text()},
                 SystemText{failure.searchedFolder});
  }
}

void ConsoleLoadReport::InvalidLine(long number, const char* text) {
  Say(kInvalidLine, number, text);
}

// Goes to standard error even when Say, and so InvalidLine, writes to standard output.
void ConsoleLoadReport::InvalidText(long number, const std::string& charset) {
  console_.Err(kInvalidText, output_.program, number, SystemText{charset});
}

void ConsoleLoadReport::ListLooks(ListLooksLike look) {
  switch (look) {
    case ListLooksLike::kUtf16: console_.Err(kListInUtf16, output_.program); break;
    case ListLooksLike::kNotText: console_.Err(kNotATextList, output_.program); break;
    case ListLooksLike::kByteOrderMark:
      console_.Err(kByteOrderMark, output_.program);
      break;
    case ListLooksLike::kUtf8: console_.Err(kListInUtf8, output_.program); break;
  }
}

}  // namespace kx
