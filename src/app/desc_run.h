#ifndef KX_APP_DESC_RUN_H_
#define KX_APP_DESC_RUN_H_

#include <optional>
#include <string>

#include "app/console.h"
#include "app/exit_codes.h"
#include "app/load_report.h"
#include "app/options.h"
#include "app/run_log.h"
#include "platform/platform.h"
#include "run/area_walk.h"
#include "run/backup_policy.h"
#include "run/run_load.h"
#include "suite/area_records.h"

// One run of kx_desc: built once from the options, the platform, the
// console and the suite's folder, it owns what the run loads, its log and
// its backup, so that each step takes only what differs. The flow of the
// run is in desc_run.cc, its checks before anything is read in
// desc_run_guard.cc, and what it says of its backup in desc_run_backup.cc.
namespace kx {

class DescRun : private BeforeFirstWrite {
 public:
  DescRun(const Options& options, Platform& platform, Console& console);

  // The run, or with -n the same run with no lock, and a line instead of
  // each dot and each write: from the banner to the count line.
  [[nodiscard]] ExitCode Update();

  // Once standard output is closed and `code` counts its failure: a line
  // lost from the log fails the run, --keep prunes after a run that ended
  // well in every way, the log's last line says how the run ended, and the
  // backup is said last. The code the run ends with.
  [[nodiscard]] ExitCode Finish(ExitCode code);

 private:
  // desc_run_guard.cc: the log opened (and refused where it would harm),
  // the backup's target and the log checked once the files are open, then
  // the lock. A code when the run ends there, having said why.
  std::optional<ExitCode> OpenLog();
  std::optional<ExitCode> Guard();
  std::optional<ExitCode> LockRecords();

  // desc_run.cc: the steps of the run, each on `run_` once it is loaded.
  std::optional<ExitCode> Load();
  std::optional<ExitCode> RestoreMatches();
  long ChangesAhead();
  WalkResult WriteRecords(std::optional<long> limit, long& changes);
  void SayStep(const AreaStep& step, long& changes);
  // Out of line, so that the step of most records, a dot, stays a few
  // instructions with no frame of theirs.
  [[gnu::noinline]] void SayUnreadable(const AreaStep& step);
  [[gnu::noinline]] void SayWritten(const AreaStep& step);
  ExitCode EndRun(const WalkResult& result, long changes);
  ExitCode ReportStop(const WalkResult& result);
  bool RecordsOnDisk(bool wrote);

  // desc_run_backup.cc: the backup made before the first write, said at
  // the end, and the keep.
  bool Ready() override { return MakeBackup(); }
  bool MakeBackup();
  void SayBackup();
  void Keep();

  const Options& options_;
  Platform& platform_;
  Console& console_;
  const std::string directory_;  // the suite's, as KESTRIX names it
  ConsoleLoadReport report_;
  std::optional<RunLog> log_;
  RunBackup backup_;
  // What the run loaded, from its opens until it ends.
  std::optional<LoadedRun> run_;
};

}  // namespace kx

#endif  // KX_APP_DESC_RUN_H_
