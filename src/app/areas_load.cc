/*
 * Opens a suite's files, then reads the index through them; a failure at either step ends the
 * work, and the report turns it into the exit code returned.
 */
#include "app/areas_load.h"

#include <utility>

#include "app/messages.h"

namespace kx {

Result<LoadedRun, ExitCode> OpenAndIndex(Platform& platform, Console& console,
                                         ConsoleLoadReport& report,
                                         const LoadPlan& plan) {
  Loaded<OpenedRun> opened = OpenRun(platform, plan);
  if (!opened.ok()) return report.Failed(opened.failure());
  LoadedRun run(std::move(*opened));
  Loaded<AreaIndexTable> index = LoadIndex(run.files, plan, nullptr);
  if (!index.ok()) return report.Failed(index.failure());
  run.index = std::move(*index);
  // An overflow is only told, not failed: the caller still gets the run with its index.
  if (run.index.overflow) {
    console.Err(kAreasTooManyAreas,
                static_cast<unsigned long>(run.index.fileEntries));
  }
  return run;
}

}  // namespace kx
