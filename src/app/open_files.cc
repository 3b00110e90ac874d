#include "app/open_files.h"

#include "app/messages.h"
#include "suite/suite.h"

namespace kx {

AreaFiles OpenAreaFiles(Platform& platform, Console& console,
                        const std::string& directory, OpenMode mode,
                        const Reporting& reporting) {
  AreaFiles files;
  files.index = OpenOrReport(
      platform, console, directory + kIndexFileName, mode, reporting,
      [&] { Report(console, reporting, kCannotOpenIndex, directory); });
  if (!files.index) return {};
  files.records = OpenOrReport(
      platform, console, directory + kRecordFileName, mode, reporting,
      [&] { Report(console, reporting, kCannotOpenRecords, directory); });
  if (!files.records) return {};
  return files;
}

}  // namespace kx
