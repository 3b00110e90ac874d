/*
 * Turns what happens while a run loads into console lines. Open failures and invalid lines go
 * through Say, so they follow the stream set in ProgramOutput; the other reports go straight to
 * standard error. Where the system gave a reason, a second line with the program's name carries
 * it.
 */
#include "app/load_report.h"

#include "app/messages.h"

namespace kx {

void ConsoleLoadReport::CannotOpen(const OpenFailure& failure) {
  // For the index and the suite's records the format adds the file name itself, so "suite/" gives
  // "Cannot open suite/AREAFILE.KXX"; for the other two this is the whole name.
  const SystemText shown{failure.shown};
  switch (failure.file) {
    case RunFile::kIndex: Say(kCannotOpenIndex, shown); break;
    case RunFile::kRecords: Say(kCannotOpenRecords, shown); break;
    case RunFile::kNamedRecords: Say(kAreasCannotOpenNamed, shown); break;
    case RunFile::kList: Say(kCannotFindList, shown); break;
  }
  // One reason line follows either way; noSuite counts only when here is filled.
  if (failure.here.empty()) {
    SayReason(failure.name, failure.reason);
  } else {
    console_.Err(failure.noSuite ? kOpenFailureNoSuite : kOpenFailureHere,
                 output_.program, SystemText{failure.name},
                 SystemText{failure.reason}, SystemText{failure.here});
  }
}

void ConsoleLoadReport::IndexUnreadable(const std::string& directory,
                                        const std::string& name,
                                        const std::string& reason) {
  console_.Err(kIndexReadError, SystemText{directory});
  SayReason(name, reason);
}

void ConsoleLoadReport::InvalidLine(long number, const char* text) {
  // The text goes out as console characters, not as a SystemText name.
  Say(kInvalidLine, number, text);
}

void ConsoleLoadReport::InvalidText(long number, const std::string& charset) {
  console_.Err(kInvalidText, output_.program, number, SystemText{charset});
}

void ConsoleLoadReport::ListUnreadable(const std::string& shown,
                                       const std::string& reason) {
  console_.Err(kListReadError, SystemText{shown});
  SayReason(shown, reason);
}

void ConsoleLoadReport::ListLooks(ListLook look) {
  // No reason line follows, since these describe the list's content, not a failed read.
  switch (look) {
    case ListLook::kUtf16: console_.Err(kListInUtf16, output_.program); break;
    case ListLook::kNotText: console_.Err(kNotATextList, output_.program); break;
    case ListLook::kByteOrderMark:
      console_.Err(kByteOrderMark, output_.program);
      break;
    case ListLook::kUtf8: console_.Err(kListInUtf8, output_.program); break;
  }
}

void ConsoleLoadReport::BackupUnreadable(const std::string& backup,
                                         const std::string& name,
                                         const std::string& reason) {
  console_.Err(kBackupReadError, SystemText{backup});
  SayReason(name, reason);
}

}  // namespace kx
