#ifndef KX_APP_AREAS_DIFF_H_
#define KX_APP_AREAS_DIFF_H_

#include "app/console.h"
#include "app/exit_codes.h"
#include "app/options.h"
#include "platform/platform.h"

// kx_areas --diff: what differs between the suite and a backup.
namespace kx {

// Each entry whose description field differs between the suite now and the
// backup of --diff, as a table or as TSV, then how many. kFailure when one
// differs, kSuccess when none does; kCannotOpen for any failure, having
// said what it was.
[[nodiscard]] ExitCode DiffWithBackup(const Options& options,
                                      Platform& platform, Console& console);

}  // namespace kx

#endif  // KX_APP_AREAS_DIFF_H_
