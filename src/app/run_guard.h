#ifndef KX_APP_RUN_GUARD_H_
#define KX_APP_RUN_GUARD_H_

#include <optional>
#include <string>

#include "app/console.h"
#include "app/exit_codes.h"
#include "app/options.h"
#include "app/run_backup.h"
#include "app/run_log.h"
#include "platform/platform.h"
#include "run/run_load.h"

// What kx_desc checks before it reads anything: the log, the backup's
// target, and the lock that holds the suite for this run alone.
namespace kx {

// Opens the log of --log and says in it what the run reads; kFailure when
// it cannot be opened, having said why.
std::optional<ExitCode> OpenLog(const Options& options, Platform& platform,
                                Console& console, std::optional<RunLog>& log);

// What a run checks once its files are open, before anything is read: the
// backup target and the log are no files of its own, and the backup can be
// made; then a run (not a dry run) takes the lock. A code when the run ends
// here, having said why.
std::optional<ExitCode> GuardRun(const Options& options, Platform& platform,
                                 Console& console, const LoadedRun& run,
                                 const std::string& directory,
                                 std::optional<RunLog>& log,
                                 BackupNotice& notice);

}  // namespace kx

#endif  // KX_APP_RUN_GUARD_H_
