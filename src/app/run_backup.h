#ifndef KX_APP_RUN_BACKUP_H_
#define KX_APP_RUN_BACKUP_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/options.h"
#include "app/run_log.h"
#include "platform/platform.h"
#include "run/run_load.h"
#include "suite/area_records.h"

// The backup of kx_desc's run: made just before the first record is
// written, said once the run is over, and the old ones pruned by --keep.
namespace kx {

// Where the backup of a run stands.
enum class BackupState {
  kNotAsked,  // none was asked for, or the run has not reached it
  kNotMade,   // it is made at the first record written
  kMade,
  kFailed,    // it could not be made, and no record was written
};

// The records of a run with a backup: it is made just before the first
// record is written, so that it holds the file as this run found it (under
// the run's lock), and a run that writes nothing leaves the backup of an
// earlier run as it was. When it cannot be made, no record is written.
class BackedUpRecords : public AreaRecords {
 public:
  BackedUpRecords(AreaRecords& records, BackupState& state,
                  std::function<bool()> backUp)
      : records_(records), state_(state), backUp_(std::move(backUp)) {}

  Result<RecordState> ReadRecord(std::int32_t offset,
                                 std::uint8_t* record) override {
    return records_.ReadRecord(offset, record);
  }

  bool ReadyToWrite() override {
    if (state_ == BackupState::kNotMade) {
      state_ = backUp_() ? BackupState::kMade : BackupState::kFailed;
    }
    return state_ != BackupState::kFailed;
  }

  Status WriteRecord(std::int32_t offset, const std::uint8_t* record) override {
    if (!ReadyToWrite()) return Status::IoError("the backup could not be made");
    return records_.WriteRecord(offset, record);
  }

 private:
  AreaRecords& records_;
  BackupState& state_;
  const std::function<bool()> backUp_;
};

// Where the backup of a run stands, and what is said of it last, once the
// run has returned: the folder made, or that nothing was made or replaced
// where the run could have and never did.
struct BackupNotice {
  BackupState state = BackupState::kNotAsked;
  std::string made;  // the folder made in --backups
  bool existed = false;  // the file of --backup held a backup already
};

// Says last how the backup of a run stands: the folder made, or that
// nothing was made or replaced where the run could have and never did.
void PrintBackupNotice(Console& console, const Options& options,
                       const BackupNotice& notice);

// Makes the backup that `options` ask for of `run`'s records, as they are
// now: the file of --backup, or a new folder in --backups, whose name
// `notice` keeps. False when it could not be made, having said why.
bool MakeRunBackup(Platform& platform, Console& console, const Options& options,
                   LoadedRun& run, BackupNotice& notice, RunLog* log);

// After a run with --keep that ended well: the folders of the backups but
// the newest ones removed, never the one this run made or restored from,
// and what was removed, left or failed said. Gives the folders removed.
std::vector<std::string> KeepBackups(Platform& platform, Console& console,
                                     const Options& options,
                                     const std::string& made);

}  // namespace kx

#endif  // KX_APP_RUN_BACKUP_H_
