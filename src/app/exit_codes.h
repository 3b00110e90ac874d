#ifndef KX_APP_EXIT_CODES_H_
#define KX_APP_EXIT_CODES_H_

// The codes with which both programs end, and what each means.
namespace kx {

enum class ExitCode : int {
  // kx_desc: a complete run or dry run. kx_areas: the table, the report or
  // the export written whole; with --check, a run with the list is safe.
  // Both: the help or the version shown.
  kSuccess = 0,
  // kx_desc: the backup named one of the run's own files or could not be
  // made, another run still held the suite after --wait, AREAFILE.KX could
  // not be positioned, written or closed; whatever was rewritten before
  // stays rewritten. kx_areas --check: a run with the list is not safe to
  // make. Both programs: the index or the list could not be read, memory
  // ran out, or standard output could not be written.
  kFailure = 1,
  // The command line was not understood; nothing was opened.
  kUsage = 2,
  // kx_desc --max-changes: the run would have given more areas a new
  // description than the limit allows; nothing was written.
  kTooManyChanges = 3,
  // One of the files could not be opened (the index, the records, the
  // list); nothing was read.
  kCannotOpen = 255,
};

}  // namespace kx

#endif  // KX_APP_EXIT_CODES_H_
