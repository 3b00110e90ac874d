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

ExitCode Update(const std::vector<std::string>& args, Platform& platform,
                Console& console) {
  console.Out("%s", kBanner);
  console.Out("%s", kNotice);
  const std::string directory =
      SuiteDirectory(platform.Environment(kSuiteVariable));
  if (!directory.empty()) console.Out(kUsing, directory.c_str());

  // All three files are opened before anything is read; the first that
  // cannot be opened ends the run, and those opened before are closed as
  // their handles go out of scope.
  AreaFiles files =
      OpenAreaFiles(platform, console, directory, Access::kReadWrite);
  if (!files.records) return ExitCode::kCannotOpen;
  const bool listNamed = !args.empty();
  const std::string listName = listNamed ? args[0] : kDefaultListName;
  const std::string shownListName = UpperCaseName(listName);
  std::unique_ptr<BinaryFile> list = platform.OpenReadOnly(listName);
  if (!list) {
    console.Out(kCannotFindList, shownListName.c_str());
    return ExitCode::kCannotOpen;
  }

  LoadAreaIndex(*files.index);
  TextListScope textList;
  if (listNamed) {
    console.Out(kReadingNamed, shownListName.c_str());
  } else {
    console.Out("%s", kReadingDefault);
  }
  ReadBackboneList(*list, console);
  console.Out("%s", kUpdating);

  const UpdateResult result = RunUpdatePass(*files.records, console);
  switch (result.status) {
    case UpdateStatus::kSeekFailed:
      console.Err("%s", kSeekError);
      return ExitCode::kFailure;
    case UpdateStatus::kWriteFailed:
      console.Err(kWriteError, directory.c_str());
      return ExitCode::kFailure;
    case UpdateStatus::kDone:
      break;
  }
  // The count is a promise that the records reached the file, so it is only
  // printed once the file closed cleanly.
  if (!files.records->Close()) {
    console.Err(kWriteError, directory.c_str());
    return ExitCode::kFailure;
  }
  console.Out(kFoundCount, static_cast<long>(result.found));
  (void)list->Close();
  return ExitCode::kSuccess;
}

}  // namespace

ExitCode RunKxDesc(const std::vector<std::string>& args, Platform& platform) {
  Console console(platform, LineEnds::kCrLf);
  try {
    return Update(args, platform, console);
  } catch (const std::bad_alloc&) {
    console.Err("%s", kOutOfMemory);
    return ExitCode::kFailure;
  }
}

}  // namespace kx
