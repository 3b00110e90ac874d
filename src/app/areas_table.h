#ifndef KX_APP_AREAS_TABLE_H_
#define KX_APP_AREAS_TABLE_H_

#include "app/console.h"
#include "app/exit_codes.h"
#include "app/options.h"
#include "platform/platform.h"

// kx_areas without --diff: the table of the suite's areas, with a list the
// report of what a run would do, the gate of --check, and the export.
namespace kx {

// The table, the gate or the export, as `options` ask. With --check,
// kFailure when a run should not be made, having said why.
[[nodiscard]] ExitCode TableGateOrExport(const Options& options,
                                         Platform& platform, Console& console);

}  // namespace kx

#endif  // KX_APP_AREAS_TABLE_H_
