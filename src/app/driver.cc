#include "app/driver.h"

#include <memory>
#include <new>

#include "app/area_files.h"
#include "app/backbone_list.h"
#include "app/console.h"
#include "app/messages.h"
#include "app/suite.h"
#include "app/update_pass.h"
#include "list/text_list.h"

namespace kx {
namespace {

// Releases the text list on every way out of a run.
struct TextListScope {
  TextListScope() { ListCreate(); }
  ~TextListScope() { ListFree(); }
  TextListScope(const TextListScope&) = delete;
  TextListScope& operator=(const TextListScope&) = delete;
};

// Holds AREAFILE.KX for this run alone, so that two runs on one suite never
// mix their records: a run that finds it held says so once and waits.
void LockRecords(BinaryFile& records, Console& console,
                 const std::string& directory) {
  LockResult lock = records.Lock(false);
  if (lock == LockResult::kHeld) {
    console.Err(kWaitingForLock, directory);
    lock = records.Lock(true);
  }
  if (lock != LockResult::kLocked) console.Err(kCannotLock, directory);
}

ExitCode Update(const std::vector<std::string>& args, Platform& platform,
                Console& console) {
  console.Out(kBanner);
  console.Out(kNotice);
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  if (!directory.empty()) console.Out(kUsing, directory);

  // All three files are opened before anything is read; the first that
  // cannot be opened ends the run, and those opened before are closed as
  // their handles go out of scope.
  AreaFiles files = OpenAreaFiles(platform, console, directory,
                                  Access::kReadWrite, kOpenFailure);
  if (!files.records) return ExitCode::kCannotOpen;
  const bool listNamed = !args.empty();
  const std::string listName = listNamed ? args[0] : kDefaultListName;
  const std::string shownListName = UpperCaseName(listName);
  std::unique_ptr<BinaryFile> list =
      OpenOrReport(platform, console, listName, OpenMode::kStream,
                   kOpenFailure, [&] { console.Out(kCannotFindList, shownListName); });
  if (!list) return ExitCode::kCannotOpen;
  LockRecords(*files.records, console, directory);

  const IndexLoad index = LoadAreaIndex(*files.index);
  if (index.readFailed) {
    console.Err(kIndexReadError, directory);
    return ExitCode::kFailure;
  }
  if (index.overflow) console.Err(kTooManyAreas);
  TextListScope textList;
  if (listNamed) {
    console.Out(kReadingNamed, shownListName);
  } else {
    console.Out(kReadingDefault);
  }
  // A list that could not be read to its end is not the network's list: no
  // record is touched on the strength of part of it.
  if (!ReadBackboneList(*list, console)) {
    console.Err(kListReadError, shownListName);
    return ExitCode::kFailure;
  }
  console.Out(kUpdating);

  const UpdateResult result = RunUpdatePass(*files.records, console);
  console.EndTerminalLine();
  switch (result.status) {
    case UpdateStatus::kSeekFailed:
      console.Err(kSeekError);
      return ExitCode::kFailure;
    case UpdateStatus::kWriteFailed:
      console.Err(kWriteError, directory);
      return ExitCode::kFailure;
    case UpdateStatus::kDone:
      break;
  }
  // The count is a promise that the records reached the file, so it is only
  // printed once the file closed cleanly.
  if (!files.records->Close()) {
    console.Err(kWriteError, directory);
    return ExitCode::kFailure;
  }
  console.Out(kFoundCount, static_cast<long>(result.found));
  (void)list->Close();
  return ExitCode::kSuccess;
}

}  // namespace

ExitCode RunKxDesc(const std::vector<std::string>& args, Platform& platform) {
  Console console(platform, LineEnds::kCrLf);
  ExitCode code = ExitCode::kFailure;
  try {
    code = Update(args, platform, console);
  } catch (const std::bad_alloc&) {
    console.Err(kOutOfMemory);
  }
  // Output that did not reach standard output is a failure of the run too,
  // reported once the run is over, so that it never stops an update halfway.
  if (!platform.FlushStandardOutput()) {
    console.Err(kOutputError);
    if (code == ExitCode::kSuccess) code = ExitCode::kFailure;
  }
  return code;
}

}  // namespace kx
