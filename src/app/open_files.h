#ifndef KX_APP_OPEN_FILES_H_
#define KX_APP_OPEN_FILES_H_

#include <memory>
#include <string>
#include <utility>

#include "app/console.h"
#include "platform/platform.h"

// Opening the files of a run, with the messages for those that cannot be
// opened: the program's own message, then the system's reason.
namespace kx {

struct Reporting {
  Stream messages;            // where "Cannot open ..." goes
  const char* failureFormat;  // "PROGRAM: %s: %s\n", on standard error
};

// Opens `name` in `mode`. When it cannot be opened, calls `announce` (which
// prints the program's message) and then writes the name as the system has
// it and the system's reason to standard error; returns null.
template <typename Announce>
[[nodiscard]] std::unique_ptr<BinaryFile> OpenOrReport(
    Platform& platform, Console& console, const std::string& name,
    OpenMode mode, const Reporting& reporting, Announce announce) {
  OpenResult opened = platform.Open(name, mode);
  if (!opened.file) {
    announce();
    console.Err(reporting.failureFormat, opened.name, opened.reason);
  }
  return std::move(opened.file);
}

struct AreaFiles {
  std::unique_ptr<BinaryFile> index;    // AREAFILE.KXX
  std::unique_ptr<BinaryFile> records;  // AREAFILE.KX
};

// Opens AREAFILE.KXX, then AREAFILE.KX, in `directory`. When one cannot be
// opened, reports it and returns no files: nothing opened stays open.
[[nodiscard]] AreaFiles OpenAreaFiles(Platform& platform, Console& console,
                                      const std::string& directory,
                                      OpenMode mode,
                                      const Reporting& reporting);

// Writes `format` with `args` to the stream `reporting` names.
template <typename... Args>
void Report(Console& console, const Reporting& reporting, const char* format,
            const Args&... args) {
  if (reporting.messages == Stream::kOut) {
    console.Out(format, args...);
  } else {
    console.Err(format, args...);
  }
}

}  // namespace kx

#endif  // KX_APP_OPEN_FILES_H_
