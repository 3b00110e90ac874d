#include "app/areas_load.h"

#include <utility>

#include "app/messages.h"

namespace kx {

Made<LoadedRun, LoadFailure> OpenAndIndex(Platform& platform, Console& console,
                                          LoadReport& report,
                                          const LoadPlan& plan) {
  Made<OpenedRun> opened = OpenRun(platform, report, plan);
  if (!opened) return opened.Ended();
  LoadedRun run(std::move(*opened));
  Made<AreaIndexTable> index = LoadIndex(report, run, plan, nullptr);
  if (!index) return index.Ended();
  run.index = std::move(*index);
  if (run.index.overflow) {
    console.Err(kAreasTooManyAreas,
                static_cast<unsigned long>(run.index.fileEntries));
  }
  return run;
}

}  // namespace kx
