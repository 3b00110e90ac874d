#ifndef KX_APP_AREAS_LOAD_H_
#define KX_APP_AREAS_LOAD_H_

#include "app/console.h"
#include "app/load_report.h"
#include "platform/platform.h"
#include "run/run_load.h"

// How kx_areas opens and indexes a suite, for its table, its gate, its
// export and its diff, and where it says what loading found.
namespace kx {

// kx_areas says everything on standard error, so that the table stays a
// table.
inline constexpr ProgramOutput kAreasOutput{Stream::kErr, "kx_areas"};

// Opens the files of `plan` and loads the index, saying when it holds
// more entries than are shown; when that fails, says how, and gives the
// code that kx_areas ends with for it.
[[nodiscard]] Result<LoadedRun, ExitCode> OpenAndIndex(
    Platform& platform, Console& console, ConsoleLoadReport& report,
    const LoadPlan& plan);

}  // namespace kx

#endif  // KX_APP_AREAS_LOAD_H_
