#include "app/open_files.h"

#include <utility>

#include "app/messages.h"
#include "suite/suite.h"

namespace kx {
namespace {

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

// Opens `name` in `mode`. When it cannot be opened, reports `message` with
// `shownName`, then the name as the system has it and the system's reason
// on standard error; returns null.
std::unique_ptr<BinaryFile> OpenOrReport(Platform& platform, Console& console,
                                         const std::string& name,
                                         OpenMode mode,
                                         const Reporting& reporting,
                                         const char* message,
                                         const std::string& shownName) {
  OpenResult opened = platform.Open(name, mode);
  if (!opened.file) {
    Report(console, reporting, message, shownName);
    console.Err(reporting.failureFormat, opened.name, opened.reason);
  }
  return std::move(opened.file);
}

}  // namespace

AreaFiles OpenAreaFiles(Platform& platform, Console& console,
                        const std::string& directory, OpenMode mode,
                        const Reporting& reporting) {
  AreaFiles files;
  files.index = OpenOrReport(platform, console, directory + kIndexFileName,
                             mode, reporting, kCannotOpenIndex, directory);
  if (!files.index) return {};
  files.records = OpenOrReport(platform, console, directory + kRecordFileName,
                               mode, reporting, kCannotOpenRecords, directory);
  if (!files.records) return {};
  return files;
}

std::unique_ptr<BinaryFile> OpenList(Platform& platform, Console& console,
                                     const std::string& name,
                                     const std::string& shownName,
                                     const Reporting& reporting) {
  return OpenOrReport(platform, console, name, OpenMode::kStream, reporting,
                      kCannotFindList, shownName);
}

std::optional<AreaIndexTable> LoadIndexOrReport(BinaryFile& index,
                                                Console& console,
                                                const std::string& directory) {
  AreaIndexTable table = LoadAreaIndex(index);
  if (table.readFailed) {
    console.Err(kIndexReadError, directory);
    return std::nullopt;
  }
  if (table.overflow) console.Err(kTooManyAreas);
  return table;
}

}  // namespace kx
